// An 800 x 600 RGB background: the TIF loader (libtiff's decode, then the dithering into a 5-6-5
// surface) against libtiff's decode alone, side by side on the same file. The ratio of the two is the
// cost the conversion adds to a level load.
#include "app/Runtime.h"
#include "media/ImageResource.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <tiffio.h>

namespace {

constexpr uint32_t kWidth = 800;
constexpr uint32_t kHeight = 600;

// A painted-looking background: smooth gradients with a little grain, as scanned or rendered art has.
std::vector<uint8_t> background() {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = int((seed >> 16) % 5) - 2;
            const double fx = x / double(kWidth), fy = y / double(kHeight);
            uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
            p[0] = uint8_t(std::clamp(int(120 + 90 * std::sin(fx * 5 + fy * 2)) + grain, 0, 255));
            p[1] = uint8_t(std::clamp(int(100 + 80 * std::cos(fy * 7 - fx)) + grain, 0, 255));
            p[2] = uint8_t(std::clamp(int(60 + 140 * fy * fx) + grain, 0, 255));
        }
    return rgb;
}

// Writes the background as a TIFF with the given compression and returns an open descriptor on it.
int backgroundFile(uint16_t compression) {
    char path[] = "/tmp/qm-bench-XXXXXX";
    int fd = mkstemp(path);
    TIFF* tiff = TIFFFdOpen(fd, path, "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    const std::vector<uint8_t> rgb = background();
    for (uint32_t row = 0; row < kHeight; ++row)
        TIFFWriteScanline(tiff, const_cast<uint8_t*>(&rgb[size_t(row) * kWidth * 3]), row, 0);
    TIFFWriteDirectory(tiff);
    TIFFCleanup(tiff); // keeps the descriptor open
    unlink(path);
    return fd;
}

int fileFor(uint16_t compression) {
    static int files[3] = {-1, -1, -1};
    const int slot = compression == COMPRESSION_NONE ? 0 : compression == COMPRESSION_LZW ? 1 : 2;
    if (files[slot] < 0)
        files[slot] = backgroundFile(compression);
    return files[slot];
}

// libtiff alone: open the file and read every scanline into one buffer.
void LibtiffDecode(benchmark::State& state) {
    const int fd = fileFor(uint16_t(state.range(0)));
    std::vector<uint8_t> rows(size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        TIFF* tiff = TIFFFdOpen(dup(fd), "background", "r");
        for (uint32_t row = 0; row < kHeight; ++row)
            TIFFReadScanline(tiff, &rows[size_t(row) * kWidth * 3], row, 0);
        TIFFClose(tiff);
        benchmark::DoNotOptimize(rows.data());
    }
}

// The TIF loader with surface mode on: decode through the archive entry, then dither to 5-6-5.
void LoaderDecodeAndDither(benchmark::State& state) {
    const int fd = fileFor(uint16_t(state.range(0)));
    qm::ScreenLayoutCode = 16;
    qm::SetSurfaceMode(true);
    const qm::ArchiveEntry entry(fd, 0, lseek(fd, 0, SEEK_END));
    for (auto _ : state) {
        qm::ImageResource* image = qm::LoadImageResource(entry);
        benchmark::DoNotOptimize(image);
        qm::ReleaseImageResource(image);
    }
}

// The TIF loader with surface mode off: the same decode, kept as raw scanlines.
void LoaderDecodeOnly(benchmark::State& state) {
    const int fd = fileFor(uint16_t(state.range(0)));
    qm::SetSurfaceMode(false);
    const qm::ArchiveEntry entry(fd, 0, lseek(fd, 0, SEEK_END));
    for (auto _ : state) {
        qm::ImageResource* image = qm::LoadImageResource(entry);
        benchmark::DoNotOptimize(image);
        qm::ReleaseImageResource(image);
    }
    qm::SetSurfaceMode(true);
}

} // namespace

BENCHMARK(LoaderDecodeOnly)
    ->Arg(COMPRESSION_LZW)
    ->Arg(COMPRESSION_ADOBE_DEFLATE)
    ->Arg(COMPRESSION_NONE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LibtiffDecode)
    ->Arg(COMPRESSION_LZW)
    ->Arg(COMPRESSION_ADOBE_DEFLATE)
    ->Arg(COMPRESSION_NONE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoaderDecodeAndDither)
    ->Arg(COMPRESSION_LZW)
    ->Arg(COMPRESSION_ADOBE_DEFLATE)
    ->Arg(COMPRESSION_NONE)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
