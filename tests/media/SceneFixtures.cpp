/*
 * Builds the inputs and harness of scene tests: a colour table, TIFF backgrounds and animation
 * parts as bytes, a game archive written to a scratch folder and installed as g_resources, and a
 * headless screen and display installed as g_screen and g_display. SceneGame and SceneDisplay set
 * process-wide state in their constructors and undo it in their destructors, so that state lasts
 * exactly as long as the object. A test renders through SceneDisplay::frame, then reads single
 * pixels with shown or compares the whole presented picture with ExpectGolden.
 */
#include "media/SceneFixtures.h"

#include "app/Runtime.h"
#include "media/ArchiveBuilder.h"
#include "media/Display.h"
#include "platform/FrameClock.h"
#include "platform/GammaRamp.h"
#include "support/MediaFixtures.h"
#include "support/SdlTestEnvironment.h"

#include <cstdlib>
#include <filesystem>

#include <SDL_image.h>
#include <gtest/gtest.h>

namespace qm::test {

// The top byte of each entry is alpha, so kFaint and kSolid differ only in alpha (0x0A against
// 0x0B). Every channel keeps only the bits a 5-6-5 pixel holds: 0xF8 for red and blue, 0xFC for
// green.
ColourTable SceneColours() {
    ColourTable table;
    table.setColour(kClear, 0x00000000);
    table.setColour(kRed, 0xFFF80000);
    table.setColour(kGreen, 0xFF00FC00);
    table.setColour(kBlue, 0xFF0000F8);
    table.setColour(kYellow, 0xFFF8FC00);
    table.setColour(kWhite, 0xFFF8FCF8);
    table.setColour(kFaint, 0x0AF80000);
    table.setColour(kSolid, 0x0BF80000);
    table.setColour(kShade, 0x80000000);
    table.setColour(kMagenta, 0xFFF800F8);
    return table;
}

// Samples are packed row by row, three bytes per pixel in R, G, B order, taken from bits 23-16,
// 15-8 and 7-0 of the pattern's value; any bits above 23 are dropped.
std::string BackgroundTiff(int32_t width, int32_t height, const BackgroundPattern& pattern) {
    TiffFixture fixture;
    fixture.width = uint32_t(width);
    fixture.height = uint32_t(height);
    // Sixty-four rows per strip splits a tall background into several strips, for example 480 rows
    // into 8.
    fixture.rowsPerStrip = 64;
    fixture.compression = 8; // deflate keeps the archive small
    std::vector<uint8_t> samples;
    samples.reserve(size_t(width) * size_t(height) * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = pattern(x, y);
            samples.push_back(uint8_t(rgb >> 16));
            samples.push_back(uint8_t(rgb >> 8));
            samples.push_back(uint8_t(rgb));
        }
    }
    std::vector<uint8_t> bytes = MakeTiff(fixture, samples);
    return std::string(bytes.begin(), bytes.end());
}

uint32_t BandPattern(int32_t x, int32_t y) {
    // Colours with no bits below the 5-6-5 steps, so the picture converts without dithering.
    static const uint32_t kBands[] = {0x304860, 0x586830, 0x603848, 0x383858};
    // Every hundredth row, starting at row 0, is grey 0x808080, which is also exact in 5-6-5.
    // Other pixels take the band of their column: x = 250 gives band 2, 0x603848, and x = 450
    // wraps back to band 0.
    if (y % 100 == 0)
        return 0x808080;
    return kBands[(x / 100) % 4];
}

// Every pixel gets the same colour index, and placeX and placeY pass through to Picture unchanged.
MultRecordSource Block(const std::string& name, int32_t width, int32_t height, uint16_t colour, float placeX,
                       float placeY) {
    return Picture(name, "", width, height, std::vector<uint16_t>(size_t(width) * size_t(height), colour),
                   placeX, placeY);
}

MultRecordSource Framed(const std::string& name, int32_t width, int32_t height, uint16_t fill,
                        uint16_t border, float placeX, float placeY) {
    std::vector<uint16_t> indices(size_t(width) * size_t(height), fill);
    // Only the outer ring is overwritten. In a 4 x 3 part, the pixels (1, 1) and (2, 1) keep
    // `fill` and the other ten get `border`, and a part 1 or 2 pixels wide or high is all border.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                indices[size_t(y * width + x)] = border;
        }
    }
    return Picture(name, "", width, height, indices, placeX, placeY);
}

std::string AnimationFile(const std::vector<MultChunkSource>& frames) {
    // The animation is written with SceneColours() as its table, so SceneColour indices in the
    // frames select those colours.
    MultWriteResult result = MakeMult(SceneColours(), frames);
    return std::string(result.bytes.begin(), result.bytes.end());
}

