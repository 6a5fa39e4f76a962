// Drawing an animation frame for the first time: the frame cache's decompression with its check of
// the codes, then the expansion of the runs into 32-bit pixels, against zlib's uncompress alone on the
// same stream. The ratio is what the pixel coding costs on top of the compression.
#include "media/FrameCache.h"
#include "media/FrameCodes.h"
#include "media/MultStream.h"
#include "media/MultWriter.h"

#include <cmath>
#include <cstdint>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 300;

// A character-sized sprite: transparent around an oval figure shaded in bands of a few hundred
// colours, so that runs are long outside and short inside, as in drawn animation frames.
std::vector<uint16_t> spriteIndices() {
    std::vector<uint16_t> indices(size_t(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const double dx = (x - kWidth / 2) / (kWidth * 0.42), dy = (y - kHeight / 2) / (kHeight * 0.47);
            uint16_t index = qm::ColourTable::kTransparentIndex;
            if (dx * dx + dy * dy < 1.0)
                index = uint16_t(int(16 * (1 + std::sin(x * 0.11) + std::cos(y * 0.07))) * 8 +
                                 (x * 7 + y * 3) % 5);
            indices[size_t(y) * kWidth + size_t(x)] = index;
        }
    return indices;
}

struct Fixture {
    Fixture() {
        qm::ColourTable colours;
        for (uint16_t i = 0; i < 400; ++i)
            colours.setColour(i, 0xFF000000u | uint32_t(i) * 0x010203u);
        qm::MultRecordSource frame;
        frame.name = "walk";
        frame.width = kWidth;
        frame.height = kHeight;
        frame.codes = qm::EncodePixelCodes(spriteIndices(), kWidth, kHeight);
        codeBytes = frame.codes.size() * 2;
        qm::MultWriteResult written = qm::WriteMult(colours, {{frame}});
        char path[] = "/tmp/qm-bench-XXXXXX";
        fd = mkstemp(path);
        unlink(path);
        benchmark::DoNotOptimize(write(fd, written.bytes.data(), written.bytes.size()));
        stream = std::make_unique<qm::MultStream>(qm::ArchiveEntry(fd, 0, int64_t(written.bytes.size())));
        ref = stream->frame(1, 0);
    }
    int fd = -1;
    size_t codeBytes = 0;
    std::unique_ptr<qm::MultStream> stream;
    qm::FrameRef ref;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void ZlibUncompress(benchmark::State& state) {
    Fixture& f = fixture();
    std::span<const uint8_t> source = f.ref.record()->pixelStream();
    std::vector<uint8_t> out(f.codeBytes);
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        uncompress(out.data(), &length, source.data(), uLong(source.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["code_bytes"] = double(f.codeBytes);
}

void FrameDecodeAndExpand(benchmark::State& state) {
    Fixture& f = fixture();
    qm::FrameCache cache;
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    const qm::ColourTable& colours = *f.stream->colourTable();
    for (auto _ : state) {
        cache.clear(); // every draw is a first draw
        std::span<const uint16_t> codes = cache.lookup(f.ref);
        qm::ExpandPixelCodes(codes, colours, kWidth, kHeight, pixels.data(), kWidth);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void CacheLookupOnly(benchmark::State& state) {
    Fixture& f = fixture();
    qm::FrameCache cache;
    for (auto _ : state) {
        cache.clear();
        benchmark::DoNotOptimize(cache.lookup(f.ref).data());
    }
}

void CheckOnly(benchmark::State& state) {
    Fixture& f = fixture();
    qm::FrameCache cache;
    std::vector<uint16_t> codes(cache.lookup(f.ref).begin(), cache.lookup(f.ref).end());
    for (auto _ : state)
        benchmark::DoNotOptimize(qm::CheckPixelCodes(codes, kWidth, kHeight));
}

void ExpandOnly(benchmark::State& state) {
    Fixture& f = fixture();
    qm::FrameCache cache;
    std::vector<uint16_t> codes(cache.lookup(f.ref).begin(), cache.lookup(f.ref).end());
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        qm::ExpandPixelCodes(codes, *f.stream->colourTable(), kWidth, kHeight, pixels.data(), kWidth);
        benchmark::DoNotOptimize(pixels.data());
    }
}

} // namespace

BENCHMARK(CacheLookupOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(CheckOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExpandOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(ZlibUncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameDecodeAndExpand)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
