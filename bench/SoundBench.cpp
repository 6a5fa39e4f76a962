// The sound system's two costs that a player could notice, each set against the time it must fit in:
//  - starting a 3-minute Ogg Vorbis music track: StartMusic, then the music's frames up to and
//    including the one that starts the track (fetching the 3 MB resource, opening the decoder, decoding
//    the first buffer), against one 16.7 ms frame of a 60 Hz display;
//  - 20 sounds playing at once on the loopback device (headless): the process's CPU time for one
//    second of the game (50 frames of 20 ms: the sweep, the refills, the decoding and the mix), against
//    that second. With 20 Ogg Vorbis tracks, with 20 PCM WAV files, and with what a scene plays (one
//    Ogg music track under 19 PCM sounds).
// The "of_a_frame" and "of_real_time" counters are the ratios (docs/benchmarks.md).
#include "app/Runtime.h"
#include "media/ArchiveBuilder.h"
#include "media/MusicTrack.h"
#include "media/OpenAlSoundSystem.h"
#include "media/ResourceManager.h"
#include "platform/FrameClock.h"
#include "support/SoundFixtures.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kStreams = 20;

// Something like music: a few changing chords over a little noise, so that the encoder has as much to
// code as in a real track.
std::vector<int16_t> musicLike(int32_t rate, int32_t seconds) {
    const int32_t frames = rate * seconds;
    std::vector<int16_t> samples(size_t(frames) * 2);
    uint32_t noise = 12345;
    for (int32_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double root = 110.0 * std::pow(2.0, double((i / (rate / 2)) % 12) / 12.0);
        double value = 0.0;
        for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
            value += 0.12 * std::sin(2.0 * std::numbers::pi * root * ratio * t);
        for (int32_t c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double hiss = (double(noise >> 16) / 65536.0 - 0.5) * 0.06;
            samples[size_t(i) * 2 + size_t(c)] = int16_t(std::lround((value + hiss) * 32767.0));
        }
    }
    return samples;
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The archive of the benchmarks, built once: music\long.wav (3 minutes of Ogg Vorbis at 44100 Hz,
// stereo), loop\ogg0..19.wav (10 s of Ogg each) and loop\pcm0..19.wav (5 s of PCM each).
struct SoundArchive {
    fs::path folder;
    qm::ResourceManager store;
    std::unique_ptr<qm::OpenAlSoundSystem> sound;
    int64_t musicBytes = 0;

    SoundArchive() {
        folder = fs::temp_directory_path() / ("qm-sound-bench-" + std::to_string(getpid()));
        const fs::path source = folder / "src";
        const std::vector<uint8_t> music =
            qm::test::WrapOggInRiff(qm::test::MakeOggVorbis(musicLike(44100, 180), 44100, 2));
        musicBytes = int64_t(music.size());
        writeBytes(source / "music" / "long.wav", music);
        const std::vector<uint8_t> loopOgg =
            qm::test::WrapOggInRiff(qm::test::MakeOggVorbis(musicLike(44100, 10), 44100, 2));
        const std::vector<uint8_t> loopPcm = qm::test::MakeWav(musicLike(44100, 5), 44100, 2);
        for (int32_t i = 0; i < kStreams; ++i) {
            writeBytes(source / "loop" / ("ogg" + std::to_string(i) + ".wav"), loopOgg);
            writeBytes(source / "loop" / ("pcm" + std::to_string(i) + ".wav"), loopPcm);
        }
        qm::ArchiveBuildOptions options;
        options.sourceFolder = source.string();
        options.outputPath = (folder / "block0.dat").string();
        std::string error;
        if (!qm::BuildArchive(options, error) || !store.openArchives({options.outputPath}, error)) {
            std::fprintf(stderr, "the benchmark's archive: %s\n", error.c_str());
            std::abort();
        }
        fs::remove_all(source);
        qm::g_resources = &store;
        sound = qm::OpenAlSoundSystem::Create(
            qm::SoundOutputKind::Loopback, [](int32_t) { return 200; }, error);
        if (!sound) {
            std::fprintf(stderr, "the sound system: %s\n", error.c_str());
            std::abort();
        }
        qm::g_sound = sound.get();
    }
    ~SoundArchive() {
        qm::g_sound = nullptr;
        sound.reset();
        qm::g_resources = nullptr;
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

SoundArchive& archive() {
    static SoundArchive shared;
    return shared;
}

void StartMusicTrack(benchmark::State& state) {
    SoundArchive& sounds = archive();
    qm::MusicTrack music([](int32_t) { return 200; });
    int32_t frames = 0;
    for (auto _ : state) {
        music.request("music\\long.wav");
        do {
            qm::FrameTicks += 17;
            music.update();
            ++frames;
        } while (music.state() != qm::MusicTrack::FadingIn);
        state.PauseTiming();
        if (!sounds.sound->isActive("music\\long.wav"))
            state.SkipWithError("the track did not start");
        music.reset(); // stops the track and releases its resource, so every start fetches it again
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    // Seconds per start over the seconds of a frame: (frame x iterations / seconds) inverted.
    state.counters["of_a_frame"] =
        benchmark::Counter(kFrameSeconds * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["track_MB"] = double(sounds.musicBytes) / 1e6;
}
BENCHMARK(StartMusicTrack)->Unit(benchmark::kMicrosecond);

// `kind`: "ogg" or "pcm" for 20 of one kind, "mixed" for one Ogg track and 19 PCM sounds (the music
// under a scene's effects and speech).
void TwentyStreams(benchmark::State& state, const char* kind) {
    SoundArchive& sounds = archive();
    for (int32_t i = 0; i < kStreams; ++i) {
        const std::string type = std::string(kind) == "mixed" ? (i == 0 ? "ogg" : "pcm") : kind;
        sounds.sound->play(("loop\\" + type + std::to_string(i) + ".wav").c_str(), true);
    }
    for (auto _ : state) {
        for (int32_t frame = 0; frame < 50; ++frame) {
            qm::FrameTicks += 20;
            sounds.sound->update();
        }
    }
    // CPU seconds per second of the game.
    state.counters["of_real_time"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    sounds.sound->stopAll();
}
BENCHMARK_CAPTURE(TwentyStreams, ogg, "ogg")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(TwentyStreams, pcm, "pcm")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(TwentyStreams, mixed, "mixed")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
