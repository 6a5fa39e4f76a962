#pragma once

#include "media/ArchiveEntry.h"
#include "media/MultWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Bytes stored as one entry of an archive-like file: `before` bytes of filler, the entry, then
// `after` bytes of filler, so that a reader that strays outside its entry meets garbage. The entry
// can also be shortened, to stand for a damaged or cut file.
class EntryFile {
public:
    explicit EntryFile(const std::vector<uint8_t>& bytes, int64_t before = 1000, int64_t after = 1000);
    ~EntryFile();
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;

    ArchiveEntry entry() const { return ArchiveEntry(m_fd, m_before, m_size); }
    // The same entry cut to its first `size` bytes.
    ArchiveEntry cutEntry(int64_t size) const { return ArchiveEntry(m_fd, m_before, size); }
    // Overwrites bytes of the entry in place.
    void patch(int64_t position, const void* bytes, size_t length);
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    int64_t m_before;
    int64_t m_size;
};

// A TIFF file to write with libtiff. Samples are given 8 or 16 bits each as `bitsPerSample` says (for
// 1, 2 and 4 bits, packed rows as libtiff expects them), rows top first, in contiguous order; for
// separate planes the writer splits them.
struct TiffFixture {
    uint32_t width = 8;
    uint32_t height = 6;
    uint16_t samplesPerPixel = 3;
    uint16_t bitsPerSample = 8;
    uint16_t photometric = 2; // PHOTOMETRIC_RGB
    uint16_t compression = 1; // COMPRESSION_NONE
    uint16_t planar = 1;      // PLANARCONFIG_CONTIG
    uint32_t rowsPerStrip = 2;
    uint32_t tileWidth = 0; // 0: strips
    uint32_t tileHeight = 0;
    bool alpha = false;                 // the last sample is an unassociated alpha
    std::vector<uint16_t> extraSamples; // the kinds of the extra samples, when given (instead of alpha)
    std::vector<uint16_t> colourMap;    // palette: 3 x 2^bits entries, red then green then blue
    int jpegQuality = 90;
    bool jpegYCbCr = false; // JPEG from RGB samples, stored as YCbCr
};
// Writes the TIFF to a file and returns its bytes.
std::vector<uint8_t> MakeTiff(const TiffFixture& fixture, const std::vector<uint8_t>& samples);

// A grey TIFF (8-bit, one sample, unless told otherwise) of width x height pixels whose deflate strips
// (1 MiB of zeros each, or less) all point at the same few compressed bytes: a picture that claims far
// more than its file holds.
std::vector<uint8_t> MakeSharedStripTiff(uint32_t width, uint32_t height, uint16_t samplesPerPixel = 1,
                                         uint16_t bitsPerSample = 8);

// Readable descriptions of animation records for fixtures.
MultRecordSource Picture(std::string name, std::string number, int32_t width, int32_t height,
                         const std::vector<uint16_t>& colourIndices, float placeX = 0.0f,
                         float placeY = 0.0f);
MultRecordSource PictureCodes(std::string name, std::string number, int32_t width, int32_t height,
                              std::vector<uint16_t> codes);
MultRecordSource NoPicture(std::string name, std::string number, float placeX = 0.0f, float placeY = 0.0f);
MultRecordSource Alias(std::string name, std::string number, int32_t chunk, int32_t record,
                       float placeX = 0.0f, float placeY = 0.0f);

// Writes the file; a fixture that cannot be written fails the test that builds it.
MultWriteResult MakeMult(const ColourTable& colours, const std::vector<MultChunkSource>& chunks);

// A colour table whose colour i is 0xFF000000 | i (opaque), so that expectations read as indices.
ColourTable IndexColours();

void PutInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value);

} // namespace qm::test
