#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <SDL.h>

namespace qm {

// A movie picture in YV12 (4:2:0, planes in the order luma, V, U), kept in memory and uploaded to a
// streaming texture of the renderer, which shows it over the screen's own picture (the screen owns
// the overlay: Screen::openOverlay). The memory copy is what screenshots convert, so that they show
// the picture the texture shows.
//
// The chroma planes are half the size of the picture, rounded up: a picture of odd width or height
// keeps its last column and row of colour. `conversion` is the YUV-to-RGB matrix (and range) the
// picture is shown with.
class YuvOverlay {
public:
    static constexpr int kPlanes = 3;
    static constexpr int kLuma = 0;
    static constexpr int kV = 1; // YV12 puts V before U
    static constexpr int kU = 2;

    // An overlay of `width` x `height` (both 1 or more) on `renderer`, or a memory-only one when the
    // renderer is null (a screen that presents nothing). Null when the planes or the texture cannot
    // be had (SDL_GetError() says why for the texture). The planes start black.
    static std::unique_ptr<YuvOverlay> Create(SDL_Renderer* renderer, int width, int height,
                                              SDL_YUV_CONVERSION_MODE conversion);
    ~YuvOverlay();
    YuvOverlay(const YuvOverlay&) = delete;
    YuvOverlay& operator=(const YuvOverlay&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int chromaWidth() const { return (m_width + 1) / 2; }
    int chromaHeight() const { return (m_height + 1) / 2; }

    // Plane `index` (kLuma, kV, kU): rows of pitch(index) bytes, height() or chromaHeight() of them.
    uint8_t* plane(int index) { return m_pixels.get() + m_offsets[size_t(index)]; }
    const uint8_t* plane(int index) const { return m_pixels.get() + m_offsets[size_t(index)]; }
    int pitch(int index) const { return index == kLuma ? m_width : chromaWidth(); }

    SDL_YUV_CONVERSION_MODE conversion() const { return m_conversion; }
    // Shows the picture with another matrix from the next upload on. A renderer that converts on the
    // graphics card fixes the matrix when it makes the texture, so the texture is made again (with
    // the planes as they are); false, and the overlay unchanged, when that fails.
    bool setConversion(SDL_YUV_CONVERSION_MODE conversion);

    // The planes have been written: the texture takes them.
    void upload();
    SDL_Texture* texture() const { return m_texture; }

    // The picture as the renderer shows it, converted by SDL with the overlay's matrix: width() x
    // height() pixels of 0xAARRGGBB, rows top first.
    std::vector<uint32_t> toArgb() const;

private:
    YuvOverlay() = default;
    bool makeTexture();

    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_width = 0;
    int m_height = 0;
    SDL_YUV_CONVERSION_MODE m_conversion = SDL_YUV_CONVERSION_AUTOMATIC;
    // The three planes one after the other, as SDL's YV12 layout has them: luma, then V, then U.
    std::unique_ptr<uint8_t[]> m_pixels;
    size_t m_offsets[kPlanes] = {};
};

} // namespace qm
