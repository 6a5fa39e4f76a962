/*
 * Decodes a TIFF picture held in an archive entry into rows of 8-bit samples. DecodeTiff opens the
 * entry through libtiff using client procedures that read via a per-decode EntryStream, reads the
 * layout tags, and refuses oversized pictures from those tags alone. It then picks a path. Layouts
 * that readableRowByRow accepts are read by readStoredRows, either straight into the output or
 * into a stored buffer that widenRows converts. All other layouts go through readThroughRgba.
 * Memory needs are computed and checked against kMaxTiffBytes before each large allocation, and
 * every failure returns a result with no image and an error text.
 */
#include "media/TiffDecoder.h"

#include "media/TryAllocate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <tiffio.h>

namespace qm {
namespace {

// libtiff reads the entry through these procedures. The read position lives in the client handle,
// so every decode has its own and no state is shared between decodes.
struct EntryStream {
    const ArchiveEntry* entry;
    int64_t position;
};

// Reads at the stream's own position and moves it forward only by what was read; a count of zero
// or less leaves the position where it was and is handed back to libtiff as is.
tmsize_t readEntry(thandle_t handle, void* buffer, tmsize_t size) {
    auto* stream = static_cast<EntryStream*>(handle);
    int64_t got = stream->entry->read(stream->position, buffer, int64_t(size));
    if (got > 0)
        stream->position += got;
    return tmsize_t(got);
}

// The stream is read-only, so any write libtiff attempts reports failure.
tmsize_t refuseWrite(thandle_t, void*, tmsize_t) {
    return -1;
}

// Positions are relative to the entry: 0 is its first byte and SEEK_END counts from its last one.
toff_t seekEntry(thandle_t handle, toff_t offset, int whence) {
    auto* stream = static_cast<EntryStream*>(handle);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = stream->position;
    else if (whence == SEEK_END)
        base = stream->entry->size();
    else if (whence != SEEK_SET)
        return toff_t(-1);
    // Example: SEEK_CUR at position 100 with offset -200 gives -100 and is refused, leaving the
    // position unchanged; a sum that overflows int64 is refused the same way.
    int64_t target = 0;
    if (__builtin_add_overflow(base, static_cast<int64_t>(offset), &target) || target < 0)
        return toff_t(-1);
    stream->position = target;
    return toff_t(target);
}

// The archive stays open for the whole run: there is nothing to close.
int closeNothing(thandle_t) {
    return 1;
}

toff_t entrySize(thandle_t handle) {
    return toff_t(static_cast<EntryStream*>(handle)->entry->size());
}

// Returning 0 tells libtiff the entry cannot be mapped, so all data comes through readEntry.
int refuseMap(thandle_t, void**, toff_t*) {
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t) {}

// Closes the TIFF when the handle leaves scope, so every early return in DecodeTiff releases
// libtiff's state.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// A picture keeps at most its first four samples a pixel: colour and alpha, or grey, alpha and two
// more. Nothing reads further, and a file of a few hundred bytes that claims thousands of samples a
// pixel would otherwise have every one of them widened into memory.
constexpr int32_t kKeptSamples = 4;

// The tags the decoder acts on. The initial values only matter when a tag is neither read nor
// defaulted by libtiff; photometric is set explicitly by DecodeTiff when absent.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
};

TiffDecodeResult failure(std::string text) {
    return TiffDecodeResult{std::nullopt, std::move(text)};
}

// Rounds up to whole MiB: one byte over 300 MiB reports 301.
std::string tooMuchMemory(uint64_t bytes) {
    return "decoding the picture would take " + std::to_string((bytes + (1 << 20) - 1) >> 20) +
           " MiB, more than the " + std::to_string(kMaxTiffBytes >> 20) + " MiB a picture may take";
}

// True for layouts the local row readers handle: unsigned or void integer samples of 1, 2, 4, 8 or
// 16 bits; contiguous samples unless there is only one; and grey, RGB with at least three samples,
// or palette with exactly one. Everything else goes to libtiff's RGBA reader.
bool readableRowByRow(const Layout& layout) {
    if (layout.sampleFormat != SAMPLEFORMAT_UINT && layout.sampleFormat != SAMPLEFORMAT_VOID)
        return false;
    if (layout.planar != PLANARCONFIG_CONTIG && layout.samplesPerPixel != 1)
        return false;
    switch (layout.bitsPerSample) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
        break;
    default:
        return false;
    }
    switch (layout.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        return true;
    case PHOTOMETRIC_RGB:
        return layout.samplesPerPixel >= 3;
    case PHOTOMETRIC_PALETTE:
        return layout.samplesPerPixel == 1;
    default:
        return false;
    }
}

