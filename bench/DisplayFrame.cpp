// The frame composition against the cost of touching the whole screen once. A full redraw of an
// 800 x 600 scene with 30 sprites (and the cursor) is compared with one memcpy of the 800 x 600 x 2
// screen; a typical frame (the pointer moves, one 100 x 150 sprite animates, nothing scrolls) with a
// full redraw of the same scene. Both frames are presented to a headless screen, as the game's are.
// The argument is the sprites' run length: 1 for art where every pixel is a run of its own, 4 for
// flat-shaded art.
#include "app/Runtime.h"
#include "media/ArchiveBuilder.h"
#include "media/Display.h"
#include "media/FrameCodes.h"
#include "media/MultWriter.h"
#include "media/ResourceManager.h"
#include "platform/FrameClock.h"
#include "platform/Screen.h"
#include "world/StableObject.h"
#include "world/VisibleObject.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <tiffio.h>

namespace {

namespace fs = std::filesystem;

// A shaded oval figure on a transparent ground, as drawn animation frames look. The shading changes
// every `run` pixels along a row: with 1, every pixel is a run of its own (the hard case of the pixel
// coding, as in finely dithered art); with 4, runs are as long as in flat-shaded drawn art.
std::vector<uint16_t> figure(int32_t width, int32_t height, int32_t seed, int32_t run) {
    std::vector<uint16_t> indices(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double dx = (x - width / 2) / (width * 0.45), dy = (y - height / 2) / (height * 0.48);
            const int32_t u = x / run * run;
            uint16_t index = qm::ColourTable::kTransparentIndex;
            if (dx * dx + dy * dy < 1.0)
                index = uint16_t((int(16 * (1 + std::sin(u * 0.11 + seed) + std::cos(y * 0.07))) * 8 +
                                  (u * 7 + y * 3) % 5) %
                                 400);
            indices[size_t(y) * size_t(width) + size_t(x)] = index;
        }
    return indices;
}

qm::MultRecordSource part(const char* name, int32_t width, int32_t height, int32_t seed, int32_t run) {
    qm::MultRecordSource record;
    record.name = name;
    record.width = width;
    record.height = height;
    record.codes = qm::EncodePixelCodes(figure(width, height, seed, run), width, height);
    return record;
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeBackground(const fs::path& path) {
    fs::create_directories(path.parent_path());
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 800);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 600);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<uint8_t> row(800 * 3);
    for (uint32_t y = 0; y < 600; ++y) {
        for (uint32_t x = 0; x < 800; ++x) {
            row[x * 3] = uint8_t(x / 4);
            row[x * 3 + 1] = uint8_t(y / 3);
            row[x * 3 + 2] = uint8_t((x + y) / 6);
        }
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    TIFFClose(tiff);
}

// An 800 x 600 room with 30 different figures of 80 x 100 spread over it, one 100 x 150 figure with two
// frames, and a 32 x 32 cursor.
struct Scene {
    explicit Scene(int32_t run) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_VIDEO);
        char pattern[] = "/tmp/qm-bench-display-XXXXXX";
        folder = mkdtemp(pattern);
        writeBackground(folder / "src/BACK/room.tif");
        qm::ColourTable colours;
        for (uint16_t i = 0; i < 400; ++i)
            colours.setColour(i, 0xFF000000u | uint32_t(i) * 0x010203u);
        // Thirty different figures: one frame each.
        std::vector<qm::MultChunkSource> figures;
        for (int32_t i = 0; i < 30; ++i)
            figures.push_back({part("figure", 80, 100, 10 + i, run)});
        writeBytes(folder / "src/anim/figure.mult", qm::WriteMult(colours, figures).bytes);
        writeBytes(
            folder / "src/anim/walker.mult",
            qm::WriteMult(colours, {{part("walker", 100, 150, 2, run)}, {part("walker", 100, 150, 3, run)}})
                .bytes);
        writeBytes(folder / "src/anim/cursor.mult",
                   qm::WriteMult(colours, {{part("cursor", 32, 32, 4, run)}}).bytes);
        qm::ArchiveBuildOptions options;
        options.sourceFolder = (folder / "src").string();
        options.outputPath = (folder / "block0.dat").string();
        std::string error;
        if (!qm::BuildArchive(options, error) || !store.openArchives({options.outputPath}, error))
            std::abort();
        qm::ScreenLayoutCode = 16;
        qm::g_resources = &store;

        screen = qm::Screen::Open(qm::PresentationMode::Offscreen, qm::ScreenFormat::Rgb565, 1);
        display = std::make_unique<qm::Display>(*screen);
        qm::g_display = display.get();
        display->SetBackground("BACK\\room.TIF");
        display->SetStable("Cursor", "anim\\cursor.MULT", 1, 0);
        for (int32_t i = 0; i < 30; ++i) {
            const std::string name = "figure" + std::to_string(i);
            auto* sprite = new qm::VisibleObject(name.c_str(), 0, 10 + i % 7, true);
            display->addObject(sprite);
            sprite->SetSprite("anim\\figure.MULT", 1 + i, 0);
            display->DirectSetxy(name.c_str(), 60 + (i % 6) * 130, 70 + (i / 6) * 115);
        }
        walker = new qm::VisibleObject("walker", 0, 5, true);
        display->addObject(walker);
        walker->SetSprite("anim\\walker.MULT", 1, 0);
        display->DirectSetxy("walker", 420, 330);
        frame();
        frame();
    }

    // This scene's store and display become the process's.
    void use() {
        qm::g_resources = &store;
        qm::g_display = display.get();
    }

    void frame() {
        qm::FrameTicks += 20;
        display->render();
    }

    fs::path folder;
    qm::ResourceManager store;
    std::unique_ptr<qm::Screen> screen;
    std::unique_ptr<qm::Display> display;
    qm::VisibleObject* walker = nullptr;
};

// The scene of a run length, made on first use and kept for the whole run.
Scene& scene(int32_t run) {
    static Scene* scenes[5] = {};
    if (!scenes[run])
        scenes[run] = new Scene(run);
    scenes[run]->use();
    return *scenes[run];
}

void ScreenMemcpy(benchmark::State& state) {
    std::vector<uint16_t> from(800 * 600, 0x1234);
    std::vector<uint16_t> to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void FullRedraw(benchmark::State& state) {
    Scene& s = scene(int32_t(state.range(0)));
    for (auto _ : state) {
        s.display->requestFullRedraw();
        s.frame();
    }
    state.counters["draw_commands"] = s.display->composer().lastFrame().drawCommands;
}

void TypicalFrame(benchmark::State& state) {
    Scene& s = scene(int32_t(state.range(0)));
    int32_t step = 0;
    for (auto _ : state) {
        ++step;
        s.display->setMousePosition(300 + step % 40, 200 + step % 30);
        s.display->SetStable("walker", "anim\\walker.MULT", 1 + step % 2, 0);
        s.frame();
    }
    state.counters["draw_commands"] = s.display->composer().lastFrame().drawCommands;
    state.counters["presented_rects"] = s.display->composer().lastFrame().presentedRects;
}

BENCHMARK(ScreenMemcpy);
BENCHMARK(FullRedraw)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypicalFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
