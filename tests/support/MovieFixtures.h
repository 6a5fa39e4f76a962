#pragma once

// Movie files for tests and benchmarks, encoded in code with libavcodec into a file: flat frames
// whose brightness tells which frame it is, at a known frame rate and key-frame interval.
#include <cstdint>
#include <string>

namespace qm::test {

enum class MovieCodec {
    Mpeg4, // MPEG-4 part 2, 4:2:0, no B-frames (one packet is one picture)
    Mjpeg, // Motion JPEG in full-range 4:2:2: another pixel format, another matrix
};

struct MovieRecipe {
    int32_t width = 64;
    int32_t height = 48;
    int32_t fps = 25;
    int32_t frames = 25;
    int32_t keyInterval = 5; // a key frame every this many frames, the first one included
    MovieCodec codec = MovieCodec::Mpeg4;
    bool withAudio = false; // a second stream of silent PCM sound
};

// The luma (0-255) of the flat picture of frame `frame`, and back from a luma to the nearest frame.
uint8_t MovieFrameLuma(int32_t frame);
int32_t MovieFrameOfLuma(int32_t luma);

// Writes an AVI file; false with a reason when the encoder or the muxer refuses.
bool WriteMovie(const std::string& path, const MovieRecipe& recipe, std::string& error);

} // namespace qm::test