// Reads every row of the picture in its stored layout into `rows` (rowBytes apart): scanline by
// scanline from strips, tile by tile from tiles.
bool readStoredRows(TIFF* tiff, const Layout& layout, uint8_t* rows, uint64_t rowBytes, std::string& error) {
    // For strips, each scanline is read straight into its row, so libtiff's scanline size must
    // equal rowBytes, or a read would land short of or past the row.
    if (!TIFFIsTiled(tiff)) {
        if (uint64_t(TIFFScanlineSize64(tiff)) != rowBytes) {
            error = "the row size does not match the picture's layout";
            return false;
        }
        for (uint32_t row = 0; row < layout.height; ++row) {
            if (TIFFReadScanline(tiff, rows + row * rowBytes, row, 0) < 0) {
                error = "cannot read row " + std::to_string(row);
                return false;
            }
        }
        return true;
    }

    uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const uint64_t bitsPerPixel = uint64_t(layout.samplesPerPixel) * layout.bitsPerSample;
    const uint64_t tileRowBytes = (uint64_t(tileWidth) * bitsPerPixel + 7) / 8;
    const uint64_t tileBytes = uint64_t(TIFFTileSize64(tiff));
    // These checks keep each copy inside both buffers. Tile columns must start on whole bytes.
    // libtiff's tile row size must equal the computed one. The tile buffer must hold tileHeight
    // such rows. One tile must also fit the memory budget.
    if (tileWidth == 0 || tileHeight == 0 || (tileWidth * bitsPerPixel) % 8 != 0 ||
        uint64_t(TIFFTileRowSize64(tiff)) != tileRowBytes || tileBytes < tileRowBytes * tileHeight ||
        tileBytes > uint64_t(kMaxTiffBytes)) {
        error = "the tile size does not match the picture's layout";
        return false;
    }
    std::unique_ptr<uint8_t[]> tile = TryAllocateArray<uint8_t>(tileBytes);
    if (!tile) {
        error = "not enough memory for a tile";
        return false;
    }
    for (uint32_t y = 0; y < layout.height; y += tileHeight) {
        for (uint32_t x = 0; x < layout.width; x += tileWidth) {
            if (TIFFReadTile(tiff, tile.get(), x, y, 0, 0) < 0) {
                error = "cannot read the tile at " + std::to_string(x) + "," + std::to_string(y);
                return false;
            }
            // Edge tiles are clipped. Example: width 100, tiles 64 wide, 3 samples of 8 bits: the
            // tile at x=64 copies 36 columns, (36*24+7)/8 = 108 bytes, placed 64*24/8 = 192 bytes
            // into each row.
            const uint64_t columns = std::min<uint64_t>(tileWidth, layout.width - x);
            const uint64_t copyBytes = (columns * bitsPerPixel + 7) / 8;
            const uint64_t skipBytes = uint64_t(x) * bitsPerPixel / 8;
            const uint32_t tileRows = std::min(tileHeight, layout.height - y);
            for (uint32_t r = 0; r < tileRows; ++r)
                std::memcpy(rows + (y + r) * rowBytes + skipBytes, tile.get() + r * tileRowBytes, copyBytes);
        }
    }
    return true;
}

