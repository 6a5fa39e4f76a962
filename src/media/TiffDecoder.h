#pragma once

#include "media/ArchiveEntry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qm {

// What the samples of a pixel are: red, green, blue and alpha from sample 0 on; or grey in sample 0
// and extra samples after it, the first of them alpha (GreyAlpha) or not a colour at all (Grey).
enum class SampleColours { Rgb, Grey, GreyAlpha };

// A still picture decoded to 8-bit samples: rows top first, each row width x samplesPerPixel bytes
// with no padding.
struct DecodedTiff {
    int32_t width = 0;
    int32_t height = 0;
    int32_t samplesPerPixel = 0; // also the bytes per pixel
    SampleColours colours = SampleColours::Rgb;
    std::unique_ptr<uint8_t[]> samples;
};

struct TiffDecodeResult {
    std::optional<DecodedTiff> image;
    std::string error; // why there is no image
};

// The largest picture the decoder accepts: at most kMaxTiffSide pixels on a side and kMaxTiffPixels
// in all (a background of 4096 x 4096, or 16384 x 1024: many screens of scrolling). A file that claims
// more is damage, not art, and is refused from its size tags alone, before anything is read or
// allocated: a few kilobytes of strips that all share the same compressed bytes would otherwise
// unpack into gigabytes.
inline constexpr uint32_t kMaxTiffSide = 16384;
inline constexpr uint64_t kMaxTiffPixels = uint64_t(1) << 24;
// The most memory one decode may hold (decoded samples, stored rows, tiles, libtiff's own buffers);
// pictures whose layout would need more are refused before decoding.
inline constexpr int64_t kMaxTiffBytes = int64_t(256) << 20;

// What a palette picture decodes to: the colours of its colour map (RGB), or its indices as stored,
// one byte a pixel (indices above 255 read as 255), for pictures whose values are data, not colours.
enum class PaletteSamples { Colours, Indices };

// Decodes the first picture of the TIFF file that `entry` holds, reading nothing outside the entry.
// Any compression libtiff decodes, in strips or tiles. Pictures of 8-bit samples in grey (with or
// without extra samples), RGB or RGBA (contiguous samples) come back exactly as stored. Every other
// layout is converted to 8-bit samples: 16-bit samples keep their high byte, grey of 1, 2 or 4 bits is
// scaled to 0..255 (the stored value scaled, never inverted: "white is zero" grey keeps its stored
// polarity at every depth, as 8-bit grey does), palettes become RGB (or their indices), JPEG-coded
// YCbCr is read as RGB, and the rest (other colour spaces, separate planes) goes through libtiff's
// RGBA reader and comes back as RGB, or RGBA when the file has an extra sample.
TiffDecodeResult DecodeTiff(const ArchiveEntry& entry,
                            PaletteSamples paletteSamples = PaletteSamples::Colours);

} // namespace qm
