/*
 * Opens screens in headless, offscreen and windowed modes and checks what they present. Open takes
 * a mode, a pixel format and a buffer count, and gives an 800x600 surface to draw into.
 * updateRects and flip present the drawing, presentedRgb returns the shown picture as RGB24 rows
 * of 800 pixels, and presentCount counts presents, so a test can tell when one was skipped. The
 * gamma ramp, the view rectangle and a YUV overlay each change what is shown without touching the
 * surface.
 */
#include "platform/Screen.h"

#include "support/SdlTestEnvironment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Screen, BothLayoutsGiveTheirCode) {
    test::UseSdlVideo();
    auto screen565 = Screen::Open(PresentationMode::Headless, ScreenFormat::Rgb565, 1);
    auto screen555 = Screen::Open(PresentationMode::Headless, ScreenFormat::Rgb555, 1);
    ASSERT_TRUE(screen565 && screen555) << SDL_GetError();
    // layoutCode gives 16 for 5-6-5 and 15 for 5-5-5; the 5-6-5 surface itself stores 16 bits per
    // pixel.
    EXPECT_EQ(screen565->layoutCode(), 16);
    EXPECT_EQ(screen555->layoutCode(), 15);
    EXPECT_EQ(screen565->surface()->w, 800);
    EXPECT_EQ(screen565->surface()->h, 600);
    EXPECT_EQ(screen565->surface()->format->BitsPerPixel, 16);
}

TEST(Screen, OnlyGivenRectanglesArePresented) {
    test::UseSdlVideo();
    auto screen = Screen::Open(PresentationMode::Headless, ScreenFormat::Rgb565, 1);
    ASSERT_TRUE(screen);
    SDL_FillRect(screen->surface(), nullptr, 0xFFFF);
    // The second rectangle spans 790..839 by 590..639, and only 790..799 by 590..599 of it is on
    // screen.
    SDL_Rect dirty[] = {{10, 20, 5, 5}, {790, 590, 50, 50}}; // the second is cut at the screen's edge
    screen->updateRects(dirty);
    std::vector<uint8_t> rgb = screen->presentedRgb();
    // Gives the red component of pixel x,y in the RGB24 copy.
    auto at = [&](int x, int y) { return rgb[(size_t(y) * 800 + size_t(x)) * 3]; };
    EXPECT_EQ(at(10, 20), 255);
    EXPECT_EQ(at(14, 24), 255);
    // Column 15 lies just past the first rectangle's 10..14, so that pixel still holds 0.
    EXPECT_EQ(at(15, 24), 0) << "outside the rectangle the old picture stays";
    EXPECT_EQ(at(799, 599), 255);
    // Both rectangles go out in a single present.
    EXPECT_EQ(screen->presentCount(), 1u);
}

TEST(Screen, TwoBuffersSwapOnFlip) {
    test::UseSdlVideo();
    auto screen = Screen::Open(PresentationMode::Headless, ScreenFormat::Rgb565, 2);
    ASSERT_TRUE(screen);
    SDL_Surface* first = screen->surface();
    SDL_FillRect(first, nullptr, 0xF800);
    screen->flip();
    // With two buffers, surface() alternates between them, so two flips bring back the first.
    EXPECT_NE(screen->surface(), first) << "after a flip the other buffer is drawn";
    screen->flip();
    EXPECT_EQ(screen->surface(), first);
}

TEST(Screen, TheViewRectangleFillsTheScreen) {
    test::UseSdlVideo();
    auto screen = Screen::Open(PresentationMode::Headless, ScreenFormat::Rgb565, 1);
    ASSERT_TRUE(screen);
    SDL_FillRect(screen->surface(), nullptr, 0);
    SDL_Rect corner{0, 0, 400, 300};
    SDL_FillRect(screen->surface(), &corner, 0x001F); // blue top-left quarter
    // The view rectangle picks the part of the surface to show, and 400x300 is scaled up to fill
    // 800x600, so even the bottom-right pixel turns blue.
    screen->setViewRect(corner);
    screen->flip();
    std::vector<uint8_t> rgb = screen->presentedRgb();
    // (599*800+799)*3+2 is the blue component of the last pixel.
    EXPECT_EQ(rgb[(599 * 800 + 799) * 3 + 2], 255) << "the quarter is stretched over the whole picture";
}

