#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qm {

// The bytes of one resource inside an open block archive: `size` bytes from absolute `offset` of the
// archive file `fd`. Loaders read their resource through this and nothing else, so that no loader
// ever reads outside its entry whatever a damaged file claims. Reads are positional (pread): they do
// not move the descriptor's file position, so entries of one archive never disturb each other.
class ArchiveEntry {
public:
    ArchiveEntry(int fd, int64_t offset, int64_t size)
        : m_fd(fd), m_offset(offset), m_size(size < 0 ? 0 : size) {}

    int fd() const { return m_fd; }
    int64_t offset() const { return m_offset; }
    int64_t size() const { return m_size; }

    // Reads up to `length` bytes starting `position` bytes into the entry. Returns the number of bytes
    // read, which is short when the entry (or the file) ends first, or -1 on a read error.
    int64_t read(int64_t position, void* buffer, int64_t length) const;

    // Reads exactly `length` bytes at `position`; false when any of them lies outside the entry or the
    // file cannot deliver them.
    bool readExact(int64_t position, void* buffer, int64_t length) const;

    // The whole entry, or nothing when the file cannot deliver all of it.
    std::optional<std::vector<uint8_t>> readAll() const;

private:
    int m_fd;
    int64_t m_offset;
    int64_t m_size;
};

} // namespace qm
