/*
 * Keeps the game's 16-bit picture and shows it in a window through an SDL renderer. The game draws
 * into one or two software surfaces; updateRects and flip copy changed areas into m_presented, the
 * copy of what is shown, and upload them to a streaming texture, through a 65536-entry gamma table
 * when the ramp is not the identity. render draws the view rectangle of that texture scaled to the
 * window, with an optional YUV overlay on top. Gamma, view and repaint flags collect between
 * presents and render clears them. Offscreen screens keep only the surfaces and m_presented, which
 * screenshots read.
 */
#include "platform/Screen.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstring>

#include <SDL_image.h>

namespace qm {
namespace {

// Rgb555 only when asked for; every other format gives RGB565.
Uint32 pixelFormatOf(ScreenFormat format) {
    return format == ScreenFormat::Rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
}

// Expands a channel of `bits` bits to 8 bits, repeating its top bits, so that full intensity stays full.
uint8_t expandChannel(unsigned value, int bits) {
    // Example: a 5-bit 31 gives (31 << 3) | (31 >> 2) = 248 | 7 = 255; a 6-bit 63 gives 252 | 3 =
    // 255.
    return uint8_t((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

// A window is never made smaller than this: the picture stays large enough to be played.
constexpr int kMinimumWindowWidth = Screen::kWidth / 2;
constexpr int kMinimumWindowHeight = Screen::kHeight / 2;

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Intersects with the screen; e.g. {-10, -10, 20, 20} becomes {0, 0, 10, 10}. False when nothing
// is left.
bool clipToScreen(const SDL_Rect& in, SDL_Rect& out) {
    int x0 = std::max(in.x, 0);
    int y0 = std::max(in.y, 0);
    int x1 = std::min(in.x + in.w, Screen::kWidth);
    int y1 = std::min(in.y + in.h, Screen::kHeight);
    if (x0 >= x1 || y0 >= y1)
        return false;
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

} // namespace

// Builds the window, renderer, texture and event watch, then the buffers; on any failure it
// returns null and the unique_ptr's destruction frees whatever was already made. A buffer count
// other than 2 is taken as 1.
std::unique_ptr<Screen> Screen::Open(PresentationMode mode, ScreenFormat format, int bufferCount) {
    std::unique_ptr<Screen> screen(new Screen);
    screen->m_mode = mode;
    screen->m_bufferCount = bufferCount == 2 ? 2 : 1;

    Uint32 pixelFormat = pixelFormatOf(format);
    if (mode != PresentationMode::Offscreen) {
        // A window the player can resize, also when it starts full screen, so that Alt+Enter leads to
        // one; the picture keeps its aspect with black bars.
        Uint32 windowFlags = mode == PresentationMode::Headless ? 0 : SDL_WINDOW_RESIZABLE;
        if (mode == PresentationMode::Fullscreen)
            windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        screen->m_window = SDL_CreateWindow("Quillmark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            kWidth, kHeight, windowFlags);
        if (!screen->m_window)
            return nullptr;
        if (mode != PresentationMode::Headless)
            SDL_SetWindowMinimumSize(screen->m_window, kMinimumWindowWidth, kMinimumWindowHeight);

        // With a window, presenting waits for the vertical retrace as a hardware flip did; headless runs
        // never wait.
        Uint32 rendererFlags =
            mode == PresentationMode::Headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_PRESENTVSYNC;
        screen->m_renderer = SDL_CreateRenderer(screen->m_window, -1, rendererFlags);
        // A windowed screen whose vsync renderer cannot be made falls back to software drawing.
        if (!screen->m_renderer && mode != PresentationMode::Headless)
            screen->m_renderer = SDL_CreateRenderer(screen->m_window, -1, SDL_RENDERER_SOFTWARE);
        if (!screen->m_renderer)
            return nullptr;
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(screen->m_renderer, &info) == 0) {
            // Read back from the renderer actually made, since the software fallback may not wait
            // for the retrace.
            screen->m_waitsForRetrace =
                mode != PresentationMode::Headless && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            LogVerbose("video: %s driver, %s renderer", SDL_GetCurrentVideoDriver(), info.name);
        }
        // The logical size makes the renderer scale the picture to any window size, keeping its
        // aspect.
        if (SDL_RenderSetLogicalSize(screen->m_renderer, kWidth, kHeight) != 0)
            return nullptr;

        screen->m_texture =
            SDL_CreateTexture(screen->m_renderer, pixelFormat, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
        if (!screen->m_texture)
            return nullptr;
        // Added only once every video object exists; m_watching makes the destructor remove it,
        // because the callback keeps this pointer.
        SDL_AddEventWatch(watchWindowEvents, screen.get());
        screen->m_watching = true;
    }
    for (int i = 0; i < screen->m_bufferCount; ++i) {
        screen->m_buffers[i] = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, pixelFormat);
        if (!screen->m_buffers[i])
            return nullptr;
        SDL_FillRect(screen->m_buffers[i], nullptr, 0);
    }
    screen->m_presented.assign(size_t(kWidth) * kHeight, 0);
    screen->m_uploadRow.resize(kWidth);
    return screen;
}

Screen::~Screen() {
    m_overlay.reset(); // its texture belongs to the renderer
    if (m_watching)
        SDL_DelEventWatch(watchWindowEvents, this);
    for (SDL_Surface* buffer : m_buffers)
        SDL_FreeSurface(buffer);
    // Texture before renderer, renderer before window: each belongs to the next.
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
}

// Called as events enter SDL's queue. It only marks a repaint, for events of this screen's window
// that can leave its contents stale, and returns 1 either way.
int SDLCALL Screen::watchWindowEvents(void* data, SDL_Event* event) {
    auto* screen = static_cast<Screen*>(data);
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != SDL_GetWindowID(screen->m_window))
        return 1;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        screen->m_repaint = true;
        break;
    default:
        break;
    }
    return 1;
}

void Screen::setScaling(ScreenScaling scaling) {
    if (!m_renderer)
        return;
    // With whole-number scaling the window may not shrink below the full picture size, so the
    // picture is never drawn at less than 1x.
    const bool whole = scaling == ScreenScaling::Integer;
    SDL_RenderSetIntegerScale(m_renderer, whole ? SDL_TRUE : SDL_FALSE);
    if (m_window && m_mode != PresentationMode::Headless) {
        SDL_SetWindowMinimumSize(m_window, whole ? kWidth : kMinimumWindowWidth,
                                 whole ? kHeight : kMinimumWindowHeight);
    }
    m_repaint = true;
}

void Screen::toggleFullScreen() {
    if (!m_window || m_mode == PresentationMode::Headless)
        return;
    const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
    // The mode changes only when SDL accepts the switch; a repaint is asked for either way.
    if (SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
        m_mode = full ? PresentationMode::Windowed : PresentationMode::Fullscreen;
    m_repaint = true;
}

// 0 when there is no real window or the display mode cannot be read.
int Screen::refreshRate() const {
    if (!m_window || m_mode == PresentationMode::Headless)
        return 0;
    const int display = SDL_GetWindowDisplayIndex(m_window);
    SDL_DisplayMode current{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &current) != 0)
        return 0;
    return current.refresh_rate;
}

int Screen::layoutCode() const {
    const SDL_PixelFormat* format = surface()->format;
    // RGB565 gives 11 + 5 = 16, RGB555 gives 10 + 5 = 15.
    return format->Rshift + format->Gshift;
}

// Copies the rectangle of the current surface into m_presented first, so screenshots and gamma
// re-uploads see it, then sends it to the texture.
void Screen::uploadRect(const SDL_Rect& rect) {
    const SDL_Surface* source = surface();
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(source->pixels) +
                                                            size_t(y) * size_t(source->pitch));
        std::memcpy(&m_presented[size_t(y) * kWidth + size_t(rect.x)], row + rect.x, size_t(rect.w) * 2);
    }
    if (m_gammaChanged || m_mode == PresentationMode::Offscreen)
        return; // render() uploads the whole picture through the new ramp; offscreen, nothing is shown
    // An empty table stands for the identity ramp: the pixels go up directly, with m_presented's
    // row length of kWidth * 2 bytes as pitch.
    if (m_gammaTable.empty()) {
        SDL_UpdateTexture(m_texture, &rect, &m_presented[size_t(rect.y) * kWidth + size_t(rect.x)],
                          kWidth * 2);
        return;
    }
    // With a ramp, each row is converted into m_uploadRow and uploaded as its own one-row
    // rectangle.
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const uint16_t* row = &m_presented[size_t(y) * kWidth];
        for (int x = 0; x < rect.w; ++x)
            m_uploadRow[size_t(x)] = gammaPixel(row[rect.x + x]);
        SDL_Rect line{rect.x, y, rect.w, 1};
        SDL_UpdateTexture(m_texture, &line, m_uploadRow.data(), kWidth * 2);
    }
}

