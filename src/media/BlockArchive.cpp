/*
 * Opens a block archive and decodes its directory. open reads the four-byte entry count, then just
 * enough of the file's start to cover the directory, and hands that to ParseDirectory, which
 * checks every record against the file size before keeping it. A record has an 80-byte name field,
 * then offset, size and block as little-endian 32-bit values at bytes 80, 84 and 88. The object
 * owns its descriptor until takeFd.
 */
#include "media/BlockArchive.h"

#include "media/ArchiveBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

// Reads `length` bytes at `offset`; false on a read error or when the file ends first.
bool readAt(int fd, uint8_t* out, size_t length, off_t offset) {
    size_t done = 0;
    while (done < length) {
        ssize_t got = ::pread(fd, out + done, length - done, offset + off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        // A return of 0 means the file ended first; treating it as failure keeps the loop from
        // spinning.
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

} // namespace

std::string_view DirectoryRecord::nameView() const {
    // Bounded by the field, so a record whose name fills all 80 bytes still gives a view that ends
    // inside it.
    return std::string_view(name, ::strnlen(name, sizeof name));
}

BlockArchive::~BlockArchive() {
    if (m_fd >= 0)
        ::close(m_fd);
}

DirectoryRecord BlockArchive::DecodeRecord(const uint8_t* bytes) {
    DirectoryRecord record;
    std::memcpy(record.name, bytes, kArchiveNameBytes);
    record.offset = ReadLe32(bytes + 80);
    record.size = ReadLe32(bytes + 84);
    record.block = ReadLe32(bytes + 88);
    return record;
}

void BlockArchive::EncodeRecord(const DirectoryRecord& record, uint8_t* bytes) {
    std::memcpy(bytes, record.name, kArchiveNameBytes);
    WriteLe32(bytes + 80, record.offset);
    WriteLe32(bytes + 84, record.size);
    WriteLe32(bytes + 88, record.block);
}

bool BlockArchive::ParseDirectory(std::span<const uint8_t> bytes, int64_t fileSize,
                                  std::vector<DirectoryRecord>& records, std::string& error) {
    records.clear();
    if (fileSize < 4 || bytes.size() < 4) {
        error = "the file is too short to hold an entry count (" + std::to_string(fileSize) + " bytes)";
        return false;
    }
    const int32_t count = ReadLe32(bytes.data());
    if (count < 0) {
        error = "the entry count is negative (" + std::to_string(count) + ")";
        return false;
    }
    // Computed in 64 bits, so even a count near INT32_MAX cannot overflow.
    const int64_t directoryEnd = 4 + int64_t(kDirectoryRecordBytes) * count;
    if (directoryEnd > fileSize) {
        error = "the directory of " + std::to_string(count) + (count == 1 ? " entry" : " entries") +
                " runs past the end of the file (" + std::to_string(fileSize) + " bytes)";
        return false;
    }
    if (count > kMaxArchiveEntries) {
        error = "it has " + std::to_string(count) + " entries, more than the " +
                std::to_string(kMaxArchiveEntries) + " the resource table holds";
        return false;
    }
    // Reached when the caller's span is shorter than the directory; open never passes such a span
    // for a count that got this far.
    if (int64_t(bytes.size()) < directoryEnd) {
        error = "the directory could not be read";
        return false;
    }
    records.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* at = bytes.data() + 4 + int64_t(kDirectoryRecordBytes) * i;
        // Requiring a NUL inside the field means every kept record's name ends within its 80
        // bytes.
        if (std::memchr(at, 0, kArchiveNameBytes) == nullptr) {
            error = "the name of entry " + std::to_string(i) + " does not end inside its 80-byte field";
            records.clear();
            return false;
        }
        DirectoryRecord record = DecodeRecord(at);
        // The sum is taken in 64 bits, so an offset and size near INT32_MAX cannot wrap around and
        // pass.
        if (record.offset < 0 || record.size < 0 || int64_t(record.offset) + record.size > fileSize) {
            error = "entry " + std::to_string(i) + " (" + std::string(record.nameView()) +
                    ") has its data outside the file (offset " + std::to_string(record.offset) + ", size " +
                    std::to_string(record.size) + ", file size " + std::to_string(fileSize) + ")";
            records.clear();
            return false;
        }
        records.push_back(record);
    }
    return true;
}

bool BlockArchive::open(const std::string& path, std::string& error) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_records.clear();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "it is not a file";
        return false;
    }
    m_fileSize = st.st_size;

    // The count says how much directory to read; a count that cannot be right is judged by the
    // parser from its first four bytes alone.
    std::vector<uint8_t> head(size_t(m_fileSize < 4 ? m_fileSize : 4));
    if (!readAt(m_fd, head.data(), head.size(), 0)) {
        error = std::string("cannot read it: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    if (head.size() == 4) {
        int64_t count = ReadLe32(head.data());
        // An impossible count leaves only the four bytes read, and ParseDirectory rejects it from
        // those alone.
        if (count >= 0 && count <= kMaxArchiveEntries) {
            int64_t want = 4 + int64_t(kDirectoryRecordBytes) * count;
            // The read is capped at the file size; if the directory would run past the end, the
            // parser reports that, not a read error.
            head.resize(size_t(want < m_fileSize ? want : m_fileSize));
            if (!readAt(m_fd, head.data(), head.size(), 0)) {
                error = std::string("cannot read its directory: ") + std::strerror(errno ? errno : EIO);
                return false;
            }
        }
    }
    return ParseDirectory(head, m_fileSize, m_records, error);
}

// Ownership moves to the caller, and the destructor no longer closes the descriptor, since m_fd is
// now -1.
int BlockArchive::takeFd() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

} // namespace qm
