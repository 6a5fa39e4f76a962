#pragma once

#include "media/ArchiveEntry.h"

#include <cstdint>
#include <memory>

#include <SDL.h>

namespace qm {

// Whether decoded TIFF pictures become display surfaces (on, the default) or keep their raw 8-bit
// scanlines (off). The walk mask switches it off while it loads a mask and its small copy, whose
// bytes it reads directly. Main thread only.
extern bool SurfaceMode;
void SetSurfaceMode(bool on);

enum class ImageKind : int32_t {
    Surface = 1, // a 16-bit surface in the screen's layout
    Raw = -1,    // the decoded scanlines
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The cached object of a TIF resource.
struct ImageResource {
    ImageKind kind = ImageKind::Raw;
    int32_t width = 0;  // pixels
    int32_t height = 0; // pixels
    // Kind Surface: the picture converted to the screen's layout, ready to be copied to the screen.
    SurfacePtr surface;
    // Kind Raw: the 8-bit samples, rows top first, width x bytesPerPixel bytes a row, no padding.
    // Grey masks have one byte a pixel, and so do palette masks (their indices, not their colours);
    // see DecodeTiff for the layouts that are converted first.
    std::unique_ptr<uint8_t[]> raw;
    int32_t bytesPerPixel = 0;
};

// The loader of TIF resources: decodes the TIFF held in `entry` following SurfaceMode, and returns a
// new object (freed with ReleaseImageResource) or null when the file cannot be decoded or a surface
// cannot be made. On a surface that cannot be locked the picture stays unconverted.
// With SurfaceMode on, the picture is converted to ScreenLayoutCode with DitherToScreenLayout; grey
// pictures count as RGB with equal channels (grey with an extra sample as RGBA). For a layout code
// other than 15 or 16 the surface has that depth and keeps its pixels as created.
ImageResource* LoadImageResource(const ArchiveEntry& entry);

// The release routine that goes with LoadImageResource.
void ReleaseImageResource(void* object);

// Decodes the TIFF held in `entry` into the caller's existing 16-bit `surface` (a background whose
// pixels were lost), converting to ScreenLayoutCode whatever SurfaceMode says. Nothing is cached.
// Returns false, leaving the surface untouched, when the file cannot be decoded or its size is not
// the surface's.
bool DecodeImageInto(const ArchiveEntry& entry, SDL_Surface* surface);

} // namespace qm