TEST(Screen, OffscreenKeepsThePictureWithoutAWindow) {
    test::UseSdlVideo();
    auto screen = Screen::Open(PresentationMode::Offscreen, ScreenFormat::Rgb555, 1);
    ASSERT_TRUE(screen) << SDL_GetError();
    // Offscreen has no window, yet flip still fills presentedRgb and counts a present.
    EXPECT_EQ(screen->window(), nullptr);
    SDL_FillRect(screen->surface(), nullptr, 0x7C00); // red in 5-5-5
    screen->flip();
    EXPECT_EQ(screen->presentedRgb()[0], 255);
    EXPECT_EQ(screen->presentCount(), 1u);
}

// A still picture is not presented again: no upload, no draw. What changes the shown picture without
// changing the screen's pixels (the ramp, the view) still presents, and so does a window the desktop
// uncovered.
TEST(Screen, APresentThatChangesNothingIsSkipped) {
    test::UseSdlVideo();
    auto screen = Screen::Open(PresentationMode::Headless, ScreenFormat::Rgb565, 1);
    ASSERT_TRUE(screen);
    const SDL_Rect offScreen[] = {{900, 700, 10, 10}};
    // An empty list and a rectangle lying wholly outside 800x600 both leave nothing to present.
    screen->updateRects({});
    screen->updateRects(offScreen);
    EXPECT_EQ(screen->presentCount(), 0u) << "nothing to show";

    // Changing a single ramp entry is enough to count as a new ramp.
    GammaRamp darker = GammaRamp::Identity();
    darker.red[255] = 0x8000;
    screen->setGammaRamp(darker);
    screen->updateRects({});
    EXPECT_EQ(screen->presentCount(), 1u) << "a new ramp";
    screen->setViewRect({0, 0, 400, 300});
    screen->updateRects({});
    EXPECT_EQ(screen->presentCount(), 2u) << "a new view";
    screen->setViewRect({0, 0, 400, 300});
    screen->updateRects({});
    EXPECT_EQ(screen->presentCount(), 2u) << "the same view again";

    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    // The event names the screen's window by its ID, so a headless screen has a window too.
    exposed.window.windowID = SDL_GetWindowID(screen->window());
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    screen->updateRects({});
    EXPECT_EQ(screen->presentCount(), 3u) << "the window was uncovered";
    screen->flip();
    EXPECT_EQ(screen->presentCount(), 4u) << "a flip always presents";
}

TEST(Screen, AWindowSwitchesToFullScreenAndBack) {
    test::UseSdlVideo();
    auto screen = Screen::Open(PresentationMode::Windowed, ScreenFormat::Rgb565, 1);
    ASSERT_TRUE(screen) << SDL_GetError();
    // A windowed screen can be resized, and toggling switches both the mode and the window's
    // fullscreen flag, in both directions.
    EXPECT_NE(SDL_GetWindowFlags(screen->window()) & SDL_WINDOW_RESIZABLE, 0u);
    screen->toggleFullScreen();
    EXPECT_EQ(screen->mode(), PresentationMode::Fullscreen);
    EXPECT_NE(SDL_GetWindowFlags(screen->window()) & SDL_WINDOW_FULLSCREEN, 0u);
    screen->toggleFullScreen();
    EXPECT_EQ(screen->mode(), PresentationMode::Windowed);
    EXPECT_EQ(SDL_GetWindowFlags(screen->window()) & SDL_WINDOW_FULLSCREEN, 0u);

    SDL_Renderer* renderer = SDL_GetRenderer(screen->window());
    EXPECT_FALSE(SDL_RenderGetIntegerScale(renderer)) << "the largest fit by default";
    screen->setScaling(ScreenScaling::Integer);
    EXPECT_TRUE(SDL_RenderGetIntegerScale(renderer));
    int width = 0, height = 0;
    SDL_GetWindowMinimumSize(screen->window(), &width, &height);
    EXPECT_EQ(width, 800) << "whole numbers: never below the picture's own size";
    EXPECT_EQ(height, 600);

    auto headless = Screen::Open(PresentationMode::Headless, ScreenFormat::Rgb565, 1);
    ASSERT_TRUE(headless);
    // A headless screen has nothing to switch and does not wait for the display's retrace.
    headless->toggleFullScreen();
    EXPECT_EQ(headless->mode(), PresentationMode::Headless) << "nothing to switch headless";
    EXPECT_FALSE(headless->waitsForRetrace());
}

