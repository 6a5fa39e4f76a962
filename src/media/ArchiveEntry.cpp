/*
 * Reads one resource's bytes with bounds. read clamps each request to the entry and loops over
 * pread, readExact adds a strict bounds check and insists on the full count, and readAll builds on
 * readExact.
 */
#include "media/ArchiveEntry.h"

#include <cerrno>
#include <unistd.h>

namespace qm {

int64_t ArchiveEntry::read(int64_t position, void* buffer, int64_t length) const {
    if (position < 0 || length < 0)
        return -1;
    if (position >= m_size || length == 0)
        return 0;
    // For an entry of 100 bytes, a read of 20 at position 90 is clamped to 10.
    if (length > m_size - position)
        length = m_size - position;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < length) {
        ssize_t got = ::pread(m_fd, out + done, size_t(length - done), off_t(m_offset + position + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break; // the file is shorter than its directory says
        done += got;
    }
    return done;
}

bool ArchiveEntry::readExact(int64_t position, void* buffer, int64_t length) const {
    // Written as position > m_size - length, so no sum can overflow even for huge arguments.
    if (position < 0 || length < 0 || length > m_size || position > m_size - length)
        return false;
    return read(position, buffer, length) == length;
}

std::optional<std::vector<uint8_t>> ArchiveEntry::readAll() const {
    // An empty entry gives an empty vector: readExact asks for 0 bytes, read returns 0, and the
    // counts match.
    std::vector<uint8_t> bytes(static_cast<size_t>(m_size));
    if (!readExact(0, bytes.data(), m_size))
        return std::nullopt;
    return bytes;
}

} // namespace qm
