/*
 * Plays the sounds of one built test archive through a loopback OpenAlSoundSystem and checks what
 * the system reports against a frame clock that each test moves by hand. The reports checked are
 * slot numbers, positions in milliseconds, lip-sync values and subtitles. The system also renders
 * a real mix, and each test measures its loudest sample. Before the system is created, the fixture
 * points g_subtitles at the archive's subtitle table. Each frame() adds milliseconds to the global
 * FrameTicks and then calls update(), which sweeps finished sounds together with their resources
 * and subtitles. Volumes come from the fixture's options map, which the tests change between
 * calls.
 */
#include "media/OpenAlSoundSystem.h"

#include "app/Runtime.h"
#include "media/ArchiveFixtures.h"
#include "media/SceneFixtures.h"
#include "media/SubtitleTable.h"
#include "platform/FrameClock.h"
#include "support/SoundFixtures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

std::string text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string wav(int32_t rate, int32_t channels, int32_t frames) {
    // The archive stores text, so the generated tone's bytes are copied into a std::string
    // unchanged.
    return text(MakeWav(Tone(rate, channels, frames), rate, channels));
}

// The sounds of the tests, in one archive with a subtitles table:
//   sfx\door.wav, sfx\efdoor.wav, efloose.wav  200 ms at 44100 Hz
//   speech\hello.wav                            500 ms, with a lip-sync track (steps 0, 1, 2, 3, ...)
//   speech\slow.wav, speech\fast.wav            the same 317 ms at 22050 and at 44100 Hz
//   music\theme.wav                             500 ms of stereo Ogg Vorbis at 22050 Hz in a RIFF file
//   sfx\broken.wav                              no sound at all
std::vector<TreeFile> soundFiles() {
    return {
        {"sfx/door.wav", wav(44100, 1, 8820)},
        {"sfx/efdoor.wav", wav(44100, 1, 8820)},
        {"efloose.wav", wav(44100, 1, 8820)},
        {"speech/hello.wav", wav(44100, 1, 22050)},
        {"speech/hello.art", text({0xE4, 0xE4, 0xE4, 0xE4, 0xE4, 0xE4, 0xE4, 0xE4, 8, 0, 0xFF, 0xFE})},
        {"speech/slow.wav", wav(22050, 1, 7000)},
        {"speech/fast.wav", wav(44100, 1, 14000)},
        {"music/theme.wav", text(WrapOggInRiff(MakeOggVorbis(Tone(22050, 2, 11025), 22050, 2)))},
        {"sfx/broken.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk"},
        {"BACK/room.tif", "not a sound"},
        {"sound/subtitres.sub", Utf16(u"*hello.wav\nHello!\n*sfx\\door.wav\nKnock.\n")},
    };
}

// A loopback sound system over the test archive, on a frame clock the test moves by hand.
class SoundSystemTest : public testing::Test {
protected:
    // Building the SceneGame from soundFiles() comes first. The constructor body then reads the
    // subtitle table from g_resources.
    SoundSystemTest() : game(soundFiles()) {
        FrameTicks = 0;
        g_subtitles = static_cast<SubtitleTable*>(g_resources->Get("sound\\subtitres.sub"));
        std::string error;
        sound = OpenAlSoundSystem::Create(
            SoundOutputKind::Loopback, [this](int32_t index) { return options[index]; }, error);
        if (!sound)
            ADD_FAILURE() << error;
    }
    ~SoundSystemTest() override {
        // The sound system is destroyed first, while g_subtitles still points at the table, and
        // only then is the pointer cleared.
        sound.reset();
        g_subtitles = nullptr;
        FrameTicks = 0;
    }

    // One frame of the game, `ms` after the last: the sweep.
    void frame(uint32_t ms = 20) {
        // Only the clock moves the sounds. Positions are read from FrameTicks, so each 20 ms frame
        // advances every playing sound by 20 ms.
        FrameTicks += ms;
        sound->update();
    }

