#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A block archive file holds the resources of one block folder:
//
//   offset 0        entry count n (signed 32-bit, little-endian, as every integer of the file)
//   offset 4        n directory records of 92 bytes, sorted by name without regard to case
//   offset 4 + 92n  8n zero bytes
//   offset 4 + 100n the data of the entries, back to back in directory order
//
// A directory record is the name (80 bytes, NUL-terminated), the absolute offset of the data, its
// size (the distance to the next entry's data, or to the end of the file for the last one) and the
// number of the block whose archive holds it.
inline constexpr int32_t kArchiveNameBytes = 80;
inline constexpr int32_t kDirectoryRecordBytes = 92;
inline constexpr int32_t kArchiveBytesPerEntry = 100; // the record and its share of the zero gap
inline constexpr int32_t kMaxArchiveEntries = 30000;  // the store's table: all archives together

struct DirectoryRecord {
    char name[kArchiveNameBytes] = {}; // NUL-terminated; what follows the NUL means nothing
    int32_t offset = 0;
    int32_t size = 0;
    int32_t block = 0;

    std::string_view nameView() const;
};
static_assert(sizeof(DirectoryRecord) == kDirectoryRecordBytes, "a record in memory is the record on disk");

// One archive file opened read-only, with its directory read and checked. The descriptor stays open
// until the archive is destroyed or its descriptor is taken over (the resource store keeps it for the
// life of the program).
class BlockArchive {
public:
    BlockArchive() = default;
    ~BlockArchive();
    BlockArchive(const BlockArchive&) = delete;
    BlockArchive& operator=(const BlockArchive&) = delete;

    // First byte of the data of an archive with `count` entries.
    static constexpr int64_t DataStart(int64_t count) { return 4 + kArchiveBytesPerEntry * count; }

    // Reads a directory from the first bytes of an archive file of `fileSize` bytes; `bytes` holds at
    // least the count and the records, or the whole file when it is shorter. Fails with the fault in
    // `error` when the count is negative or above kMaxArchiveEntries, the records run past the end of
    // the file, a name does not end inside its field, or an entry's data lies outside the file. Data
    // offsets are not checked further: entries may overlap or leave holes.
    static bool ParseDirectory(std::span<const uint8_t> bytes, int64_t fileSize,
                               std::vector<DirectoryRecord>& records, std::string& error);

    static DirectoryRecord DecodeRecord(const uint8_t* bytes);               // 92 bytes
    static void EncodeRecord(const DirectoryRecord& record, uint8_t* bytes); // 92 bytes

    // Opens the file and reads its directory; false with the fault in `error`.
    bool open(const std::string& path, std::string& error);

    int fd() const { return m_fd; }
    int64_t fileSize() const { return m_fileSize; }
    const std::vector<DirectoryRecord>& records() const { return m_records; }

    // Hands the open descriptor to the caller, who closes it.
    int takeFd();

private:
    int m_fd = -1;
    int64_t m_fileSize = 0;
    std::vector<DirectoryRecord> m_records;
};

} // namespace qm
