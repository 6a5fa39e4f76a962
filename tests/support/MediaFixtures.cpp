/*
 * Builds test inputs on disk and in memory: a self-removing temporary folder, whole-file byte
 * reads and writes, an unnamed file that wraps an entry in filler, TIFF files written through
 * libtiff from a TiffFixture, and a hand-assembled deflate TIFF whose strips all share one
 * compressed block. It also fills animation record descriptions and writes them with WriteMult.
 * The EXPECT_* checks report a failure without stopping, so each helper carries on after a failed
 * write and returns whatever it produced.
 */
#include "support/MediaFixtures.h"

#include "media/FrameCodes.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

namespace qm::test {

// create_directory returns false when the name already exists, so the loop draws another random
// name until it gets a folder of its own; other file-system errors throw out of the constructor.
TempDir::TempDir() {
    std::random_device random;
    for (;;) {
        m_path = std::filesystem::temp_directory_path() / ("qm-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(m_path))
            break;
    }
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    // A file that cannot be opened yields an empty vector, because the iterator range over a
    // failed stream is empty.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

EntryFile::EntryFile(const std::vector<uint8_t>& bytes, int64_t before, int64_t after)
    : m_before(before), m_size(int64_t(bytes.size())) {
    // mkstemp opens a unique file; unlinking it at once leaves it reachable only through m_fd, so
    // it disappears when the destructor closes the descriptor.
    char path[] = "/tmp/qm-entry-XXXXXX";
    m_fd = mkstemp(path);
    unlink(path);
    // The entry lies between two differently valued fillers: with before 1000, a 3-byte entry and
    // after 1000, the file is 2003 bytes and the entry occupies offsets 1000 to 1002.
    std::vector<uint8_t> whole(size_t(before), 0xA5);
    whole.insert(whole.end(), bytes.begin(), bytes.end());
    whole.insert(whole.end(), size_t(after), 0x5A);
    EXPECT_EQ(pwrite(m_fd, whole.data(), whole.size(), 0), ssize_t(whole.size()));
}

EntryFile::~EntryFile() {
    close(m_fd);
}

void EntryFile::patch(int64_t position, const void* bytes, size_t length) {
    // Positions count from the start of the entry, so position 4 with the default before writes at
    // file offset 1004; m_size does not bound the write.
    EXPECT_EQ(pwrite(m_fd, bytes, length, off_t(m_before + position)), ssize_t(length));
}

std::vector<uint8_t> MakeTiff(const TiffFixture& fixture, const std::vector<uint8_t>& samples) {
    TempDir dir;
    const std::string path = (dir / "picture.tif").string();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tiff, nullptr);
    // If libtiff cannot create the file, the test is already marked failed and the caller gets no
    // bytes.
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, fixture.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, fixture.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, fixture.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, fixture.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, fixture.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, fixture.compression);
    // With jpegYCbCr the stored photometric is YCbCr while JPEGCOLORMODE_RGB, set below, lets
    // libtiff take RGB samples and convert them itself.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 fixture.jpegYCbCr ? uint16_t(PHOTOMETRIC_YCBCR) : fixture.photometric);
    // An explicit extraSamples list takes precedence over the alpha flag.
    if (!fixture.extraSamples.empty()) {
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(fixture.extraSamples.size()),
                     fixture.extraSamples.data());
    } else if (fixture.alpha) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!fixture.colourMap.empty()) {
        // The map holds the red, green and blue arrays back to back; an 8-bit palette has 768
        // values, 256 per channel.
        const size_t entries = fixture.colourMap.size() / 3;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, fixture.colourMap.data(), fixture.colourMap.data() + entries,
                     fixture.colourMap.data() + 2 * entries);
    }
    // The JPEG pseudo-tags only exist once the compression is JPEG, which is why they are set
    // after TIFFTAG_COMPRESSION.
    if (fixture.compression == COMPRESSION_JPEG) {
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, fixture.jpegQuality);
        if (fixture.jpegYCbCr)
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }

    const uint16_t planes = fixture.planar == PLANARCONFIG_SEPARATE ? fixture.samplesPerPixel : 1;
    // Bits are rounded up to whole bytes: 5 pixels of one 1-bit sample give 1 byte, 8 RGB pixels
    // of 8 bits give 24.
    const size_t rowBytes = (size_t(fixture.width) * fixture.samplesPerPixel * fixture.bitsPerSample + 7) / 8;
    const size_t bytesPerSample = fixture.bitsPerSample / 8; // separate planes: 8 or 16 bits only
    // One plane's rows of the picture, packed.
    auto planeRow = [&](uint16_t plane, uint32_t row) {
        std::vector<uint8_t> out;
        const uint8_t* in = samples.data() + row * rowBytes;
        if (planes == 1)
            return std::vector<uint8_t>(in, in + rowBytes);
        for (uint32_t x = 0; x < fixture.width; ++x)
            for (size_t b = 0; b < bytesPerSample; ++b)
                out.push_back(in[(x * fixture.samplesPerPixel + plane) * bytesPerSample + b]);
        return out;
    };

    if (fixture.tileWidth == 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, fixture.rowsPerStrip);
        // All rows of one plane are written before the next plane starts.
        for (uint16_t plane = 0; plane < planes; ++plane)
            for (uint32_t row = 0; row < fixture.height; ++row) {
                std::vector<uint8_t> bytes = planeRow(plane, row);
                EXPECT_GE(TIFFWriteScanline(tiff, bytes.data(), row, plane), 0);
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, fixture.tileWidth);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, fixture.tileHeight);
        const size_t tileRowBytes =
            (size_t(fixture.tileWidth) * fixture.samplesPerPixel * fixture.bitsPerSample + 7) / 8;
        std::vector<uint8_t> tile(tileRowBytes * fixture.tileHeight);
        for (uint32_t y = 0; y < fixture.height; y += fixture.tileHeight)
            for (uint32_t x = 0; x < fixture.width; x += fixture.tileWidth) {
                // Clearing the tile each time keeps the previous tile's data out of the zero
                // padding at the right and bottom edges.
                std::fill(tile.begin(), tile.end(), 0);
                const size_t skip = size_t(x) * fixture.samplesPerPixel * fixture.bitsPerSample / 8;
                for (uint32_t r = 0; r < fixture.tileHeight && y + r < fixture.height; ++r) {
                    // The last tile column is clipped: width 20 in 16-wide tiles of 8-bit RGB
                    // gives rowBytes 60 and tileRowBytes 48, so the tile at x 16 skips 48 bytes,
                    // copies 12 and leaves the rest zero.
                    const size_t copy = std::min(tileRowBytes, rowBytes - skip);
                    std::memcpy(tile.data() + r * tileRowBytes, samples.data() + (y + r) * rowBytes + skip,
                                copy);
                }
                EXPECT_GE(TIFFWriteTile(tiff, tile.data(), x, y, 0, 0), 0);
            }
    }
    // Closing writes the directory and flushes the file before it is read back; the temporary
    // folder is removed on return, after the read.
    TIFFClose(tiff);
    return ReadFileBytes(path);
}

