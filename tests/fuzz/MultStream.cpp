// Fuzz target: an animation file read through MultStream and drawn through the frame cache, as the
// game reads it.
#include "media/MultStream.h"

#include "media/FrameCache.h"
#include "media/FrameCodes.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// A file descriptor holding the input, as an archive entry would.
int inputFile(const uint8_t* data, size_t size) {
    // Returns -1 when memfd_create fails, since the loop never runs. The loop repeats write
    // because one call may take only part of the buffer; if a write fails, the descriptor is still
    // returned, holding only the bytes written so far.
    int fd = memfd_create("mult", MFD_CLOEXEC);
    for (size_t done = 0; fd >= 0 && done < size;) {
        ssize_t wrote = write(fd, data + done, size - done);
        if (wrote <= 0)
            break;
        done += size_t(wrote);
    }
    return fd;
}

// Chunks are numbered from 1 and records from 0, capped at 64 each to keep a run short.
// placementValues and storedRecord are called only to run their reads. pixels is static so its
// allocation carries over from one input to the next.
void drawFrames(qm::MultStream& stream, qm::FrameCache& cache) {
    static std::vector<uint32_t> pixels;
    const int32_t chunks = std::min(stream.chunkCount(), 64);
    for (int32_t k = 1; k <= chunks; ++k) {
        const int32_t records = std::min(stream.recordCount(k), 64);
        for (int32_t n = 0; n < records; ++n) {
            stream.placementValues(k, n);
            stream.storedRecord(k, n);
            qm::FrameRef frame = stream.frame(k, n);
            std::span<const uint16_t> codes = cache.lookup(frame);
            const qm::FrameRecord* record = frame.record();
            // Frames over 2^20 pixels are skipped, so 1024 x 1024 = 1048576 is drawn and 1025 x
            // 1024 is not. The product is taken in 64 bits so large sizes cannot overflow before
            // the test.
            if (codes.empty() || !record || int64_t(record->width()) * record->height() > (1 << 20))
                continue;
            (void)record->name();
            (void)record->number();
            pixels.resize(size_t(record->width()) * size_t(record->height()));
            qm::ExpandPixelCodes(codes, *stream.colourTable(), record->width(), record->height(),
                                 pixels.data(), record->width());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The cache is static but cleared at the start of each input, so every run begins with it
    // empty.
    static qm::FrameCache cache;
    cache.clear();
    int fd = inputFile(data, size);
    if (fd < 0)
        return 0;
    {
        // The stream lives in this block so it is destroyed before close(fd).
        qm::MultStream stream(qm::ArchiveEntry(fd, 0, int64_t(size)));
        drawFrames(stream, cache);
        // The second pass starts from an unloaded stream: one record is read alone, then all are
        // loaded and every frame is drawn again.
        stream.unload();
        stream.record(1, 0);
        stream.loadAll();
        drawFrames(stream, cache);
    }
    close(fd);
    return 0;
}