SceneGame::SceneGame(const std::vector<TreeFile>& files) {
    // The files are written under src and packed into block0.dat in the same scratch folder, which
    // is then opened as m_store's only archive.
    WriteTree(m_folder / "src", files);
    ArchiveBuildOptions options;
    options.sourceFolder = m_folder / "src";
    options.outputPath = m_folder / "block0.dat";
    std::string error;
    // A failure is reported without stopping the test, so the constructor still finishes and the
    // globals are set even when the archive is missing.
    if (!BuildArchive(options, error) || !m_store.openArchives({options.outputPath}, error))
        ADD_FAILURE() << "the scene's archive: " << error;
    // The previous layout code is saved before being overwritten so that the destructor can put it
    // back.
    m_savedLayout = ScreenLayoutCode;
    ScreenLayoutCode = 16;
    g_resources = &m_store;
}

SceneGame::~SceneGame() {
    // g_resources is cleared in the body, before members such as m_store are destroyed.
    g_resources = nullptr;
    ScreenLayoutCode = m_savedLayout;
}

SceneDisplay::SceneDisplay(int32_t buffers) {
    UseSdlVideo();
    m_screen = Screen::Open(PresentationMode::Headless, ScreenFormat::Rgb565, buffers);
    // Nothing else can run without a screen, so a failed open ends the process rather than leaving
    // m_screen null.
    if (!m_screen)
        std::abort();
    // FrameTicks is zeroed before the Display is made, so the display starts from time 0 and each
    // frame() step counts from there.
    FrameTicks = 0;
    m_display = std::make_unique<Display>(*m_screen);
    g_screen = m_screen.get();
    g_display = m_display.get();
    // Gamma control is attached last, once g_screen and g_display point at live objects.
    SetGammaControl(m_screen.get());
}

SceneDisplay::~SceneDisplay() {
    // Teardown reverses setup: gamma control is detached and the globals cleared first. The
    // Display, built on m_screen, is then reset explicitly before m_screen is released.
    SetGammaControl(nullptr);
    g_display = nullptr;
    g_screen = nullptr;
    m_display.reset();
    FrameTicks = 0;
}

void SceneDisplay::frame(uint32_t step) {
    // The clock moves before rendering, so the first frame(20) after construction renders at
    // FrameTicks 20, not 0.
    FrameTicks += step;
    m_display->render();
}

uint32_t SceneDisplay::shown(int32_t x, int32_t y) const {
    // Each call copies the whole presented picture, three bytes per pixel in rows of
    // Screen::kWidth; pixel (1, 0) starts at byte 3.
    const std::vector<uint8_t> rgb = m_screen->presentedRgb();
    const size_t at = (size_t(y) * Screen::kWidth + size_t(x)) * 3;
    return uint32_t(rgb[at]) << 16 | uint32_t(rgb[at + 1]) << 8 | rgb[at + 2];
}

void ExpectGolden(const Screen& screen, const std::string& name) {
    const std::filesystem::path golden =
        std::filesystem::path(QM_TEST_DATA_DIR) / "display" / (name + ".png");
    // Only the exact value "1" switches to writing; any other value, or no variable at all,
    // compares.
    const char* update = std::getenv("QM_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        std::string error;
        // In update mode nothing is compared: the presented picture becomes the golden and the
        // function returns.
        EXPECT_TRUE(screen.writePresentedPng(golden.string(), error)) << error;
        return;
    }
    SDL_Surface* loaded = IMG_Load(golden.string().c_str());
    ASSERT_NE(loaded, nullptr) << "no golden " << golden << " (QM_UPDATE_GOLDENS=1 writes it)";
    // Converting to RGB24 gives three bytes per pixel in the same order as presentedRgb, whatever
    // format the PNG was stored in.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->w, Screen::kWidth);
    ASSERT_EQ(image->h, Screen::kHeight);
    const std::vector<uint8_t> shown = screen.presentedRgb();
    int32_t differing = 0;
    int32_t firstX = -1;
    int32_t firstY = -1;
    for (int32_t y = 0; y < image->h; ++y) {
        // Rows are stepped by the surface's pitch, which can exceed width * 3, while the presented
        // buffer is packed.
        const auto* row = static_cast<const uint8_t*>(image->pixels) + y * image->pitch;
        for (int32_t x = 0; x < image->w; ++x) {
            const uint8_t* expected = row + x * 3;
            const uint8_t* actual = shown.data() + (size_t(y) * Screen::kWidth + size_t(x)) * 3;
            if (expected[0] != actual[0] || expected[1] != actual[1] || expected[2] != actual[2]) {
                // The post-increment counts every differing pixel but records only the first one
                // met in row-major order.
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    SDL_FreeSurface(image);
    if (differing != 0) {
        const std::filesystem::path actual =
            std::filesystem::path(testing::TempDir()) / (name + "-actual.png");
        std::string error;
        // The actual picture is saved for inspection. A failure to write it is not checked, and
        // the failure below is added either way.
        screen.writePresentedPng(actual.string(), error);
        ADD_FAILURE() << name << ": " << differing << " pixels differ from the golden, the first at ("
                      << firstX << ", " << firstY << "); the picture is in " << actual;
    }
}

} // namespace qm::test