MultRecordSource Picture(std::string name, std::string number, int32_t width, int32_t height,
                         const std::vector<uint16_t>& colourIndices, float placeX, float placeY) {
    MultRecordSource record;
    record.name = std::move(name);
    record.number = std::move(number);
    record.width = width;
    record.height = height;
    // The pixel codes come from EncodePixelCodes at the given size; PictureCodes below takes its
    // codes as they are and leaves the placement at its default.
    record.codes = EncodePixelCodes(colourIndices, width, height);
    record.placement = {placeX, placeY};
    return record;
}

MultRecordSource PictureCodes(std::string name, std::string number, int32_t width, int32_t height,
                              std::vector<uint16_t> codes) {
    MultRecordSource record;
    record.name = std::move(name);
    record.number = std::move(number);
    record.width = width;
    record.height = height;
    record.codes = std::move(codes);
    return record;
}

MultRecordSource NoPicture(std::string name, std::string number, float placeX, float placeY) {
    MultRecordSource record;
    record.name = std::move(name);
    record.number = std::move(number);
    record.placement = {placeX, placeY};
    return record;
}

MultRecordSource Alias(std::string name, std::string number, int32_t chunk, int32_t record, float placeX,
                       float placeY) {
    MultRecordSource alias;
    alias.name = std::move(name);
    alias.number = std::move(number);
    alias.isAlias = true;
    alias.aliasChunk = chunk;
    alias.aliasRecord = record;
    alias.placement = {placeX, placeY};
    return alias;
}