    bool resourceLoaded(const char* name) {
        const int32_t row = g_resources->find(name);
        // A row counts as loaded only while its entry still holds a cached object. A released
        // resource reads as not loaded.
        return row >= 0 && g_resources->entry(row).cached != nullptr;
    }

    std::u16string subtitle() {
        const char16_t* shown = g_subtitles ? g_subtitles->shownText() : nullptr;
        return shown ? std::u16string(shown) : u"";
    }

    // The loudest sample of the last piece of the mix.
    float peak() {
        float loudest = 0.0f;
        // lastRender() holds the samples of the most recent piece the loopback device mixed, so
        // the peak measures only that piece.
        for (float sample : sound->device().lastRender())
            loudest = std::max(loudest, std::fabs(sample));
        return loudest;
    }

    SceneGame game;
    std::map<int32_t, int32_t> options{{0, 128}, {1, 128}, {2, 128}, {5, 1}};
    std::unique_ptr<OpenAlSoundSystem> sound;
};

TEST_F(SoundSystemTest, EffectsTakeOption1AndEveryOtherSoundOption0) {
    EXPECT_TRUE(OpenAlSoundSystem::IsEffectName("sfx\\efdoor.wav"));
    EXPECT_TRUE(OpenAlSoundSystem::IsEffectName("a\\b\\EFdoor.wav"));
    EXPECT_FALSE(OpenAlSoundSystem::IsEffectName("sfx\\door.wav"));
    EXPECT_FALSE(OpenAlSoundSystem::IsEffectName("ef\\door.wav"));
    // The ef prefix counts only on a file name that sits inside a folder. A folder named ef does
    // not count, and neither does a top-level efloose.wav.
    EXPECT_FALSE(OpenAlSoundSystem::IsEffectName("efloose.wav")) << "no folder: an ordinary sound";

    // Heard through the mix: the silenced option leaves its sounds out.
    struct Case {
        const char* name;
        bool effect;
    };
    for (const Case& c :
         {Case{"sfx\\efdoor.wav", true}, Case{"sfx\\door.wav", false}, Case{"efloose.wav", false}}) {
        for (const bool effectsOn : {true, false}) {
            // "Effects on" means option 1, the effects volume, is full and option 0, the volume
            // for every other sound, is 0. "Off" swaps them. A sound is heard only when its kind
            // matches the option that is up.
            options[0] = effectsOn ? 0 : 255;
            options[1] = effectsOn ? 255 : 0;
            sound->play(c.name, false);
            frame();
            frame();
            EXPECT_EQ(peak() > 0.1f, c.effect == effectsOn)
                << c.name << (effectsOn ? " with effects on" : " with effects off");
            sound->stop(c.name);
        }
    }
}

TEST_F(SoundSystemTest, VolumesAreClampedAndApplyToTheLoadedSound) {
    EXPECT_FLOAT_EQ(OpenAlSoundSystem::GainOf(-40), 0.0f);
    // The gain is the volume over 255, clamped to 0..1. For example, 51 gives 0.2, -40 gives 0 and
    // 1000 gives 1.
    EXPECT_FLOAT_EQ(OpenAlSoundSystem::GainOf(51), 0.2f);
    EXPECT_FLOAT_EQ(OpenAlSoundSystem::GainOf(1000), 1.0f);
    EXPECT_EQ(sound->setVolume("sfx\\door.wav", 100), -1) << "not loaded";

    sound->play("sfx\\door.wav", false);
    // Names match without regard to case. The return of 0 means the loaded sound took the volume.
    EXPECT_EQ(sound->setVolume("SFX\\DOOR.WAV", 255), 0);
    frame();
    frame();
    const float full = peak();
    EXPECT_EQ(sound->setVolume("sfx\\door.wav", 51), 0);
    frame();
    frame();
    // The ratio of two peaks of the same tone checks the 0.2 gain in the rendered mix itself.
    EXPECT_NEAR(peak() / full, 0.2f, 0.01f);
    sound->setVolume("sfx\\door.wav", -3);
    frame();
    frame();
    EXPECT_EQ(peak(), 0.0f);
}

