/*
 * Builds the data shared by the hero tests: in-memory animation and mask files keyed by path,
 * straight paths written directly into a hero, and byte round-trips through temporary files. The
 * animation and mask builders only return TreeFile lists, which a caller hands to a scene.
 * GiveStraightPath fills the hero's path arrays in place. WrittenBytes and ReadBytes wrap a
 * callback around a temporary FILE so that a save or load can be checked byte for byte.
 */
#include "world/HeroFixtures.h"

#include "media/SceneFixtures.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

namespace qm::test {

std::vector<TreeFile> HeroAnimationFiles(const std::string& folder) {
    std::vector<TreeFile> files;
    // The standing picture is red and every walk frame green. The eight walk files are named walk0
    // to walk7, one for each direction index.
    files.push_back({folder + "/stop.mult", AnimationFile({{Block(folder, 20, 40, kRed)}})});
    for (int d = 0; d < 8; ++d) {
        std::vector<MultChunkSource> frames;
        for (int f = 0; f < 4; ++f)
            frames.push_back({Block(folder, 20, 40, kGreen, 6.0f, 6.0f)});
        files.push_back({folder + "/walk" + std::to_string(d) + ".mult", AnimationFile(frames)});
    }
    return files;
}

std::string GreyTiff(int32_t width, int32_t height, const std::vector<uint8_t>& values) {
    TiffFixture fixture;
    fixture.width = uint32_t(width);
    fixture.height = uint32_t(height);
    fixture.samplesPerPixel = 1;
    fixture.photometric = 1; // black is zero
    // With 64 rows in a strip, a TIFF taller than 64 rows is stored in several strips.
    fixture.rowsPerStrip = 64;
    const std::vector<uint8_t> bytes = MakeTiff(fixture, values);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<TreeFile> OpenGroundMask(const std::string& folder, const std::string& file, int32_t width,
                                     int32_t height, uint8_t grey) {
    // The small copy uses integer quarters, so an 800 x 100 mask gives 200 x 25. Both images are
    // filled with the one grey value.
    return {
        {folder + "/" + file, GreyTiff(width, height, std::vector<uint8_t>(size_t(width * height), grey))},
        {folder + "/small/" + file,
         GreyTiff(width / 4, height / 4, std::vector<uint8_t>(size_t(width / 4 * (height / 4)), grey))}};
}

void GiveStraightPath(Hero& hero, int32_t length, int32_t direction) {
    WalkPath& path = hero.path();
    path.clear();
    for (int32_t i = 0; i < length; ++i) {
        // Points are pushed from the far end back. For length 3 they are (12,20), (11,20),
        // (10,20), so index 0 is the walk's end and the last index its start.
        path.points.push_back(PathPoint{10 + length - 1 - i, 20});
        path.directions.push_back(direction);
    }
}

std::vector<uint8_t> WrittenBytes(const std::function<bool(std::FILE*)>& write) {
    std::FILE* file = std::tmpfile();
    EXPECT_TRUE(write(file));
    // ftell is read before the rewind: the write leaves the position at the end, so it gives the
    // byte count.
    std::vector<uint8_t> bytes(size_t(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

bool ReadBytes(const std::vector<uint8_t>& bytes, const std::function<bool(std::FILE*)>& read) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Without this rewind the read would start past the bytes just written.
    std::rewind(file);
    const bool ok = read(file);
    std::fclose(file);
    return ok;
}

} // namespace qm::test
