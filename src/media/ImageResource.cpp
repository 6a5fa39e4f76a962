#include "media/ImageResource.h"

#include "app/Runtime.h"
#include "media/Dither.h"
#include "media/TiffDecoder.h"
#include "media/TryAllocate.h"

#include <cstring>

namespace qm {

bool SurfaceMode = true;

void SetSurfaceMode(bool on) {
    SurfaceMode = on;
}

namespace {

// The dithering reads red, green and blue from every pixel, and alpha from its fourth byte when a
// pixel has more than three: grey pictures get three equal channels, and their alpha sample, if they
// have one, as the fourth. Other extra samples are no colour and are left out. False when there is
// no memory for them.
bool giveColourChannels(DecodedTiff& image) {
    if (image.colours == SampleColours::Rgb)
        return true;
    const int32_t inSamples = image.samplesPerPixel;
    const int32_t outSamples = image.colours == SampleColours::GreyAlpha ? 4 : 3;
    const size_t pixels = size_t(image.width) * size_t(image.height);
    std::unique_ptr<uint8_t[]> samples = TryAllocateArray<uint8_t>(pixels * size_t(outSamples));
    if (!samples)
        return false;
    const uint8_t* in = image.samples.get();
    uint8_t* out = samples.get();
    for (size_t i = 0; i < pixels; ++i, in += inSamples, out += outSamples) {
        out[0] = out[1] = out[2] = in[0];
        if (outSamples == 4)
            out[3] = in[1];
    }
    image.samples = std::move(samples);
    image.samplesPerPixel = outSamples;
    image.colours = SampleColours::Rgb;
    return true;
}

void convertInto(const DecodedTiff& image, SDL_Surface* surface) {
    if (SDL_LockSurface(surface) != 0)
        return;
    SampleRows rows{image.samples.get(), image.width, image.height, image.samplesPerPixel,
                    ptrdiff_t(image.width) * image.samplesPerPixel};
    DitherToScreenLayout(rows, ScreenLayoutCode, static_cast<uint8_t*>(surface->pixels), surface->pitch);
    SDL_UnlockSurface(surface);
}

SDL_Surface* createScreenSurface(int32_t width, int32_t height) {
    // Video memory no longer exists as a separate place for surfaces: with hardware acceleration
    // chosen or not, the surface lives in system memory.
    if (ScreenLayoutCode == 16)
        return SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
    if (ScreenLayoutCode == 15)
        return SDL_CreateRGBSurfaceWithFormat(0, width, height, 15, SDL_PIXELFORMAT_RGB555);
    return SDL_CreateRGBSurface(0, width, height, ScreenLayoutCode, 0, 0, 0, 0);
}

} // namespace

ImageResource* LoadImageResource(const ArchiveEntry& entry) {
    // Raw pictures are walk masks, whose values are depths: an indexed mask keeps its indices.
    TiffDecodeResult decoded =
        DecodeTiff(entry, SurfaceMode ? PaletteSamples::Colours : PaletteSamples::Indices);
    if (!decoded.image)
        return nullptr;
    DecodedTiff& image = *decoded.image;

    std::unique_ptr<ImageResource> resource(new (std::nothrow) ImageResource);
    if (!resource)
        return nullptr;
    resource->width = image.width;
    resource->height = image.height;
    if (!SurfaceMode) {
        resource->kind = ImageKind::Raw;
        resource->bytesPerPixel = image.samplesPerPixel;
        resource->raw = std::move(image.samples);
        return resource.release();
    }

    SurfacePtr surface(createScreenSurface(image.width, image.height));
    if (!surface)
        return nullptr;
    if (ScreenLayoutCode == 15 || ScreenLayoutCode == 16) {
        if (!giveColourChannels(image))
            return nullptr;
        convertInto(image, surface.get());
    }
    resource->kind = ImageKind::Surface;
    resource->bytesPerPixel = surface->format->BytesPerPixel;
    resource->surface = std::move(surface);
    return resource.release();
}

void ReleaseImageResource(void* object) {
    delete static_cast<ImageResource*>(object);
}

bool DecodeImageInto(const ArchiveEntry& entry, SDL_Surface* surface) {
    if (!surface || surface->format->BytesPerPixel != 2)
        return false;
    TiffDecodeResult decoded = DecodeTiff(entry);
    if (!decoded.image || decoded.image->width != surface->w || decoded.image->height != surface->h)
        return false;
    if (!giveColourChannels(*decoded.image))
        return false;
    convertInto(*decoded.image, surface);
    return true;
}

} // namespace qm
