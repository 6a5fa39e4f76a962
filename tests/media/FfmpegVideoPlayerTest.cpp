#include "media/FfmpegVideoPlayer.h"

#include "app/Runtime.h"
#include "media/ArchiveFixtures.h"
#include "media/OpenAlSoundSystem.h"
#include "media/SceneFixtures.h"
#include "platform/FrameClock.h"
#include "platform/Settings.h"
#include "platform/YuvOverlay.h"
#include "support/MovieFixtures.h"
#include "support/RecordingSound.h"
#include "support/SoundFixtures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

constexpr const char* kClock = "movie\\clip.wav";       // one second
constexpr const char* kShortClock = "movie\\short.wav"; // 200 ms

std::string wav(int32_t frames) {
    const std::vector<uint8_t> bytes = MakeWav(Tone(44100, 1, frames), 44100, 1);
    return std::string(bytes.begin(), bytes.end());
}

// The grey a flat picture of luma `y` shows as, with the limited-range matrix or the full-range one.
int greyOf(int y, bool fullRange) {
    return fullRange ? y : int(std::lround(std::clamp((y - 16) * 255.0 / 219.0, 0.0, 255.0)));
}

// The movies of a test in their own folder, named by "CDDir"; their sounds in the game's archive; a
// headless screen; the loopback sound system as the clock, on a frame clock the test moves by hand.
class VideoPlayerTest : public testing::Test {
protected:
    VideoPlayerTest() : game({{"movie/clip.wav", wav(44100)}, {"movie/short.wav", wav(8820)}}) {
        InstallSettings().set("CDDir", movies.path());
        std::string error;
        sound = OpenAlSoundSystem::Create(
            SoundOutputKind::Loopback, [](int32_t) { return 128; }, error);
        if (!sound)
            ADD_FAILURE() << error;
        g_sound = sound.get();
    }
    ~VideoPlayerTest() override {
        g_sound = nullptr;
        InstallSettings().clear();
    }

    void makeMovie(const std::string& name, const MovieRecipe& recipe = {}) {
        std::string error;
        if (!WriteMovie(movies / name, recipe, error))
            ADD_FAILURE() << name << ": " << error;
    }

    std::unique_ptr<FfmpegVideoPlayer> makePlayer(bool hardwareOverlay = true) {
        FfmpegVideoPlayer::Options options;
        options.hardwareOverlay = hardwareOverlay;
        options.wait = [this](uint32_t ms) { waits.push_back(ms); };
        return std::make_unique<FfmpegVideoPlayer>(std::move(options));
    }

    // One frame of the game `ms` after the last: the movie's step, then the sound sweep.
    bool step(FfmpegVideoPlayer& player, uint32_t ms = 0) {
        FrameTicks += ms;
        const bool playing = player.showNextFrame();
        sound->update();
        return playing;
    }

    // The frame whose picture the overlay holds, told by its brightness.
    int32_t overlayFrame() {
        const YuvOverlay* overlay = scene.screen().overlay();
        if (!overlay)
            return -1;
        const int x = overlay->width() / 2;
        const int y = overlay->height() / 2;
        return MovieFrameOfLuma(overlay->plane(YuvOverlay::kLuma)[y * overlay->pitch(YuvOverlay::kLuma) + x]);
    }

    SceneGame game;
    SceneDisplay scene;
    ScratchFolder movies;
    std::unique_ptr<OpenAlSoundSystem> sound;
    std::vector<uint32_t> waits;
};

TEST_F(VideoPlayerTest, ALateMovieCatchesUpToTheNextKeyFrame) {
    // At sound position 0 the frame due is floor((0 + 100) / 40 + 0.5) = 3. The first step shows one
    // packet whatever is due; the next decodes frames 1 and 2 unseen, then reads on until a frame is
    // a key frame, and shows that one.
    struct Case {
        int32_t keyInterval;
        int32_t caughtUp;
    };
    for (const Case c : {Case{1, 3}, Case{2, 4}, Case{3, 3}, Case{5, 5}}) {
        SCOPED_TRACE("a key frame every " + std::to_string(c.keyInterval));
        makeMovie("late.avi", MovieRecipe{.keyInterval = c.keyInterval});
        auto player = makePlayer();
        ASSERT_TRUE(player->start("late.avi", kClock, scene.screen()));
        EXPECT_EQ(player->frameRate(), 250000);
        EXPECT_DOUBLE_EQ(player->framePeriodMs(), 40.0);
        EXPECT_EQ(player->framesShown(), -1);

        ASSERT_TRUE(step(*player));
        EXPECT_EQ(player->framesShown(), 0);
        EXPECT_EQ(overlayFrame(), 0);

        ASSERT_TRUE(step(*player));
        EXPECT_EQ(player->framesShown(), c.caughtUp);
        EXPECT_EQ(overlayFrame(), c.caughtUp);

        // Ahead of the sound now: the step waits its 10 ms and shows nothing new.
        waits.clear();
        ASSERT_TRUE(step(*player));
        EXPECT_EQ(waits, std::vector<uint32_t>{10});
        EXPECT_EQ(overlayFrame(), c.caughtUp);
        sound->stop(kClock);
    }
}

