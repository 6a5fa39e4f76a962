/*
 * Keeps a YV12 picture in one heap block and copies it into an SDL streaming texture when a
 * renderer was given. Create sizes the planes, fills them with black, makes the texture and
 * uploads. Callers then write the planes and call upload; setConversion remakes the texture with a
 * new matrix; toArgb converts the memory copy without using the texture. SDL's YUV conversion mode
 * is process-wide, so each step that makes a texture or converts pixels first sets it from
 * m_conversion.
 */
#include "platform/YuvOverlay.h"

#include <cstring>
#include <new>

namespace qm {

std::unique_ptr<YuvOverlay> YuvOverlay::Create(SDL_Renderer* renderer, int width, int height,
                                               SDL_YUV_CONVERSION_MODE conversion) {
    if (width < 1 || height < 1)
        return nullptr;
    std::unique_ptr<YuvOverlay> overlay(new YuvOverlay);
    overlay->m_renderer = renderer;
    overlay->m_width = width;
    overlay->m_height = height;
    overlay->m_conversion = conversion;

    // Example: 5 x 3 gives 15 luma bytes and 3 x 2 = 6 bytes per chroma plane, so V starts at 15,
    // U at 21, and the block is 27 bytes.
    const size_t lumaBytes = size_t(width) * size_t(height);
    const size_t chromaBytes = size_t(overlay->chromaWidth()) * size_t(overlay->chromaHeight());
    overlay->m_offsets[kLuma] = 0;
    overlay->m_offsets[kV] = lumaBytes;
    overlay->m_offsets[kU] = lumaBytes + chromaBytes;
    // A movie that claims a huge picture is refused, not a reason to end the program.
    overlay->m_pixels.reset(new (std::nothrow) uint8_t[lumaBytes + 2 * chromaBytes]);
    if (!overlay->m_pixels)
        return nullptr;
    // Black: no light, no colour.
    std::memset(overlay->plane(kLuma), 16, lumaBytes);
    // V and U lie next to each other, so one fill sets both chroma planes to the neutral 128.
    std::memset(overlay->plane(kV), 128, 2 * chromaBytes);

    // Without a renderer no texture is made, and the upload below returns at once.
    if (renderer && !overlay->makeTexture())
        return nullptr;
    overlay->upload();
    return overlay;
}

YuvOverlay::~YuvOverlay() {
    if (m_texture)
        SDL_DestroyTexture(m_texture);
}

bool YuvOverlay::makeTexture() {
    // The matrix is SDL's process-wide setting, read when a texture is made (graphics-card renderers)
    // and when the picture is converted (the software renderer, screenshots).
    SDL_SetYUVConversionMode(m_conversion);
    SDL_Texture* texture =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
    // The old texture is destroyed only after the new one exists, so a failure leaves the overlay
    // showing as before.
    if (!texture)
        return false;
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    m_texture = texture;
    return true;
}

bool YuvOverlay::setConversion(SDL_YUV_CONVERSION_MODE conversion) {
    if (conversion == m_conversion)
        return true;
    const SDL_YUV_CONVERSION_MODE before = m_conversion;
    m_conversion = conversion;
    if (m_renderer && !makeTexture()) {
        // Restoring the old matrix keeps m_conversion matching the texture that survived the
        // failed remake.
        m_conversion = before;
        return false;
    }
    upload();
    return true;
}

void YuvOverlay::upload() {
    if (!m_texture)
        return;
    SDL_SetYUVConversionMode(m_conversion);
    SDL_UpdateYUVTexture(m_texture, nullptr, plane(kLuma), pitch(kLuma), plane(kU), pitch(kU), plane(kV),
                         pitch(kV));
}

std::vector<uint32_t> YuvOverlay::toArgb() const {
    std::vector<uint32_t> argb(size_t(m_width) * size_t(m_height));
    SDL_SetYUVConversionMode(m_conversion);
    // Only the luma pointer is passed: SDL finds the chroma planes right after the luma plane, as
    // Create laid them out, so this works even with no texture.
    SDL_ConvertPixels(m_width, m_height, SDL_PIXELFORMAT_YV12, plane(kLuma), pitch(kLuma),
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), m_width * 4);
    return argb;
}

} // namespace qm