TEST_F(SoundSystemTest, PositionsFollowTheFrameClockAtTheSoundsOwnRate) {
    sound->play("speech\\slow.wav", false);
    sound->play("speech\\fast.wav", false);
    int32_t slowEnd = 0, fastEnd = 0;
    for (int32_t n = 1; n <= 30; ++n) {
        frame();
        if (n <= 15) {
            // 22050 Hz reports the same milliseconds as 44100 Hz: both exactly the frame clock's.
            EXPECT_EQ(sound->position("speech\\slow.wav"), 20 * n) << "frame " << n;
            EXPECT_EQ(sound->position("speech\\fast.wav"), 20 * n) << "frame " << n;
        }
        if (!slowEnd && !sound->isActive("speech\\slow.wav"))
            slowEnd = n;
        if (!fastEnd && !sound->isActive("speech\\fast.wav"))
            fastEnd = n;
    }
    // 7000 samples at 22050 Hz and 14000 at 44100 Hz are each about 317 ms. Both sounds are still
    // active at 300 ms (frame 15) and are gone at 320 ms (frame 16).
    EXPECT_EQ(slowEnd, 16) << "317 ms of sound end in the frame at 320 ms";
    EXPECT_EQ(fastEnd, slowEnd);
}

TEST_F(SoundSystemTest, TheLipSyncValueFollowsTheTalkingSoundsTrack) {
    EXPECT_EQ(sound->lipSyncValue(), 0) << "no talking slot";
    sound->play("sfx\\door.wav", false);
    // Only a sound with a lip-sync track becomes the talking slot, here speech\hello.wav with its
    // .art file. door.wav has no track.
    EXPECT_EQ(sound->talkingSlot(), -1) << "a sound without a track does not talk";
    const int32_t slot = sound->load("speech\\hello.wav", false);
    // load alone already makes the slot the talking one, before play starts it.
    EXPECT_EQ(sound->talkingSlot(), slot);
    sound->play("speech\\hello.wav", false);
    FrameTicks = 24; // 1058 samples: step 2, bits 4-5 of the first byte
    EXPECT_EQ(sound->lipSyncValue(), 2);
    FrameTicks = 35; // step 3
    EXPECT_EQ(sound->lipSyncValue(), 3);
    FrameTicks = 47; // step 4, the second byte's first
    EXPECT_EQ(sound->lipSyncValue(), 0);
    // With four steps to a byte, step 17 falls in byte 4 at step 1 and step 34 falls in byte 8.
    // Byte 8 lies past the end of the 8-byte track, so the value is 0.
    FrameTicks = 200; // step 17: byte 4, step 1
    EXPECT_EQ(sound->lipSyncValue(), 1);
    FrameTicks = 400; // step 34: past the 8-byte track
    EXPECT_EQ(sound->lipSyncValue(), 0);
    sound->stop("speech\\hello.wav");
    EXPECT_EQ(sound->lipSyncValue(), 0);
}

TEST_F(SoundSystemTest, OggInTheDataChunkPlaysToItsEnd) {
    sound->play("music\\theme.wav", false);
    frame();
    EXPECT_GT(peak(), 0.1f);
    for (int n = 2; n <= 5; ++n)
        frame();
    // Five 20 ms frames give 100 ms.
    EXPECT_EQ(sound->position("music\\theme.wav"), 100);
    int32_t end = 0;
    for (int32_t n = 6; n <= 40 && !end; ++n) {
        frame();
        if (!sound->isActive("music\\theme.wav"))
            end = n;
    }
    // 11025 stereo frames at 22050 Hz last 500 ms, so the sound ends in frame 25.
    EXPECT_EQ(end, 25) << "500 ms";
    EXPECT_EQ(sound->position("music\\theme.wav"), -1) << "swept";
}

