#pragma once

// Fixtures of the heroes' tests: walk animations, grey walk masks and straight paths.
#include "media/ArchiveFixtures.h"
#include "world/Hero.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qm::test {

inline constexpr std::array<int32_t, 8> kTenFps = {10, 10, 10, 10, 10, 10, 10, 10};

// A hero's animations under `folder`: a standing picture of 20 x 40 and, for each direction, a walk of
// four frames of 20 x 40 whose placement values (6, 6) make a step of 6 pixels.
std::vector<TreeFile> HeroAnimationFiles(const std::string& folder);

// A grey TIFF (black is zero) of width x height values.
std::string GreyTiff(int32_t width, int32_t height, const std::vector<uint8_t>& values);

// A walk mask of open ground: a grey TIFF at `name` and its quarter-size copy under "small/".
std::vector<TreeFile> OpenGroundMask(const std::string& folder, const std::string& file, int32_t width,
                                     int32_t height, uint8_t grey = 0);

// A straight path of `length` points along y = 20 toward +x (the end at x = 10 + length - 1), all
// points in one direction.
void GiveStraightPath(Hero& hero, int32_t length, int32_t direction);

// The bytes that `write` puts into a fresh temporary file; it must report success.
std::vector<uint8_t> WrittenBytes(const std::function<bool(std::FILE*)>& write);
// `read`'s answer over a temporary file that holds `bytes`.
bool ReadBytes(const std::vector<uint8_t>& bytes, const std::function<bool(std::FILE*)>& read);

} // namespace qm::test
