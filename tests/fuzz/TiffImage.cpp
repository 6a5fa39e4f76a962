// Fuzz target: a TIFF picture decoded by the TIF loader in both surface modes and both screen
// layouts, and decoded again into a surface.
#include "app/Runtime.h"
#include "media/ImageResource.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include <tiffio.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
    int fd = memfd_create("tiff", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    for (size_t done = 0; done < size;) {
        ssize_t wrote = write(fd, data + done, size - done);
        if (wrote <= 0)
            break;
        done += size_t(wrote);
    }
    const qm::ArchiveEntry entry(fd, 0, int64_t(size));

    qm::ScreenLayoutCode = size % 2 == 0 ? 16 : 15;
    qm::SetSurfaceMode(true);
    if (qm::ImageResource* image = qm::LoadImageResource(entry)) {
        qm::DecodeImageInto(entry, image->surface.get());
        qm::ReleaseImageResource(image);
    }
    qm::SetSurfaceMode(false);
    qm::ReleaseImageResource(qm::LoadImageResource(entry));
    qm::SetSurfaceMode(true);
    close(fd);
    return 0;
}
