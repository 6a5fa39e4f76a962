/*
 * Checks that scaling a gamma ramp multiplies each 16-bit entry, clamping at 65535 and truncating.
 * It also checks that SetGamma scales the ramp of the screen registered by SetGammaControl, so
 * that the next flip shows it. The second test clears the registration with nullptr before it
 * ends.
 */
#include "platform/GammaRamp.h"

#include "platform/Screen.h"
#include "support/SdlTestEnvironment.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(GammaRamp, ScalingClampsAtTheTopAndTruncates) {
    GammaRamp doubled = ScaleGammaRamp(GammaRamp::Identity(), 2.0f);
    EXPECT_EQ(doubled.red[0], 0);
    EXPECT_EQ(doubled.green[127], 127 * 257 * 2);
    // Identity entry i is i*257. Entry 127 doubles to 65278, which is still in range, while entry
    // 128 is 32896 and doubles to 65792, which clamps.
    for (int i = 128; i < 256; ++i)
        ASSERT_EQ(doubled.blue[size_t(i)], 65535) << "entry " << i << " (above 32767) clamps";

    GammaRamp darker = ScaleGammaRamp(GammaRamp::Identity(), 0.3f);
    // 65535*0.3 is 19660.5, so the entry must be 19660.
    EXPECT_EQ(darker.red[255], uint16_t(65535.0f * 0.3f)) << "truncated, not rounded";
    EXPECT_EQ(ScaleGammaRamp(GammaRamp::Identity(), -1.0f).red[255], 0) << "a negative factor gives black";
    EXPECT_TRUE(ScaleGammaRamp(GammaRamp::Identity(), 1.0f).isIdentity());
}

TEST(GammaRamp, SetGammaReachesThePresentedPicture) {
    test::UseSdlVideo();
    std::unique_ptr<Screen> screen = Screen::Open(PresentationMode::Headless, ScreenFormat::Rgb565, 1);
    ASSERT_TRUE(screen) << SDL_GetError();
    SDL_FillRect(screen->surface(), nullptr, SDL_MapRGB(screen->surface()->format, 64, 64, 64));
    screen->flip();
    // Grey 64 keeps 64>>3 = 8 as its 5-bit red, and the presented picture widens that back to 66;
    // a doubled ramp then makes it 132.
    EXPECT_EQ(screen->presentedRgb()[0], 66) << "5-bit 8 expands to 66";

    SetGammaControl(screen.get());
    SetGamma(2.0f);
    screen->flip();
    EXPECT_EQ(screen->presentedRgb()[0], 132) << "the ramp doubles the red channel";
    SetGamma(1.0f);
    EXPECT_TRUE(screen->gammaRamp().isIdentity());
    screen->flip();
    EXPECT_EQ(screen->presentedRgb()[0], 66);

    SetGammaControl(nullptr);
    SetGamma(3.0f); // without a gamma control nothing happens
    EXPECT_TRUE(screen->gammaRamp().isIdentity());
}

} // namespace
} // namespace qm