void Screen::render() {
    // Every present clears the pending flags that updateRects checks, also offscreen.
    ++m_presentCount;
    m_viewChanged = false;
    m_repaint = false;
    // Offscreen, the picture kept for screenshots is all that a present needs.
    if (m_mode == PresentationMode::Offscreen)
        return;
    // After a ramp change the whole picture is converted again, since uploadRect skipped the
    // texture while the flag was set.
    if (m_gammaChanged) {
        m_gammaChanged = false;
        for (int y = 0; y < kHeight; ++y) {
            const uint16_t* row = &m_presented[size_t(y) * kWidth];
            for (int x = 0; x < kWidth; ++x)
                m_uploadRow[size_t(x)] = gammaPixel(row[x]);
            SDL_Rect line{0, y, kWidth, 1};
            SDL_UpdateTexture(m_texture, &line, m_uploadRow.data(), kWidth * 2);
        }
    }
    // Clearing to black paints the bars around the scaled picture.
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    // An overlay over the whole screen hides the picture under it: that picture is not drawn.
    const bool covered = overlayShown() && m_overlayRect.x <= 0 && m_overlayRect.y <= 0 &&
                         m_overlayRect.x + m_overlayRect.w >= kWidth &&
                         m_overlayRect.y + m_overlayRect.h >= kHeight;
    if (!covered)
        SDL_RenderCopy(m_renderer, m_texture, &m_view, nullptr);
    if (overlayShown())
        SDL_RenderCopy(m_renderer, m_overlay->texture(), nullptr, &m_overlayRect);
    SDL_RenderPresent(m_renderer);
}

