// Fuzz target: the player's settings file ("options.cfg") as the game reads it: any bytes give the
// slots the file covers and the defaults for the rest, and saving writes 21 bytes that read back as
// the same options.
#include "app/Options.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A folder in memory when the system has one: the target writes two files a run.
const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "qm-fuzz-options-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return path;
}

std::vector<uint8_t> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (folder() / "options.cfg").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    qm::Options options;
    if (!options.load(path))
        std::abort();
    const qm::Options defaults;
    for (int32_t slot = 0; slot < qm::Options::kSlotCount; ++slot) {
        int32_t stored = defaults.get(slot);
        if (size_t(slot) * 4 + 4 <= size)
            std::memcpy(&stored, data + slot * 4, 4);
        if (options.get(slot) != stored)
            std::abort();
    }
    const int32_t flag = size >= size_t(qm::Options::kFileSize) ? data[20] != 0 : 1;
    if (options.get(5) != flag || options.get(1000) != flag || options.get(-1) != 0)
        std::abort();

    const std::string copy = (folder() / "copy.cfg").string();
    if (!options.save(copy))
        std::abort();
    const std::vector<uint8_t> written = readAll(copy);
    if (written.size() != size_t(qm::Options::kFileSize) ||
        (size >= written.size() && std::memcmp(written.data(), data, written.size()) != 0))
        std::abort(); // a whole file is written back exactly as it was read
    qm::Options again;
    if (!again.load(copy))
        std::abort();
    for (int32_t index = 0; index <= 5; ++index) {
        if (again.get(index) != options.get(index))
            std::abort();
    }
    return 0;
}