TEST_F(VideoPlayerTest, EachFrameShowsWhenTheSoundReachesIt) {
    makeMovie("clock.avi", MovieRecipe{.keyInterval = 1});
    auto player = makePlayer();
    ASSERT_TRUE(player->start("clock.avi", kClock, scene.screen()));
    ASSERT_TRUE(step(*player));
    ASSERT_TRUE(step(*player));
    ASSERT_EQ(overlayFrame(), 3);
    // 40 ms of sound, one frame; 20 ms, half of one: the first half waits.
    for (int32_t frame = 4; frame <= 8; ++frame) {
        waits.clear();
        ASSERT_TRUE(step(*player, 20));
        EXPECT_EQ(overlayFrame(), frame - 1);
        EXPECT_EQ(waits.size(), 1u);
        ASSERT_TRUE(step(*player, 20));
        EXPECT_EQ(player->framesShown(), frame);
        EXPECT_EQ(overlayFrame(), frame);
    }
}

TEST_F(VideoPlayerTest, TheMovieEndsWithItsSoundOrItsLastPacket) {
    struct Case {
        const char* what;
        const char* sound;
        int32_t frames;
        uint32_t endsAfterMs; // the last frame's time that still played, and the first that did not
        uint32_t endsByMs;
    };
    // 200 ms of sound: the sweep of the frame it ends in unloads it, the next step ends the movie.
    // 10 frames under a second of sound: frame 10 is due at 100 ms before 400 ms.
    for (const Case c : {Case{"the sound ends first", kShortClock, 25, 200, 240},
                         Case{"the packets end first", kClock, 10, 260, 300}}) {
        SCOPED_TRACE(c.what);
        makeMovie("end.avi", MovieRecipe{.frames = c.frames, .keyInterval = 1});
        auto player = makePlayer();
        ASSERT_TRUE(player->start("end.avi", c.sound, scene.screen()));
        uint32_t elapsed = 0;
        while (step(*player, elapsed == 0 ? 0 : 20) && elapsed < 2000)
            elapsed += 20;
        EXPECT_GE(elapsed, c.endsAfterMs);
        EXPECT_LE(elapsed, c.endsByMs);
        EXPECT_EQ(player->status(), -1);
        EXPECT_FALSE(step(*player)) << "an ended movie stays ended";

        // The overlay stays up until the game frees it, after it has drawn the frame after the movie.
        EXPECT_TRUE(player->isOpen());
        EXPECT_TRUE(scene.screen().overlayShown());
        player->freeOverlay();
        EXPECT_FALSE(player->isOpen());
        EXPECT_EQ(scene.screen().overlay(), nullptr);
        sound->stop(c.sound);
    }
}

TEST_F(VideoPlayerTest, ASkipStopsTheSoundAndTheNextStepEndsTheMovie) {
    makeMovie("skip.avi");
    auto player = makePlayer();
    ASSERT_TRUE(player->start("skip.avi", kClock, scene.screen()));
    ASSERT_TRUE(step(*player, 20));
    ASSERT_TRUE(sound->isActive(kClock));
    player->stop();
    EXPECT_FALSE(sound->isActive(kClock));
    EXPECT_EQ(sound->position(kClock), -1);
    EXPECT_FALSE(step(*player, 20));
    EXPECT_EQ(player->status(), -1);
}