// A movie's overlay: what screenshots show of it is what the renderer drew, at its own size, scaled up
// over the whole screen, and cut at the screen's edge; hiding it brings back the picture under it.
TEST(Screen, TheOverlayIsPresentedAsTheRendererDrawsIt) {
    test::UseSdlVideo();
    auto screen = Screen::Open(PresentationMode::Headless, ScreenFormat::Rgb565, 1);
    ASSERT_TRUE(screen);
    SDL_FillRect(screen->surface(), nullptr, 0x001F);
    screen->flip();

    // Odd sizes, and a picture with detail in every plane.
    YuvOverlay* overlay = screen->openOverlay(101, 75, SDL_YUV_CONVERSION_BT601);
    ASSERT_NE(overlay, nullptr) << SDL_GetError();
    EXPECT_FALSE(screen->overlayShown()) << "not drawn before it is displayed";
    // With odd sizes the chroma planes are half size, rounded up: 101 wide gives 51.
    EXPECT_EQ(overlay->chromaWidth(), 51);
    // Each plane is written through its own pitch, which may exceed its width. Luma runs from 16
    // to 235, U varies by column and V by row.
    for (int y = 0; y < overlay->height(); ++y)
        for (int x = 0; x < overlay->width(); ++x)
            overlay->plane(YuvOverlay::kLuma)[y * overlay->pitch(YuvOverlay::kLuma) + x] =
                uint8_t(16 + (x * 7 + y * 3) % 220);
    for (int y = 0; y < overlay->chromaHeight(); ++y) {
        for (int x = 0; x < overlay->chromaWidth(); ++x) {
            overlay->plane(YuvOverlay::kU)[y * overlay->pitch(YuvOverlay::kU) + x] = uint8_t(40 + x * 3);
            overlay->plane(YuvOverlay::kV)[y * overlay->pitch(YuvOverlay::kV) + x] = uint8_t(60 + y * 4);
        }
    }
    // upload sends the filled planes on before the overlay is displayed.
    overlay->upload();

    SDL_Renderer* renderer = SDL_GetRenderer(screen->window());
    for (const SDL_YUV_CONVERSION_MODE conversion :
         {SDL_YUV_CONVERSION_BT601, SDL_YUV_CONVERSION_JPEG, SDL_YUV_CONVERSION_BT709}) {
        ASSERT_TRUE(overlay->setConversion(conversion));
        // The rectangles are the whole screen, the overlay's own size centred, and one hanging off
        // the left and bottom edges (-30..119 by 520..629).
        for (const SDL_Rect rect :
             {SDL_Rect{0, 0, 800, 600}, SDL_Rect{350, 262, 101, 75}, SDL_Rect{-30, 520, 150, 110}}) {
            SCOPED_TRACE("matrix " + std::to_string(conversion) + " in " + std::to_string(rect.x) + "," +
                         std::to_string(rect.y) + " " + std::to_string(rect.w) + "x" +
                         std::to_string(rect.h));
            const uint64_t presents = screen->presentCount();
            screen->displayOverlay(rect);
            EXPECT_EQ(screen->presentCount(), presents + 1) << "displaying presents at once";
            std::vector<uint8_t> drawn(800 * 600 * 3);
            // The renderer's own output is read back, and it must equal presentedRgb component for
            // component for every matrix and rectangle.
            ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, drawn.data(), 800 * 3),
                      0)
                << SDL_GetError();
            const std::vector<uint8_t> shown = screen->presentedRgb();
            size_t differing = 0; // colour components
            for (size_t i = 0; i < shown.size(); ++i)
                differing += shown[i] != drawn[i];
            EXPECT_EQ(differing, 0u);
        }
    }

    const uint64_t presents = screen->presentCount();
    // Hiding the overlay presents at once and shows the blue picture again, checked here at pixel
    // 10,599.
    screen->hideOverlay();
    EXPECT_EQ(screen->presentCount(), presents + 1) << "the picture under it is presented at once";
    EXPECT_EQ(screen->presentedRgb()[(599 * 800 + 10) * 3 + 2], 255);
    screen->displayOverlay({0, 0, 800, 600});
    // Closing a displayed overlay removes it and brings back the blue picture, seen at pixel 0.
    screen->closeOverlay();
    EXPECT_EQ(screen->overlay(), nullptr);
    EXPECT_EQ(screen->presentedRgb()[2], 255);
}

} // namespace
} // namespace qm
