// The movie player's two costs that a player could notice, on the demo's intro (800 x 600 MPEG-4 part
// 2, 25 frames a second, a key frame each second), shown on a headless screen (SDL's software renderer
// converts the YV12 picture and scales it, as a window without a graphics card would):
//  - one step that shows the next frame (read, decode, plane copy, upload, present), against FFmpeg's
//    own read and decode of the same frames, and against the movie's 40 ms frame period; also on an
//    offscreen screen (no renderer), where only the player's own work is left besides the decoding;
//  - the step of a movie that starts late: the first packet, then a second of frames decoded unseen up
//    to the next key frame and that one shown, against one 16.7 ms frame of a 60 Hz display.
// The "of_a_frame_period" and "of_a_frame" counters are ratios; the step against decoding is the ratio
// of the two rows (docs/benchmarks.md).
#include "app/Runtime.h"
#include "media/FfmpegVideoPlayer.h"
#include "media/SoundSystem.h"
#include "platform/Screen.h"
#include "platform/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;

constexpr const char* kMovie = "intro.avi";
constexpr double kFramePeriodSeconds = 0.040;
constexpr double kDisplayFrameSeconds = 1.0 / 60.0;

// The movie's clock, moved by hand: the position of the one sound it plays.
struct ClockSound final : qm::SoundSystem {
    int32_t ms = 0;
    bool playing = false;

    int32_t load(const char*, bool) override { return 0; }
    void play(const char*, bool) override {
        playing = true;
        ms = 0;
    }
    void stop(const char*) override { playing = false; }
    int32_t setVolume(const char*, int32_t) override { return 0; }
    void pause(const char*, bool) override {}
    void pauseAll(bool) override {}
    bool isActive(const char*) override { return playing; }
    int32_t position(const char*) override { return playing ? ms : -1; }
    int32_t lipSyncValue() override { return 0; }
    void update() override {}
    void stopAll() override { playing = false; }
};

std::string movieFolder() {
    return (fs::path(QM_DEFAULT_GAME_DIR) / "movies").string();
}

// A headless screen and the player with the clock as g_sound.
struct Stage {
    std::unique_ptr<qm::Screen> screen;
    ClockSound clock;
    std::unique_ptr<qm::FfmpegVideoPlayer> player;

    explicit Stage(qm::PresentationMode mode = qm::PresentationMode::Headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        screen = qm::Screen::Open(mode, qm::ScreenFormat::Rgb565, 1);
        qm::InstallSettings().set("CDDir", movieFolder());
        qm::g_sound = &clock;
        qm::FfmpegVideoPlayer::Options options;
        options.wait = nullptr;
        player = std::make_unique<qm::FfmpegVideoPlayer>(std::move(options));
    }
    ~Stage() {
        player.reset();
        qm::g_sound = nullptr;
    }
    bool start() { return screen && player->start(kMovie, "sound\\intro.WAV", *screen); }
};

void ShowNextFrame(benchmark::State& state, qm::PresentationMode mode) {
    Stage stage(mode);
    // After the first two steps the movie stands at its first key frame after the start; from there
    // each 40 ms of the clock shows one frame.
    auto restart = [&] {
        if (!stage.start() || !stage.player->showNextFrame() || !stage.player->showNextFrame())
            return false;
        stage.clock.ms = stage.player->framesShown() * 40 - 100;
        return true;
    };
    if (!restart()) {
        state.SkipWithError("the demo's intro movie cannot be played");
        return;
    }
    for (auto _ : state) {
        stage.clock.ms += 40;
        if (!stage.player->showNextFrame()) {
            state.PauseTiming();
            if (!restart())
                state.SkipWithError("the movie does not start again");
            state.ResumeTiming();
        }
    }
    state.counters["of_a_frame_period"] =
        benchmark::Counter(kFramePeriodSeconds * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(ShowNextFrame, headless, qm::PresentationMode::Headless)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShowNextFrame, offscreen, qm::PresentationMode::Offscreen)->Unit(benchmark::kMicrosecond);

// FFmpeg alone: read the next packet of the same movie and decode it, nothing shown.
void DecodeNextFrame(benchmark::State& state) {
    const std::string path = movieFolder() + "/" + kMovie;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    auto open = [&] {
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec* codec = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
        decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!decoder || avcodec_parameters_to_context(decoder, format->streams[0]->codecpar) < 0)
            return false;
        decoder->thread_count = 1;
        return avcodec_open2(decoder, codec, nullptr) == 0;
    };
    if (!open()) {
        state.SkipWithError("the demo's intro movie cannot be decoded");
    } else {
        for (auto _ : state) {
            if (av_read_frame(format, packet) < 0) {
                state.PauseTiming();
                if (!open())
                    state.SkipWithError("the movie does not open again");
                state.ResumeTiming();
                continue;
            }
            avcodec_send_packet(decoder, packet);
            while (avcodec_receive_frame(decoder, picture) == 0)
                av_frame_unref(picture);
            av_packet_unref(packet);
        }
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
}
BENCHMARK(DecodeNextFrame)->Unit(benchmark::kMicrosecond);

// A movie whose sound is a second ahead of its picture: the step decodes 24 frames unseen and shows the
// key frame after them.
void CatchUpToAKeyFrame(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        state.PauseTiming();
        if (!stage.start() || !stage.player->showNextFrame()) {
            state.SkipWithError("the demo's intro movie cannot be played");
            break;
        }
        stage.clock.ms = 860; // frame 24 is due: late, so on to the key frame 25
        state.ResumeTiming();
        stage.player->showNextFrame();
        state.PauseTiming();
        if (stage.player->framesShown() != 25)
            state.SkipWithError("the catch-up did not end on the key frame");
        state.ResumeTiming();
    }
    state.counters["of_a_frame"] =
        benchmark::Counter(kDisplayFrameSeconds * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(CatchUpToAKeyFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