TEST_F(VideoPlayerTest, StartPlaysItsClockOnceAtFullVolumeAndRefusesWhatItCannotPlay) {
    RecordingSound recorded;
    g_sound = &recorded;
    makeMovie("good.avi");
    makeMovie("talkie.avi", MovieRecipe{.withAudio = true});
    WriteFile(movies / "text.avi", "not a movie at all");

    const std::string tooLong = std::string(300, 'a') + ".avi";
    struct Case {
        const char* what;
        const char* movie;
        bool cdDir;
    };
    for (const Case c : {Case{"no CDDir", "good.avi", false}, Case{"a missing file", "none.avi", true},
                         Case{"a movie with an audio stream", "talkie.avi", true},
                         Case{"a file that is no movie", "text.avi", true},
                         Case{"a name too long", tooLong.c_str(), true}}) {
        SCOPED_TRACE(c.what);
        InstallSettings().clear();
        if (c.cdDir)
            InstallSettings().set("CDDir", movies.path());
        // A picture on the screen that a refused movie leaves alone.
        SDL_FillRect(scene.screen().surface(), nullptr, 0xF800);
        scene.screen().flip();
        auto player = makePlayer();
        EXPECT_FALSE(player->start(c.movie, kClock, scene.screen()));
        EXPECT_TRUE(recorded.log.empty()) << recorded.log.front();
        EXPECT_FALSE(player->isOpen());
        EXPECT_EQ(scene.shown(400, 300), 0xFF0000u);
        EXPECT_FALSE(player->showNextFrame());
    }

    InstallSettings().set("CDDir", movies.path());
    auto player = makePlayer();
    ASSERT_TRUE(player->start("good.avi", kClock, scene.screen()));
    EXPECT_EQ(recorded.log,
              (std::vector<std::string>{"play movie\\clip.wav once", "volume movie\\clip.wav 255"}));
    EXPECT_EQ(scene.shown(400, 300), 0u) << "a movie starts on a black screen";
    g_sound = sound.get();
}

TEST_F(VideoPlayerTest, TheHardwareOverlayFillsTheScreenElseTheMovieIsCentredOnBlack) {
    makeMovie("small.avi", MovieRecipe{.width = 160, .height = 96});
    const uint32_t grey = uint32_t(greyOf(MovieFrameLuma(0), false)) * 0x010101u;
    struct Case {
        bool hardware;
        SDL_Rect rect;
    };
    for (const Case c : {Case{true, {0, 0, 800, 600}}, Case{false, {320, 252, 160, 96}}}) {
        SCOPED_TRACE(c.hardware ? "hardware overlay" : "software overlay");
        auto player = makePlayer(c.hardware);
        ASSERT_TRUE(player->start("small.avi", kClock, scene.screen()));
        ASSERT_TRUE(step(*player));
        const SDL_Rect rect = player->displayRect();
        EXPECT_EQ(std::vector<int>({rect.x, rect.y, rect.w, rect.h}),
                  std::vector<int>({c.rect.x, c.rect.y, c.rect.w, c.rect.h}));
        // Inside the rectangle the picture, outside it black.
        for (const auto& [x, y] :
             {std::pair{c.rect.x, c.rect.y}, std::pair{c.rect.x + c.rect.w - 1, c.rect.y + c.rect.h - 1}})
            EXPECT_NEAR(int(scene.shown(x, y) & 0xFF), int(grey & 0xFF), 2) << x << "," << y;
        if (!c.hardware) {
            EXPECT_EQ(scene.shown(c.rect.x - 1, c.rect.y), 0u);
            EXPECT_EQ(scene.shown(c.rect.x, c.rect.y + c.rect.h), 0u);
            EXPECT_EQ(scene.shown(0, 0), 0u);
        }
        player->stop();
        player->freeOverlay();
    }
}

TEST_F(VideoPlayerTest, ALaterMovieOfAnotherSizeGetsANewOverlay) {
    makeMovie("first.avi", MovieRecipe{.width = 64, .height = 48});
    makeMovie("second.avi", MovieRecipe{.width = 96, .height = 70});
    auto player = makePlayer();
    ASSERT_TRUE(player->start("first.avi", kClock, scene.screen()));
    ASSERT_TRUE(step(*player));
    const YuvOverlay* first = scene.screen().overlay();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 64);

    // Started in the frame the first ended, before its overlay was freed.
    ASSERT_TRUE(player->start("second.avi", kShortClock, scene.screen()));
    const YuvOverlay* second = scene.screen().overlay();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width(), 96);
    EXPECT_EQ(second->height(), 70);
    EXPECT_EQ(second->chromaHeight(), 35);
    EXPECT_FALSE(scene.screen().overlayShown()) << "nothing of the first movie stays on the black screen";
    ASSERT_TRUE(step(*player));
    EXPECT_EQ(overlayFrame(), 0);
    EXPECT_TRUE(scene.screen().overlayShown());
}

