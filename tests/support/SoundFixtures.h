#pragma once

// Sound resources for tests and benchmarks, made in code: PCM WAV files, Ogg Vorbis streams encoded
// with libavcodec, Ogg wrapped in a RIFF "data" chunk, and the lip-sync appendix.
#include <cstdint>
#include <string>
#include <vector>

namespace qm::test {

// `frames` frames of a sine of `hz`, 16-bit, interleaved over `channels` (the same on each).
std::vector<int16_t> Tone(int32_t rate, int32_t channels, int32_t frames, double hz = 440.0,
                          double amplitude = 0.5);

// A RIFF WAVE file of 16-bit PCM samples: "fmt " then "data".
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int32_t rate, int32_t channels);

// An Ogg Vorbis stream of the samples (libavcodec's Vorbis encoder, quality about 3). Fails the
// calling test when it cannot be made.
std::vector<uint8_t> MakeOggVorbis(const std::vector<int16_t>& samples, int32_t rate, int32_t channels);

// A RIFF WAVE file that holds `ogg` as its "data" chunk, after a "fmt " chunk and a "LIST" chunk.
std::vector<uint8_t> WrapOggInRiff(const std::vector<uint8_t>& ogg);

// The sound followed by a lip-sync track: the track bytes, their count (16-bit) and the mark 0xFEFF.
std::vector<uint8_t> WithLipSync(std::vector<uint8_t> sound, const std::vector<uint8_t>& track);

} // namespace qm::test
