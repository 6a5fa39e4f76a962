// Writes the seed corpora of the TiffImage and MultStream fuzz targets: small, valid files of every
// layout the decoders take, and a few damaged ones; and, beside the corpora, the regression inputs of
// faults found in those decoders that are easier to read as a description than as bytes. Run it from
// the repository's root after a change to the formats:  build/tests/fuzz/MakeImageSeeds tests/fuzz/corpus
#include "media/FrameCodes.h"
#include "media/MultWriter.h"
#include "support/MediaFixtures.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <tiffio.h>

using namespace qm;
using namespace qm::test;

namespace {

// Deterministic filler bytes: i * 37 + i / 5 kept to its low byte, so i = 1 gives 37, i = 5 gives
// 186 and i = 7 gives 260, kept as 4.
std::vector<uint8_t> ramp(size_t count) {
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t(i * 37 + i / 5);
    return out;
}

// Every seed is 16 x 16 in a single strip of all 16 rows. The one tile argument sets both tile
// sides. Alpha is set only for four RGB samples, so the four-sample CMYK seed has none.
TiffFixture tiff(uint16_t samples, uint16_t bits, uint16_t photometric, uint16_t compression,
                 uint32_t tile = 0) {
    TiffFixture s;
    s.width = 16;
    s.height = 16;
    s.samplesPerPixel = samples;
    s.bitsPerSample = bits;
    s.photometric = photometric;
    s.compression = compression;
    s.rowsPerStrip = 16;
    s.tileWidth = s.tileHeight = tile;
    s.alpha = samples == 4 && photometric == PHOTOMETRIC_RGB;
    return s;
}

void writeTiffSeeds(const std::filesystem::path& folder) {
    struct Seed {
        const char* name;
        TiffFixture fixture;
    };
    // A TIFF colour map holds three channels of 2^bits entries each: 3 x 16 = 48 for 4 bits. The
    // largest value, 47 x 1361 = 63967, fits in 16 bits.
    TiffFixture palette = tiff(1, 4, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS);
    for (int i = 0; i < 48; ++i)
        palette.colourMap.push_back(uint16_t(i * 1361));
    TiffFixture jpeg = tiff(3, 8, PHOTOMETRIC_RGB, COMPRESSION_JPEG);
    jpeg.jpegYCbCr = true;
    TiffFixture planes = tiff(3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE);
    planes.planar = PLANARCONFIG_SEPARATE;
    const Seed seeds[] = {
        {"rgb-strips.tif", tiff(3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE)},
        {"rgb-lzw.tif", tiff(3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW)},
        {"rgba-deflate-tiles.tif", tiff(4, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 16)},
        {"grey-mask.tif", tiff(1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE)},
        {"grey-16bit.tif", tiff(1, 16, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW)},
        {"bilevel.tif", tiff(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4)},
        {"palette-4bit.tif", palette},
        {"jpeg-ycbcr.tif", jpeg},
        {"separate-planes.tif", planes},
        {"cmyk.tif", tiff(4, 8, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE)},
    };
    // Row bytes are rounded up to whole bytes, then multiplied by the height: 8-bit RGB gives (384
    // + 7) / 8 = 48 bytes x 16 = 768, and the 1-bit bilevel seed (16 + 7) / 8 = 2 x 16 = 32.
    for (const Seed& seed : seeds) {
        const size_t bytes =
            (size_t(seed.fixture.width) * seed.fixture.samplesPerPixel * seed.fixture.bitsPerSample + 7) / 8 *
            seed.fixture.height;
        WriteFileBytes(folder / seed.name, MakeTiff(seed.fixture, ramp(bytes)));
    }
    // seeds[1] is the LZW RGB seed, written again and cut to half its length.
    std::vector<uint8_t> cut = MakeTiff(seeds[1].fixture, ramp(16 * 16 * 3));
    cut.resize(cut.size() / 2);
    WriteFileBytes(folder / "rgb-lzw-cut.tif", cut);
}

void writeMultSeeds(const std::filesystem::path& folder) {
    ColourTable colours;
    // Entries 0 to 15 are i x 0x111111 under a top byte of 0xFF, so 1 gives 0xFF111111 and 15
    // gives 0xFFFFFFFF. Entry 16 is the one whose top byte is not 0xFF.
    for (uint16_t i = 0; i < 16; ++i)
        colours.setColour(i, 0xFF000000u | uint32_t(i) * 0x111111u);
    colours.setColour(16, 0x80FF0000u);
    std::vector<uint16_t> pixels(12 * 5);
    // Indexes divisible by 7 are transparent; the others use i / 9, so colours 0 to 6 for the 60
    // pixels.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 7 == 0 ? ColourTable::kTransparentIndex : uint16_t(i / 9);

    auto picture = [&](const char* name, const char* number) {
        MultRecordSource r;
        r.name = name;
        r.number = number;
        r.width = 12;
        r.height = 5;
        r.codes = EncodePixelCodes(pixels, 12, 5);
        r.placement = {3.5f, -1.0f};
        return r;
    };
    auto alias = [](int32_t chunk, int32_t record) {
        MultRecordSource r;
        r.name = "alias";
        r.isAlias = true;
        r.aliasChunk = chunk;
        r.aliasRecord = record;
        return r;
    };
    // A record with a name and number but no size or codes.
    MultRecordSource empty;
    empty.name = "pause";
    empty.number = "250";

    MultWriteResult sound =
        WriteMult(colours, {{picture("body", "1"), alias(3, 0)}, {empty}, {picture("head", "2")}});
    WriteFileBytes(folder / "three-frames.mult", sound.bytes);
    WriteFileBytes(folder / "alias-loop.mult", WriteMult(colours, {{alias(1, 1), alias(1, 0)}}).bytes);

    // Each damaged copy rewrites one 32-bit value of the valid file and leaves every other byte as
    // the writer laid it out.
    std::vector<uint8_t> shortRecord = sound.bytes;
    PutInt32(shortRecord, sound.recordOffsets[0][0] + 52, 60);
    WriteFileBytes(folder / "short-record.mult", shortRecord);

    std::vector<uint8_t> longChunk = sound.bytes;
    PutInt32(longChunk, sound.chunkOffsets[2], 1 << 24);
    WriteFileBytes(folder / "chunk-past-end.mult", longChunk);

    // Keeps picture()'s 12 x 5 size and placement, but replaces the encoded codes with two built
    // by hand and leaves the number empty.
    MultRecordSource crossing = picture("crossing", "");
    crossing.codes = {MakePixelCode(1, 16), MakePixelCode(2, 16)};
    WriteFileBytes(folder / "run-crossing-row.mult", WriteMult(colours, {{crossing}}).bytes);
}

} // namespace

int main(int argc, char** argv) {
    // Exit status 2 when not given exactly one folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeImageSeeds CORPUS_FOLDER (tests/fuzz/corpus)\n");
        return 2;
    }
    std::filesystem::path corpus = argv[1];
    // A trailing slash leaves an empty file name; dropping it makes parent_path below name the
    // folder above the corpus. For example, "tests/fuzz/corpus/" puts the regressions in
    // "tests/fuzz/regressions".
    if (!corpus.has_filename())
        corpus = corpus.parent_path(); // "tests/fuzz/corpus/"
    std::filesystem::create_directories(corpus / "TiffImage");
    std::filesystem::create_directories(corpus / "MultStream");
    writeTiffSeeds(corpus / "TiffImage");
    writeMultSeeds(corpus / "MultStream");

    // 3 KB that claim 16384 x 16384 grey pixels: once took 1.7 GB and 10 s before failing.
    const std::filesystem::path regressions = corpus.parent_path() / "regressions";
    std::filesystem::create_directories(regressions / "TiffImage");
    WriteFileBytes(regressions / "TiffImage" / "shared-strips-16384.tif", MakeSharedStripTiff(16384, 16384));
    return 0;
}
