#pragma once

#include "platform/GammaRamp.h"
#include "platform/YuvOverlay.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <SDL.h>

namespace qm {

enum class ScreenFormat { Rgb565, Rgb555 };
// How the picture fills a window or screen larger than it: as large as it fits with the 4:3 aspect
// kept (black bars on the sides or at the top and bottom), or only whole multiples of its size.
enum class ScreenScaling { Fit, Integer };
// Fullscreen and Windowed show a window; Headless draws through SDL's software renderer on the dummy
// video driver, as the harness runs the program; Offscreen keeps only the presented picture (for
// screenshots), with no renderer at all: what benchmarks of the game's own drawing measure against.
enum class PresentationMode { Fullscreen, Windowed, Headless, Offscreen };

// The game's screen: one (or, for tests, two) 800 x 600 software surfaces of 16 bits, in the 5-6-5 or
// 5-5-5 layout. Everything the game draws goes into `surface()`. Presenting uploads the changed parts
// into a streaming texture of the same layout and draws it scaled to the window with the aspect ratio
// kept; the gamma ramp is applied to the pixels on their way to the texture, and the camera's view
// rectangle is the source rectangle of the final draw. A present that changes nothing (no rectangle,
// the same ramp and view, and a window that was not uncovered or resized meanwhile) is skipped: a
// still picture costs no upload and no draw.
//
// A movie shows through the overlay: a YV12 picture drawn over the screen's own picture in a
// rectangle of its own, unaffected by the gamma ramp and the camera, as a video overlay of the
// graphics card was.
class Screen final : public GammaControl {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // Opens the window and the renderer. Returns null on failure; SDL_GetError() says why.
    // `bufferCount` 2 emulates a flipping double buffer: after a flip the drawing surface holds the
    // frame before the last one, as a real back buffer would.
    static std::unique_ptr<Screen> Open(PresentationMode mode, ScreenFormat format, int bufferCount);
    ~Screen() override;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The surface being drawn: the only buffer, or the back buffer.
    SDL_Surface* surface() const { return m_buffers[m_back]; }
    int bufferCount() const { return m_bufferCount; }
    // Red shift plus green shift of the pixel layout: 16 for 5-6-5, 15 for 5-5-5.
    int layoutCode() const;
    SDL_Window* window() const { return m_window; }
    PresentationMode mode() const { return m_mode; }

    // Whole-number scaling only, or the largest fit (the default). With whole numbers the window is
    // never made smaller than the picture.
    void setScaling(ScreenScaling scaling);
    // Switches a window to desktop full screen and back (Alt+Enter). Headless and offscreen screens
    // have nothing to switch.
    void toggleFullScreen();

    // Whether a present waits for the display's vertical retrace (vsync): with a window, when the
    // renderer offers it; never headless.
    bool waitsForRetrace() const { return m_waitsForRetrace; }
    // The refresh rate of the display that shows the window, in hertz; 0 when unknown or headless.
    int refreshRate() const;

    // Presents the given rectangles of the drawing surface (screen pixels; parts outside the screen
    // are ignored). Everything else on the screen stays as it was presented before.
    void updateRects(std::span<const SDL_Rect> rects);
    // Presents the whole drawing surface; with two buffers, the buffers then change places.
    void flip();

    // The part of the presented picture that fills the screen (the camera): x, y, width, height.
    // The full screen, (0, 0, 800, 600), is the normal view.
    void setViewRect(const SDL_Rect& view);
    SDL_Rect viewRect() const { return m_view; }

    // Gamma control: the saved ramp is the identity ramp; a ramp other than the identity is applied
    // in software to every presented pixel.
    const GammaRamp& savedRamp() const override { return m_savedRamp; }
    void setGammaRamp(const GammaRamp& ramp) override;
    const GammaRamp& gammaRamp() const { return m_ramp; }

    // The picture as the player last saw it, with gamma and view applied: 800 x 600 RGB, 3 bytes a
    // pixel, rows top first.
    std::vector<uint8_t> presentedRgb() const;
    // Writes presentedRgb() as an RGB PNG file. On failure returns false with a reason in `error`.
    bool writePresentedPng(const std::string& path, std::string& error) const;

    // Number of presents so far: flips, and the updates that changed something.
    uint64_t presentCount() const { return m_presentCount; }

    // The overlay: a new one of `width` x `height` replaces the one before (which is closed). It is
    // not drawn until it is displayed. Null, and no overlay, when it cannot be made.
    YuvOverlay* openOverlay(int width, int height, SDL_YUV_CONVERSION_MODE conversion);
    YuvOverlay* overlay() const { return m_overlay.get(); }
    // From now on the overlay's picture is drawn scaled into `rect` (screen pixels; what lies outside
    // the screen is cut off) over the screen's picture; presents at once. Nothing without an overlay.
    void displayOverlay(const SDL_Rect& rect);
    bool overlayShown() const { return m_overlay && m_overlayShown; }
    SDL_Rect overlayRect() const { return m_overlayRect; }
    // The overlay is no longer drawn; when it was, the picture under it is presented at once.
    void hideOverlay();
    // Hides the overlay and destroys it.
    void closeOverlay();

private:
    Screen() = default;
    // Notes the window events after which the window must be drawn again although the picture is
    // the same: uncovered, resized, restored, switched to or from full screen.
    static int SDLCALL watchWindowEvents(void* screen, SDL_Event* event);
    void uploadRect(const SDL_Rect& rect);
    void render();
    void rebuildGammaTable();
    void drawOverlayInto(std::vector<uint8_t>& rgb) const;
    uint16_t gammaPixel(uint16_t pixel) const { return m_gammaTable.empty() ? pixel : m_gammaTable[pixel]; }

    PresentationMode m_mode = PresentationMode::Headless;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_Surface* m_buffers[2] = {nullptr, nullptr};
    int m_bufferCount = 1;
    int m_back = 0;
    SDL_Rect m_view{0, 0, kWidth, kHeight};
    bool m_viewChanged = false;
    bool m_repaint = false; // the window needs drawing again, picture or not
    bool m_waitsForRetrace = false;
    bool m_watching = false; // watchWindowEvents is installed

    // What the texture shows, before gamma: the picture of the last present.
    std::vector<uint16_t> m_presented;
    // Scratch row buffer for gamma-mapped uploads.
    std::vector<uint16_t> m_uploadRow;

    GammaRamp m_savedRamp = GammaRamp::Identity();
    GammaRamp m_ramp = GammaRamp::Identity();
    // 65536 entries mapping a screen pixel through the ramp; empty while the ramp is the identity.
    std::vector<uint16_t> m_gammaTable;
    bool m_gammaChanged = false;

    uint64_t m_presentCount = 0;

    std::unique_ptr<YuvOverlay> m_overlay;
    bool m_overlayShown = false;
    SDL_Rect m_overlayRect{0, 0, 0, 0};
};

} // namespace qm