TEST_F(SoundSystemTest, PlayingALoadedSoundStartsItsOwnSlot) {
    const int32_t slot = sound->load("sfx\\door.wav", false);
    ASSERT_GE(slot, 0);
    EXPECT_FALSE(sound->isActive("sfx\\door.wav")) << "loaded, not started";
    sound->play("sfx\\door.wav", false);
    // play reuses the slot that load reserved instead of taking a new one.
    EXPECT_EQ(sound->findSlot("sfx\\door.wav"), slot);
    frame();
    frame();
    EXPECT_EQ(sound->position("sfx\\door.wav"), 40);
    sound->play("SFX\\Door.wav", false);
    EXPECT_EQ(sound->findSlot("sfx\\door.wav"), slot) << "no second slot";
    frame();
    EXPECT_EQ(sound->position("sfx\\door.wav"), 60) << "a playing sound plays on";
    sound->pause("sfx\\door.wav", true);
    frame();
    sound->play("sfx\\door.wav", false);
    frame();
    // The paused frame does not count. From 60 ms, only the frame after resuming adds 20 ms.
    EXPECT_EQ(sound->position("sfx\\door.wav"), 80) << "a paused one goes on from where it stood";
}

TEST_F(SoundSystemTest, PausedIsActiveFinishedIsSweptWithItsResourceAndSubtitle) {
    sound->play("sfx\\door.wav", false);
    EXPECT_EQ(subtitle(), u"Knock.");
    frame();
    frame();
    sound->pause("sfx\\door.wav", true);
    EXPECT_EQ(subtitle(), u"") << "pausing hides the subtitle";
    for (int n = 0; n < 20; ++n)
        frame();
    EXPECT_TRUE(sound->isActive("sfx\\door.wav"));
    // Twenty paused frames leave the position at the 40 ms it had reached before the pause.
    EXPECT_EQ(sound->position("sfx\\door.wav"), 40);
    sound->pause("sfx\\door.wav", false);
    EXPECT_EQ(subtitle(), u"Knock.") << "resuming shows it again";

    int32_t frames = 0;
    while (sound->isActive("sfx\\door.wav") && frames < 50) {
        frame();
        ++frames;
    }
    // 40 ms played plus 8 × 20 ms makes the full 200 ms of door.wav.
    EXPECT_EQ(frames, 8) << "the other 160 ms";
    EXPECT_EQ(sound->position("sfx\\door.wav"), -1);
    EXPECT_FALSE(resourceLoaded("sfx\\door.wav"));
    EXPECT_EQ(subtitle(), u"");

    // A sound that was loaded and never started is swept at the next frame.
    sound->load("sfx\\door.wav", false);
    // A slot that was loaded but never played is swept at the next update, just like a finished
    // one.
    frame();
    EXPECT_EQ(sound->findSlot("sfx\\door.wav"), -1);
}

TEST_F(SoundSystemTest, SubtitlesAreFoundByFileNameThenWholeNameAndFollowTheSwitch) {
    sound->play("speech\\HELLO.wav", false);
    // The table's key is "*hello.wav", so "speech\HELLO.wav" is found by the part after its last
    // backslash, without regard to case. shownName keeps the name exactly as it was played.
    EXPECT_EQ(subtitle(), u"Hello!") << "by the name after the last backslash";
    EXPECT_STREQ(g_subtitles->shownName(), "speech\\HELLO.wav");
    sound->play("sfx\\door.wav", false);
    // No key matches "door.wav" on its own, so the whole name "sfx\door.wav" is used. The new
    // sound's subtitle replaces Hello!.
    EXPECT_EQ(subtitle(), u"Knock.") << "by the whole name";
    sound->stop("speech\\hello.wav");
    EXPECT_EQ(subtitle(), u"Knock.") << "only the shown sound hides its subtitle";
    sound->stop("sfx\\door.wav");
    EXPECT_EQ(subtitle(), u"");

    // Option 5 set to 0 turns subtitles off. The sound still plays.
    options[5] = 0;
    sound->play("speech\\hello.wav", false);
    EXPECT_EQ(subtitle(), u"") << "subtitles off";
    EXPECT_TRUE(sound->isActive("speech\\hello.wav"));
}

