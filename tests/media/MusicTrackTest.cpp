/*
 * Drives a MusicTrack frame by frame against a RecordingSound and checks the tracks it starts and
 * stops and the volumes it sets. The fixture points the global g_sound at the recorder for the
 * life of each test and puts the old pointer back afterwards. The track reads its volume through a
 * lambda that returns musicVolume for kMusicVolumeOption and -1 for any other index. Each test
 * calls request, restoreTrack or reset and then runs update() once per frame, either by hand or
 * through settle().
 */
#include "media/MusicTrack.h"

#include "app/Runtime.h"
#include "media/SoundSystem.h"
#include "support/RecordingSound.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

class MusicTrackTest : public testing::Test {
protected:
    // std::exchange installs the recorder and keeps the previous global in one step. The
    // destructor needs that value to restore it.
    MusicTrackTest() : m_previous(std::exchange(g_sound, &sound)) {}
    ~MusicTrackTest() override { g_sound = m_previous; }

    // Frames until the music is steady again; their count.
    int32_t settle() {
        int32_t frames = 0;
        do {
            music.update();
            ++frames;
        } while (music.state() != MusicTrack::Steady && frames < 10000);
        return frames;
    }

    RecordingSound sound;
    int32_t musicVolume = 255;
    MusicTrack music{
        [this](int32_t index) { return index == MusicTrack::kMusicVolumeOption ? musicVolume : -1; }};

private:
    SoundSystem* m_previous;
};

TEST_F(MusicTrackTest, StartsWithNoTrackAndFadesTheFirstOneInOneStepAFrame) {
    EXPECT_STREQ(music.current(), "Empty");
    EXPECT_STREQ(music.wanted(), "Empty");
    EXPECT_EQ(music.target(), 255);
    EXPECT_EQ(music.savedTrack(), "Empty");

    music.request("music\\theme.wav");
    // The first update after a request only moves from Steady to FadingOut. Nothing is stopped or
    // played yet.
    music.update(); // steady: a change is wanted
    EXPECT_EQ(music.state(), MusicTrack::FadingOut);
    EXPECT_EQ(music.savedTrack(), "music\\theme.wav") << "while fading out, the wanted track";
    // The level starts at 0, so the fade-out has nothing to step down. The very next frame stops
    // "Empty" and starts the new track looping at volume 0.
    music.update(); // already at 0: the swap
    EXPECT_EQ(sound.startsAndStops(),
              (std::vector<std::string>{"stop Empty", "play music\\theme.wav looping"}));
    EXPECT_EQ(sound.volumes, (std::vector<int32_t>{0}));
    EXPECT_EQ(music.state(), MusicTrack::FadingIn);

    // A full fade from 0 to 255 takes 255 frames, and one more to become steady.
    EXPECT_EQ(settle(), 256);
    // The 257 volumes are the 0 set at the swap, 1 through 255 from the 255 fade frames, and one
    // more 255 from the frame that turns steady.
    ASSERT_EQ(sound.volumes.size(), 257u);
    for (int32_t i = 0; i <= 255; ++i)
        EXPECT_EQ(sound.volumes[size_t(i)], i);
    EXPECT_EQ(sound.volumes.back(), 255);
    EXPECT_EQ(music.savedTrack(), "music\\theme.wav");
}

TEST_F(MusicTrackTest, AVolumeChangeAppliesAtOnceWithoutAFade) {
    music.request("a.wav");
    settle();
    // settle is a do-while, so this second call runs at least one frame in the steady state.
    settle();
    sound.volumes.clear();
    musicVolume = 90;
    music.update();
    EXPECT_EQ(sound.volumes, (std::vector<int32_t>{90}));
    EXPECT_EQ(music.level(), 90);
    EXPECT_EQ(music.state(), MusicTrack::Steady);
    music.update();
    EXPECT_EQ(sound.volumes.size(), 1u) << "steady: nothing more";
}

TEST_F(MusicTrackTest, ANewTrackFadesOutTheOldOneFirst) {
    music.request("a.wav");
    settle();
    settle();
    sound.log.clear();
    sound.volumes.clear();

    music.request("B.WAV");
    int32_t frames = 0;
    while (sound.startsAndStops().empty() && frames < 1000) {
        music.update();
        ++frames;
    }
    // One frame notices the request, 255 step down to 0, the next swaps the tracks.
    EXPECT_EQ(frames, 257);
    EXPECT_EQ(sound.startsAndStops(), (std::vector<std::string>{"stop a.wav", "play B.WAV looping"}));
    EXPECT_EQ(sound.volumes.front(), 254);
    EXPECT_EQ(sound.volumes[254], 0);

    // The same track in another case is no change.
    settle();
    // "b.wav" differs from the playing "B.WAV" only in case, so it counts as no change and the
    // state stays Steady.
    music.request("b.wav");
    music.update();
    EXPECT_EQ(music.state(), MusicTrack::Steady);
}

TEST_F(MusicTrackTest, TheTrackThatFadesOutWantedAgainFadesBackInWithoutARestart) {
    music.request("a.wav");
    settle();
    settle();
    sound.log.clear();

    music.request("b.wav");
    for (int i = 0; i < 100; ++i)
        music.update();
    // One frame notices the request and 99 frames step down, so the level is 255 - 99 = 156.
    EXPECT_EQ(music.level(), 156);
    music.request("a.wav");
    // Re-requesting a.wav does not reverse the fade-out. The level keeps falling 156 steps to 0,
    // turns in one frame, climbs 255 steps and takes one frame to become steady. The fading track
    // is never restarted.
    EXPECT_EQ(settle(), 156 + 1 + 255 + 1) << "down to 0, the turn, and up again";
    EXPECT_TRUE(sound.startsAndStops().empty()) << "a.wav was neither stopped nor started again";
    EXPECT_EQ(music.level(), 255);

    // Another request while fading in turns the fade around at once.
    music.request("b.wav");
    while (music.state() != MusicTrack::FadingIn)
        music.update();
    music.update();
    music.update();
    EXPECT_EQ(music.level(), 2);
    music.request("c.wav");
    // Unlike the fade-out above, a fade-in turns around in the same frame and keeps its level of
    // 2.
    music.update();
    EXPECT_EQ(music.state(), MusicTrack::FadingOut);
    EXPECT_EQ(music.level(), 2);
    settle();
    EXPECT_EQ(sound.startsAndStops().back(), "play c.wav looping");
}

TEST_F(MusicTrackTest, ResetStopsTheTrackAndALoadedGameFadesOverToItsOwn) {
    music.request("a.wav");
    settle();
    settle();
    sound.log.clear();
    musicVolume = 40;
    // reset stops the playing track at once. It takes the target from the option as it stands now,
    // so musicVolume of 40 becomes the target.
    music.reset();
    EXPECT_EQ(sound.startsAndStops(), (std::vector<std::string>{"stop a.wav"}));
    EXPECT_STREQ(music.current(), "Empty");
    EXPECT_EQ(music.level(), 0);
    EXPECT_EQ(music.target(), 40);

    music.restoreTrack("saved.wav");
    EXPECT_STREQ(music.wanted(), "saved.wav");
    settle();
    settle();
    EXPECT_EQ(sound.startsAndStops().back(), "play saved.wav looping");
    EXPECT_EQ(music.level(), 40);
}

} // namespace
} // namespace qm::test