TEST_F(VideoPlayerTest, OtherPixelFormatsAreConvertedAndFullRangeShowsWithItsOwnMatrix) {
    struct Case {
        const char* what;
        MovieCodec codec;
        SDL_YUV_CONVERSION_MODE conversion;
        bool fullRange;
    };
    const int32_t frame = 20; // a bright frame, where the two ranges differ most
    for (const Case c : {Case{"4:2:0, limited range", MovieCodec::Mpeg4, SDL_YUV_CONVERSION_AUTOMATIC, false},
                         Case{"4:2:2, full range", MovieCodec::Mjpeg, SDL_YUV_CONVERSION_JPEG, true}}) {
        SCOPED_TRACE(c.what);
        makeMovie("format.avi", MovieRecipe{.frames = 25, .keyInterval = 1, .codec = c.codec});
        auto player = makePlayer();
        ASSERT_TRUE(player->start("format.avi", kClock, scene.screen()));
        // Frame 20 is due at 700 ms of sound.
        ASSERT_TRUE(step(*player, 700));
        ASSERT_TRUE(step(*player));
        ASSERT_EQ(player->framesShown(), frame);
        const YuvOverlay* overlay = scene.screen().overlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->conversion(), c.conversion);
        EXPECT_EQ(overlayFrame(), frame);
        // The chroma planes are 4:2:0 whatever the movie's own; grey has no colour.
        EXPECT_NEAR(overlay->plane(YuvOverlay::kU)[overlay->pitch(YuvOverlay::kU) * 10 + 10], 128, 2);
        EXPECT_NEAR(overlay->plane(YuvOverlay::kV)[overlay->pitch(YuvOverlay::kV) * 23 + 31], 128, 2);
        const int shown = int(scene.shown(400, 300) & 0xFF);
        EXPECT_NEAR(shown, greyOf(MovieFrameLuma(frame), c.fullRange), 3);
        EXPECT_GT(std::abs(shown - greyOf(MovieFrameLuma(frame), !c.fullRange)), 8) << "not the other matrix";
        player->stop();
        sound->update();
    }
}

TEST_F(VideoPlayerTest, ClearingTheScreenBlacksItUnderAnOpenOverlayOnly) {
    makeMovie("small.avi", MovieRecipe{.width = 160, .height = 96});
    auto player = makePlayer(false);
    SDL_Surface* surface = scene.screen().surface();
    player->clearScreen();
    SDL_FillRect(surface, nullptr, 0xF800);
    player->clearScreen();
    EXPECT_EQ(static_cast<uint16_t*>(surface->pixels)[0], 0xF800) << "no overlay: nothing to clear";

    ASSERT_TRUE(player->start("small.avi", kClock, scene.screen()));
    ASSERT_TRUE(step(*player));
    SDL_FillRect(surface, nullptr, 0xF800); // what a window that was away may have left
    player->clearScreen();
    EXPECT_EQ(static_cast<uint16_t*>(surface->pixels)[0], 0u);
    EXPECT_EQ(scene.shown(0, 0), 0u);
    EXPECT_NE(scene.shown(400, 300), 0u) << "the movie's picture stays over the black";
}

TEST_F(VideoPlayerTest, ADamagedMovieEndsLikeAReadErrorWithoutACrash) {
    makeMovie("whole.avi", MovieRecipe{.frames = 25, .keyInterval = 5});
    const std::string whole = ReadFile(movies / "whole.avi");
    // The headers kept, the pictures' packets cut in the middle, or every seventh byte of them changed.
    const size_t packets = whole.find("movi");
    ASSERT_NE(packets, std::string::npos);
    const std::string cut = whole.substr(0, packets + (whole.size() - packets) / 2);
    std::string garbled = whole;
    for (size_t at = packets + 64; at < garbled.size(); at += 7)
        garbled[at] = char(garbled[at] * 31 + 17);
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t endsByMs;
    };
    // Cut in the middle, the movie ends where its packets do; garbled, it ends with its sound at the
    // latest (the decoder drops what it cannot read).
    for (const Case& c : {Case{"cut", cut, 700}, Case{"garbled", garbled, 1100}}) {
        SCOPED_TRACE(c.what);
        WriteFile(movies / "damaged.avi", c.bytes);
        auto player = makePlayer();
        ASSERT_TRUE(player->start("damaged.avi", kClock, scene.screen()));
        uint32_t elapsed = 0;
        while (step(*player, 20) && elapsed < 3000)
            elapsed += 20;
        EXPECT_LE(elapsed, c.endsByMs);
        EXPECT_EQ(player->status(), -1);
        player->freeOverlay();
        sound->stop(kClock);
    }
}

} // namespace
} // namespace qm::test