// Stored rows of 1, 2, 4 or 16-bit samples, or of palette indices, to 8-bit samples; a pixel keeps
// its first `outSamples` samples (all of them, unless it has more than a picture keeps).
bool widenRows(TIFF* tiff, const Layout& layout, const uint8_t* stored, uint64_t storedRowBytes, uint8_t* out,
               int32_t outSamples, PaletteSamples paletteSamples, std::string& error) {
    // Palette colours look each stored value up in the three colour map channels; with indices,
    // the stored value itself is written and the map is never read.
    const uint16_t* palette[3] = {nullptr, nullptr, nullptr};
    bool eightBitPalette = false;
    const bool indices =
        layout.photometric == PHOTOMETRIC_PALETTE && paletteSamples == PaletteSamples::Indices;
    const bool isPalette = layout.photometric == PHOTOMETRIC_PALETTE && !indices;
    if (isPalette) {
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &palette[0], &palette[1], &palette[2])) {
            error = "the palette picture has no colour map";
            return false;
        }
        // Some writers store 8-bit values in the 16-bit colour map; libtiff's own RGBA reader
        // recognises them the same way: no entry above 255.
        eightBitPalette = true;
        // The map holds 2^bitsPerSample entries per channel, e.g. 256 at 8 bits, which is one more
        // than the largest value a sample can hold, so every lookup below stays in range.
        const size_t entries = size_t(1) << layout.bitsPerSample;
        for (int c = 0; c < 3 && eightBitPalette; ++c)
            for (size_t i = 0; i < entries; ++i)
                if (palette[c][i] > 255) {
                    eightBitPalette = false;
                    break;
                }
    }

    const uint32_t bits = layout.bitsPerSample;
    // Only the first `kept` samples of a pixel are decoded; skippedBits jumps over the rest.
    // Example: 6 samples of 8 bits with 4 kept skips 16 bits after each pixel.
    const uint32_t kept = std::min<uint32_t>(layout.samplesPerPixel, uint32_t(outSamples));
    const uint64_t skippedBits = uint64_t(layout.samplesPerPixel - kept) * bits;
    // The largest stored value (1 at 1 bit, 15 at 4 bits) masks sub-byte samples and scales grey
    // to 0..255.
    const uint32_t maximum = (1u << bits) - 1;
    for (uint32_t row = 0; row < layout.height; ++row) {
        const uint8_t* in = stored + row * storedRowBytes;
        // Output rows are width x outSamples bytes with no padding, while stored rows start every
        // storedRowBytes; `bit` restarts at 0 for each row because stored rows begin on a byte
        // boundary.
        uint8_t* o = out + uint64_t(row) * layout.width * uint32_t(outSamples);
        uint64_t bit = 0;
        for (uint32_t x = 0; x < layout.width; ++x, bit += skippedBits) {
            for (uint32_t s = 0; s < kept; ++s, bit += bits) {
                uint32_t value;
                if (bits == 16) {
                    uint16_t wide;
                    // memcpy reads the two bytes without assuming the address is aligned for
                    // uint16_t.
                    std::memcpy(&wide, in + bit / 8, 2);
                    value = wide;
                } else if (bits == 8) {
                    value = in[bit / 8];
                } else {
                    // Sub-byte samples are taken from the high bits down: at 2 bits and bit offset
                    // 2, the byte is shifted right by 4 and masked with 3.
                    value = (uint32_t(in[bit / 8]) >> (8 - bits - bit % 8)) & maximum;
                }
                if (indices) {
                    *o++ = uint8_t(std::min<uint32_t>(value, 255));
                    continue;
                }
                if (isPalette) {
                    for (int c = 0; c < 3; ++c)
                        *o++ = uint8_t(eightBitPalette ? palette[c][value] : palette[c][value] >> 8);
                    continue;
                }
                // Grey keeps its stored polarity at every depth, as 8-bit grey does: a walk mask's
                // values mean what the file stores, whatever its photometric tag says.
                *o++ = uint8_t(bits == 16 ? value >> 8 : bits == 8 ? value : value * 255 / maximum);
            }
        }
    }
    return true;
}