void Screen::updateRects(std::span<const SDL_Rect> rects) {
    bool uploaded = false;
    for (const SDL_Rect& rect : rects) {
        SDL_Rect clipped;
        if (clipToScreen(rect, clipped)) {
            uploadRect(clipped);
            uploaded = true;
        }
    }
    // With nothing uploaded and nothing pending, no present happens at all.
    if (uploaded || m_gammaChanged || m_viewChanged || m_repaint)
        render();
}

void Screen::flip() {
    uploadRect(SDL_Rect{0, 0, kWidth, kHeight});
    render();
    // With two buffers, drawing moves to the other surface after each flip.
    if (m_bufferCount == 2)
        m_back ^= 1;
}

void Screen::setViewRect(const SDL_Rect& view) {
    SDL_Rect clipped;
    // A view lying wholly off the screen falls back to the whole screen; m_viewChanged stays set
    // until render clears it.
    const SDL_Rect next = clipToScreen(view, clipped) ? clipped : SDL_Rect{0, 0, kWidth, kHeight};
    m_viewChanged = m_viewChanged || !sameRect(next, m_view);
    m_view = next;
}

void Screen::setGammaRamp(const GammaRamp& ramp) {
    // An unchanged ramp forces no re-upload.
    if (ramp == m_ramp)
        return;
    m_ramp = ramp;
    m_gammaChanged = true;
    rebuildGammaTable();
}

void Screen::rebuildGammaTable() {
    if (m_ramp.isIdentity()) {
        m_gammaTable.clear();
        return;
    }
    const SDL_PixelFormat* format = surface()->format;
    // Red at shift 11 means RGB565 with 6 green bits; RGB555 has 5.
    const int greenBits = format->Rshift == 11 ? 6 : 5;
    m_gammaTable.resize(65536);
    for (unsigned pixel = 0; pixel < 65536; ++pixel) {
        unsigned r = (pixel >> format->Rshift) & 31;
        unsigned g = (pixel >> format->Gshift) & ((1u << greenBits) - 1);
        unsigned b = pixel & 31;
        // Each channel is widened to 8 bits to index the ramp, whose 16-bit entries are cut to 8
        // bits and then back to the channel width.
        unsigned r8 = m_ramp.red[expandChannel(r, 5)] >> 8;
        unsigned g8 = m_ramp.green[expandChannel(g, greenBits)] >> 8;
        unsigned b8 = m_ramp.blue[expandChannel(b, 5)] >> 8;
        m_gammaTable[pixel] =
            uint16_t(((r8 >> 3) << format->Rshift) | ((g8 >> (8 - greenBits)) << format->Gshift) | (b8 >> 3));
    }
}

