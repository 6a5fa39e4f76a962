// Fuzz target: an archive file as the resource store meets it. The directory reader must accept only
// directories whose entries lie inside the file; the store must then open the file and load every
// entry without reading outside it.
#include "media/BlockArchive.h"
#include "media/ResourceManager.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <tiffio.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm;
    // Pictures in the archive are decoded too: libtiff's messages about damaged ones are noise here.
    static const bool quiet = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
    std::vector<DirectoryRecord> records;
    std::string error;
    if (!BlockArchive::ParseDirectory({data, size}, int64_t(size), records, error)) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    for (const DirectoryRecord& record : records) {
        if (record.offset < 0 || record.size < 0 || int64_t(record.offset) + record.size > int64_t(size))
            std::abort();
    }

    // The same bytes as a file, opened and read through the store.
    int fd = ::memfd_create("archive", 0);
    if (fd < 0)
        return 0;
    if (::write(fd, data, size) == ssize_t(size)) {
        ResourceManager store;
        if (store.openArchives({"/proc/self/fd/" + std::to_string(fd)}, error)) {
            for (int32_t row = 0; row < store.entryCount(); ++row) {
                const std::string name(store.entry(row).record.nameView());
                if (store.find(name) < 0)
                    std::abort(); // every stored name is found again
                store.Get(name);
                store.GetSize(name);
            }
            for (int32_t row = 0; row < store.entryCount(); ++row)
                store.Release(std::string(store.entry(row).record.nameView()));
        }
    }
    ::close(fd);
    return 0;
}