// A grey picture's first extra sample (its second sample) is alpha when the file says so.
SampleColours greyColours(TIFF* tiff, const Layout& layout) {
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    if (layout.samplesPerPixel < 2 ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) || extraCount == 0 ||
        !extraTypes)
        return SampleColours::Grey;
    const bool alpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
    return alpha ? SampleColours::GreyAlpha : SampleColours::Grey;
}

// Layouts that need libtiff's colour handling: the picture as RGB, or RGBA with an extra sample.
TiffDecodeResult readThroughRgba(TIFF* tiff, const Layout& layout) {
    // TIFFRGBAImageOK writes its reason into a buffer of this size when it refuses a layout.
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tiff, message))
        return failure(std::string("unsupported picture layout: ") + message);
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    // An extra sample of any kind makes the output RGBA; without one, the raster's alpha byte is
    // dropped.
    const int32_t outSamples = extraCount > 0 ? 4 : 3;
    const uint64_t pixels = uint64_t(layout.width) * layout.height;
    // Both buffers are held at once, so the budget counts 4 raster bytes plus outSamples output
    // bytes per pixel, e.g. 7 for RGB.
    if (pixels * uint64_t(4 + outSamples) > uint64_t(kMaxTiffBytes))
        return failure(tooMuchMemory(pixels * uint64_t(4 + outSamples)));
    std::unique_ptr<uint32_t[]> raster = TryAllocateArray<uint32_t>(pixels);
    std::unique_ptr<uint8_t[]> samples = TryAllocateArray<uint8_t>(pixels * uint64_t(outSamples));
    if (!raster || !samples)
        return failure("not enough memory for the picture");
    // Top-left orientation makes the raster's first row the picture's top row, as DecodedTiff
    // requires; the final 1 makes any read error fail the whole picture.
    if (!TIFFReadRGBAImageOriented(tiff, layout.width, layout.height, raster.get(), ORIENTATION_TOPLEFT, 1))
        return failure("cannot read the picture");

    DecodedTiff image;
    image.width = int32_t(layout.width);
    image.height = int32_t(layout.height);
    image.samplesPerPixel = outSamples;
    image.samples = std::move(samples);
    uint8_t* o = image.samples.get();
    for (uint64_t i = 0; i < pixels; ++i) {
        // Each raster pixel is packed; the TIFFGet macros unpack its four 8-bit channels.
        const uint32_t abgr = raster[i];
        *o++ = uint8_t(TIFFGetR(abgr));
        *o++ = uint8_t(TIFFGetG(abgr));
        *o++ = uint8_t(TIFFGetB(abgr));
        if (outSamples == 4)
            *o++ = uint8_t(TIFFGetA(abgr));
    }
    return TiffDecodeResult{std::move(image), {}};
}

} // namespace