MultWriteResult MakeMult(const ColourTable& colours, const std::vector<MultChunkSource>& chunks) {
    MultWriteResult result = WriteMult(colours, chunks);
    // Any non-empty error text fails the test, but the result is returned either way.
    EXPECT_EQ(result.error, "");
    return result;
}

ColourTable IndexColours() {
    ColourTable table;
    for (uint16_t i = 0; i < ColourTable::kStoredColours; ++i)
        table.setColour(i, 0xFF000000u | i);
    return table;
}

std::vector<uint8_t> MakeSharedStripTiff(uint32_t width, uint32_t height, uint16_t samplesPerPixel,
                                         uint16_t bitsPerSample) {
    const uint64_t rowBytes = (uint64_t(width) * samplesPerPixel * bitsPerSample + 7) / 8;
    // A strip holds as many rows as fit in 1 MiB, at least one: an 8-bit grey picture 4096 wide
    // gets 256 rows per strip, and 100000 rows then need 391 strips.
    const uint32_t rowsPerStrip = uint32_t(std::max<uint64_t>(1, (uint64_t(1) << 20) / rowBytes));
    const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    std::vector<uint8_t> zeros(size_t(rowsPerStrip * rowBytes), 0);
    uLongf packedSize = compressBound(uLong(zeros.size()));
    std::vector<uint8_t> packed(packedSize);
    // Only one strip of zeros is compressed, at level 9; every strip reuses those bytes.
    EXPECT_EQ(compress2(packed.data(), &packedSize, zeros.data(), uLong(zeros.size()), 9), Z_OK);
    packed.resize(packedSize);

    // The header, one directory of nine entries, the strip offsets and byte counts (held in the
    // entries themselves for a single strip), then the one strip of data that every offset names.
    const uint32_t arrayBytes = strips > 1 ? 4 * strips : 0;
    // The 8-byte header, the 2-byte entry count, nine 12-byte entries and the 4-byte
    // next-directory offset make 122. With 391 strips the counts then start at 1686 and the data
    // at 3250.
    const uint32_t offsetsAt = 8 + 2 + 9 * 12 + 4;
    const uint32_t countsAt = offsetsAt + arrayBytes;
    const uint32_t dataAt = countsAt + arrayBytes;
    const uint32_t packedBytes = uint32_t(packed.size());
    struct Tag {
        uint16_t tag;
        uint16_t type; // 3 short, 4 long
        uint32_t count;
        uint32_t value;
    };
    // TIFF requires the entries in ascending tag order, which this list follows.
    const Tag tags[] = {{TIFFTAG_IMAGEWIDTH, 4, 1, width},
                        {TIFFTAG_IMAGELENGTH, 4, 1, height},
                        {TIFFTAG_BITSPERSAMPLE, 3, 1, bitsPerSample},
                        {TIFFTAG_COMPRESSION, 3, 1, COMPRESSION_ADOBE_DEFLATE},
                        {TIFFTAG_PHOTOMETRIC, 3, 1, PHOTOMETRIC_MINISBLACK},
                        {TIFFTAG_STRIPOFFSETS, 4, strips, strips > 1 ? offsetsAt : dataAt},
                        {TIFFTAG_SAMPLESPERPIXEL, 3, 1, samplesPerPixel},
                        {TIFFTAG_ROWSPERSTRIP, 4, 1, rowsPerStrip},
                        {TIFFTAG_STRIPBYTECOUNTS, 4, strips, strips > 1 ? countsAt : packedBytes}};
    // "II" marks little-endian, 42 is the TIFF magic number, the first directory is at offset 8,
    // and it begins with the entry count 9 as two bytes.
    std::vector<uint8_t> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    for (const Tag& t : tags) {
        // Packing the tag into the low half writes it as the entry's first two bytes and the type
        // as the next two.
        put32(uint32_t(t.tag) | uint32_t(t.type) << 16);
        put32(t.count);
        put32(t.value); // a short sits in the first two bytes, little-endian
    }
    put32(0); // no next directory
    // Every offset names the same data and every count the same length, so each strip decodes to
    // the same zeros.
    for (uint32_t i = 0; strips > 1 && i < strips; ++i)
        put32(dataAt);
    for (uint32_t i = 0; strips > 1 && i < strips; ++i)
        put32(packedBytes);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    return bytes;
}

void PutInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    // Copies the value's four bytes in host byte order; `at` plus 4 must not exceed the vector's
    // size.
    std::memcpy(bytes.data() + at, &value, 4);
}

} // namespace qm::test
