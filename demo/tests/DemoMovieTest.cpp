// The intro movie as the video player opens it: a file in the game's movie folder with one stream, a
// video stream that Debian's FFmpeg decodes, one packet a picture, and as long as its sound, which
// is the movie's clock.

#include "DemoArchives.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace qm {
namespace {

// The sound of the movie: samples of its PCM data chunk (44100 Hz, mono, 16-bit).
int64_t soundSamples(std::span<const uint8_t> bytes) {
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const size_t length = size_t(bytes[at + 4]) | size_t(bytes[at + 5]) << 8 |
                              size_t(bytes[at + 6]) << 16 | size_t(bytes[at + 7]) << 24;
        if (std::memcmp(bytes.data() + at, "data", 4) == 0)
            return int64_t(length / 2);
        at += 8 + length + (length & 1);
    }
    return -1;
}

using DemoMovie = DemoArchives;

TEST_F(DemoMovie, IntroIsOneVideoStreamAsLongAsItsSound) {
    const std::string path = (kGameDir / "movies" / "intro.avi").string();
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0) << path;
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);

    // The player refuses a movie with sound of its own: exactly one stream, a video stream.
    ASSERT_EQ(format->nb_streams, 1u);
    const AVStream* stream = format->streams[0];
    const AVCodecParameters* parameters = stream->codecpar;
    EXPECT_EQ(parameters->codec_type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(parameters->width, 800);
    EXPECT_EQ(parameters->height, 600);
    EXPECT_EQ(av_q2d(stream->avg_frame_rate), 25.0);
    // No reordered pictures: the player counts one packet as one picture.
    EXPECT_EQ(parameters->video_delay, 0);

    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    ASSERT_NE(decoder, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    ASSERT_GE(avcodec_parameters_to_context(context, parameters), 0);
    ASSERT_EQ(avcodec_open2(context, decoder, nullptr), 0);

    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    int64_t packets = 0, keyFrames = 0, pictures = 0;
    while (av_read_frame(format, packet) >= 0) {
        ++packets;
        keyFrames += (packet->flags & AV_PKT_FLAG_KEY) != 0;
        EXPECT_EQ(avcodec_send_packet(context, packet), 0) << "packet " << packets;
        while (avcodec_receive_frame(context, picture) == 0)
            ++pictures;
        av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr); // the pictures the decoder still holds
    while (avcodec_receive_frame(context, picture) == 0)
        ++pictures;
    EXPECT_EQ(pictures, packets);
    // A key frame each second, so a late movie soon catches up with its sound.
    EXPECT_GE(keyFrames, packets / 25);

    const std::span<const uint8_t> sound = soundBytes("sound\\intro.WAV");
    ASSERT_FALSE(sound.empty());
    const int64_t samples = soundSamples(sound);
    ASSERT_GT(samples, 0);
    EXPECT_EQ(packets, std::llround(double(samples) / 44100.0 * 25.0));

    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
}

} // namespace
} // namespace qm