TiffDecodeResult DecodeTiff(const ArchiveEntry& entry, PaletteSamples paletteSamples) {
    // libtiff keeps a pointer to this stream, which is declared before the TIFF handle so that it
    // is destroyed after the handle is closed.
    EntryStream stream{&entry, 0};
    // libtiff's own buffers (strips, tag arrays) are held to the same bound as ours.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return failure("not enough memory to open the picture");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxTiffBytes));
    TiffHandle tiff(TIFFClientOpenExt("image", "r", &stream, readEntry, refuseWrite, seekEntry, closeNothing,
                                      entrySize, refuseMap, unmapNothing, options));
    // The options are freed once the open returns, on success and failure alike, before either can
    // return early.
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return failure("not a readable TIFF file");

    Layout layout;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &layout.width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &layout.height))
        return failure("the picture has no size");
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &layout.planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &layout.sampleFormat);
    // Photometric has no TIFF default, so three or more samples are taken as RGB and fewer as
    // grey.
    if (!TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &layout.photometric))
        layout.photometric = layout.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (layout.width == 0 || layout.height == 0 || layout.samplesPerPixel == 0)
        return failure("the picture is empty");
    // Checked from the tags alone, before any allocation; the product is computed in 64 bits so
    // that 16384 x 16384 cannot overflow.
    if (layout.width > kMaxTiffSide || layout.height > kMaxTiffSide ||
        uint64_t(layout.width) * layout.height > kMaxTiffPixels)
        return failure("the picture is " + std::to_string(layout.width) + " x " +
                       std::to_string(layout.height) + " pixels, larger than a picture may be (" +
                       std::to_string(kMaxTiffPixels) + " pixels, " + std::to_string(kMaxTiffSide) +
                       " on a side)");

    // JPEG-coded YCbCr: libjpeg converts to RGB while decoding.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_JPEG && layout.photometric == PHOTOMETRIC_YCBCR) {
        // libtiff's JPEG codec then hands back RGB, so the layout can be treated as RGB from here
        // on.
        TIFFSetField(tiff.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        layout.photometric = PHOTOMETRIC_RGB;
    }

    if (!readableRowByRow(layout))
        return readThroughRgba(tiff.get(), layout);

    const bool isPalette = layout.photometric == PHOTOMETRIC_PALETTE;
    const bool indices = isPalette && paletteSamples == PaletteSamples::Indices;
    // Palette colours give 3 samples; otherwise the stored count capped at four, so 6 samples keep
    // 4, and indices keep 1.
    const int32_t outSamples =
        isPalette && !indices ? 3 : std::min<int32_t>(layout.samplesPerPixel, kKeptSamples);
    const uint64_t outBytes = uint64_t(layout.width) * layout.height * uint64_t(outSamples);
    // Stored rows are padded to whole bytes: 10 pixels of 1-bit grey take (10+7)/8 = 2 bytes.
    const uint64_t storedRowBytes =
        (uint64_t(layout.width) * layout.samplesPerPixel * layout.bitsPerSample + 7) / 8;
    // Rows that are widened to 8-bit samples, or lose samples, are read whole first, beside the
    // samples.
    const bool widened =
        layout.bitsPerSample != 8 || (isPalette && !indices) || layout.samplesPerPixel > kKeptSamples;
    // Example: 1000 x 1000 RGB at 16 bits plans 3,000,000 output bytes plus 6,000,000 stored
    // bytes, 9,000,000 in all.
    const uint64_t planned = outBytes + (widened ? storedRowBytes * layout.height : 0);
    if (planned > uint64_t(kMaxTiffBytes))
        return failure(tooMuchMemory(planned));

    DecodedTiff image;
    image.width = int32_t(layout.width);
    image.height = int32_t(layout.height);
    image.samplesPerPixel = outSamples;
    // Grey layouts ask the extra-sample tag whether sample 1 is alpha; palette indices read as
    // grey; RGB and palette colours keep the default Rgb.
    if (layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE)
        image.colours = greyColours(tiff.get(), layout);
    else if (indices)
        image.colours = SampleColours::Grey;
    image.samples = TryAllocateArray<uint8_t>(outBytes);
    if (!image.samples)
        return failure("not enough memory for the picture");
    std::string error;
    // An unwidened layout has 8-bit samples, at most four a pixel and no palette colours, so its
    // stored rows are exactly the output rows and are read straight into the samples.
    if (!widened) {
        if (!readStoredRows(tiff.get(), layout, image.samples.get(), storedRowBytes, error))
            return failure(error);
    } else {
        std::unique_ptr<uint8_t[]> stored = TryAllocateArray<uint8_t>(storedRowBytes * layout.height);
        if (!stored)
            return failure("not enough memory for the picture");
        if (!readStoredRows(tiff.get(), layout, stored.get(), storedRowBytes, error) ||
            !widenRows(tiff.get(), layout, stored.get(), storedRowBytes, image.samples.get(), outSamples,
                       paletteSamples, error))
            return failure(error);
    }
    return TiffDecodeResult{std::move(image), {}};
}

} // namespace qm