std::vector<uint8_t> Screen::presentedRgb() const {
    const SDL_PixelFormat* format = surface()->format;
    const int greenBits = format->Rshift == 11 ? 6 : 5;
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < kHeight; ++y) {
        // The view rectangle is stretched over the whole screen by nearest-pixel sampling.
        int sy = m_view.y + int(int64_t(y) * m_view.h / kHeight);
        for (int x = 0; x < kWidth; ++x) {
            int sx = m_view.x + int(int64_t(x) * m_view.w / kWidth);
            uint16_t pixel = gammaPixel(m_presented[size_t(sy) * kWidth + size_t(sx)]);
            *out++ = expandChannel((pixel >> format->Rshift) & 31, 5);
            *out++ = expandChannel((pixel >> format->Gshift) & ((1u << greenBits) - 1), greenBits);
            *out++ = expandChannel(pixel & 31, 5);
        }
    }
    // The overlay is drawn over the sampled picture, as render draws it over the texture.
    if (overlayShown())
        drawOverlayInto(rgb);
    return rgb;
}

// The overlay's picture scaled into its rectangle by nearest-pixel sampling, stepping through the
// picture in 16.16 fixed point from half a step in, as the renderer's own stretch does.
void Screen::drawOverlayInto(std::vector<uint8_t>& rgb) const {
    const std::vector<uint32_t> picture = m_overlay->toArgb();
    const SDL_Rect& to = m_overlayRect;
    if (to.w <= 0 || to.h <= 0)
        return;
    const int64_t width = m_overlay->width();
    // Example: a 320-wide picture in a 640-wide rectangle steps 32768 (0.5); x offset 639 samples
    // (16384 + 639 * 32768) >> 16 = 319.
    const uint64_t stepX = (uint64_t(width) << 16) / uint64_t(to.w);
    const uint64_t stepY = (uint64_t(m_overlay->height()) << 16) / uint64_t(to.h);
    for (int y = std::max(to.y, 0); y < std::min(to.y + to.h, kHeight); ++y) {
        const uint64_t sy = (stepY / 2 + uint64_t(y - to.y) * stepY) >> 16;
        for (int x = std::max(to.x, 0); x < std::min(to.x + to.w, kWidth); ++x) {
            const uint64_t sx = (stepX / 2 + uint64_t(x - to.x) * stepX) >> 16;
            const uint32_t pixel = picture[size_t(sy) * size_t(width) + size_t(sx)];
            uint8_t* out = &rgb[(size_t(y) * kWidth + size_t(x)) * 3];
            out[0] = uint8_t(pixel >> 16);
            out[1] = uint8_t(pixel >> 8);
            out[2] = uint8_t(pixel);
        }
    }
}

YuvOverlay* Screen::openOverlay(int width, int height, SDL_YUV_CONVERSION_MODE conversion) {
    // An earlier overlay is closed first, which also repaints when it was on screen.
    closeOverlay();
    m_overlay = YuvOverlay::Create(m_renderer, width, height, conversion);
    return m_overlay.get();
}

void Screen::displayOverlay(const SDL_Rect& rect) {
    if (!m_overlay)
        return;
    // Shown at once, without waiting for the next update.
    m_overlayShown = true;
    m_overlayRect = rect;
    render();
}

void Screen::hideOverlay() {
    // Repaints only when an overlay was actually on screen.
    if (!overlayShown()) {
        m_overlayShown = false;
        return;
    }
    m_overlayShown = false;
    render();
}

void Screen::closeOverlay() {
    hideOverlay();
    m_overlay.reset();
}

bool Screen::writePresentedPng(const std::string& path, std::string& error) const {
    std::vector<uint8_t> rgb = presentedRgb();
    // The surface uses rgb's memory in place, so rgb must outlive it; it is freed before
    // returning.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), kWidth, kHeight, 24, kWidth * 3,
                                                            SDL_PIXELFORMAT_RGB24);
    if (!image) {
        error = SDL_GetError();
        return false;
    }
    bool ok = IMG_SavePNG(image, path.c_str()) == 0;
    if (!ok)
        error = IMG_GetError();
    SDL_FreeSurface(image);
    return ok;
}

} // namespace qm