TEST_F(SoundSystemTest, MinimisingPausesEverySoundAndRestoringResumesOnlyThose) {
    sound->play("sfx\\door.wav", false);
    sound->play("music\\theme.wav", true);
    frame();
    sound->pause("sfx\\door.wav", true); // paused by the game
    sound->play("speech\\hello.wav", false);
    frame();
    // hello.wav started after the first frame, so one frame brings it to 20 ms. theme.wav has
    // played two frames by now.
    EXPECT_EQ(sound->position("speech\\hello.wav"), 20);

    sound->pauseAll(true);
    EXPECT_EQ(subtitle(), u"Hello!") << "the window's pause leaves subtitles alone";
    // The clock jumps a full minute while everything is paused. The positions below show that none
    // of that time counts.
    FrameTicks += 60000; // minimised for a minute: the game runs no frame
    sound->pauseAll(false);
    frame();
    EXPECT_EQ(sound->position("speech\\hello.wav"), 40);
    EXPECT_EQ(sound->position("music\\theme.wav"), 60);
    // pauseAll(false) resumes only what pauseAll paused. door.wav, paused by the game itself,
    // stays at 20 ms but is still active.
    EXPECT_EQ(sound->position("sfx\\door.wav"), 20) << "the game's own pause stays";
    EXPECT_TRUE(sound->isActive("sfx\\door.wav"));
}

TEST_F(SoundSystemTest, LoopingSoundsGoOnPastTheirEnd) {
    sound->play("sfx\\door.wav", true);
    for (int n = 0; n < 15; ++n)
        frame();
    EXPECT_TRUE(sound->isActive("sfx\\door.wav"));
    // 15 frames make 300 ms. 300 mod 200 leaves the loop 100 ms into its second pass.
    EXPECT_EQ(sound->position("sfx\\door.wav"), 100) << "300 ms into a 200 ms loop";
    EXPECT_GT(peak(), 0.1f);
}

TEST_F(SoundSystemTest, TwentySlotsAtMostAndDamagedOrMissingSoundsAreMissing) {
    for (const char* name :
         {"sfx\\nosuch.wav", "sfx\\broken.wav", "BACK\\room.tif", "sound\\subtitres.sub", ""}) {
        // A missing name, damaged sound bytes, names of other resource kinds and the empty name
        // all give -1. play with any of them leaves no slot behind.
        EXPECT_EQ(sound->load(name, false), -1) << name;
        sound->play(name, false);
        EXPECT_EQ(sound->findSlot(name), -1) << name;
    }
    EXPECT_FALSE(resourceLoaded("sfx\\broken.wav")) << "a damaged sound's bytes are released";
    EXPECT_EQ(sound->load(std::string(200, 'a').append(".wav").c_str(), false), -1);

    for (int32_t i = 0; i < SoundSystem::kSlotCount; ++i)
        EXPECT_EQ(sound->load("sfx\\door.wav", false), i);
    // With every slot taken, a 21st load fails and leaves the talking slot unset, even though
    // hello.wav has a track.
    EXPECT_EQ(sound->load("speech\\hello.wav", false), -1) << "the 21st";
    EXPECT_EQ(sound->talkingSlot(), -1) << "nothing was written";
    sound->play("speech\\hello.wav", false);
    EXPECT_EQ(sound->position("speech\\hello.wav"), -1);

    // Twenty slots share one resource: it goes with the last of them.
    sound->stop("sfx\\door.wav");
    // stop leaves the shared resource loaded, because at least one of the twenty slots still holds
    // it. It goes only when stopAll empties the last slot.
    EXPECT_TRUE(resourceLoaded("sfx\\door.wav"));
    sound->stopAll();
    EXPECT_FALSE(resourceLoaded("sfx\\door.wav"));
    EXPECT_EQ(sound->findSlot("sfx\\door.wav"), -1);
}

} // namespace
} // namespace qm::test
