/*
 * Checks the engine's sound functions as scripts call them: PlaySound, StartMusic and SetReverb.
 * They run against a RecordingSound that logs each call as a line of text, and a MusicTrack. For
 * the fixture's lifetime the globals g_sound and g_music point at these objects. The destructor
 * restores the previous pointers, so other tests keep their own sound system.
 */
#include "app/Runtime.h"
#include "media/MusicTrack.h"
#include "media/SoundSystem.h"
#include "script/ScriptTestHost.h"
#include "support/RecordingSound.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

class EngineSoundTest : public testing::Test {
protected:
    // std::exchange installs the test objects and saves the old pointers in one step. sound and
    // music are declared before the saved pointers, so they are built before their addresses are
    // handed out.
    EngineSoundTest()
        : m_previousSound(std::exchange(g_sound, &sound)), m_previousMusic(std::exchange(g_music, &music)) {
        scripts.loadModule(module, "import engine\n");
    }
    ~EngineSoundTest() override {
        g_sound = m_previousSound;
        g_music = m_previousMusic;
    }
    void TearDown() override { EXPECT_TRUE(scripts.takeErrors().empty()); }

    std::string run(const std::string& expression) { return scripts.repr(module, expression); }

    ScriptTestHost& scripts = ScriptTestHost::Get();
    std::string module = UniqueModuleName("levelSound");
    RecordingSound sound;
    MusicTrack music{[](int32_t) { return 128; }};

private:
    SoundSystem* m_previousSound;
    MusicPlayer* m_previousMusic;
};

// A volume argument turns into a second, separate call after the single play.
TEST_F(EngineSoundTest, PlaySoundPlaysOnceThenSetsItsOwnVolume) {
    EXPECT_EQ(run("engine.PlaySound('speech\\\\hello.wav', 300)"), "None");
    EXPECT_EQ(sound.log,
              (std::vector<std::string>{"play speech\\hello.wav once", "volume speech\\hello.wav 300"}));
}

// StartMusic only names the wanted track: the current track stays "Empty" and nothing plays yet.
TEST_F(EngineSoundTest, StartMusicOnlyNamesTheWantedTrack) {
    EXPECT_EQ(run("engine.StartMusic('music\\\\theme.wav')"), "None");
    EXPECT_STREQ(music.wanted(), "music\\theme.wav");
    EXPECT_STREQ(music.current(), "Empty");
    EXPECT_TRUE(sound.log.empty());
}

// The first list sets the count, capped at 16, so list(range(20)) gives 16 entries. Entry i joins
// the i-th items of the three lists, with 0 where a list is shorter. A non-list argument is
// refused by its position, and a non-integer item raises the integer conversion error.
TEST_F(EngineSoundTest, SetReverbReadsUpToTheFirstListsLengthAndZerosWhatTheOthersLack) {
    const struct {
        const char* call;
        const char* expected; // the sound system's call, or the script's error
    } cases[] = {
        {"engine.SetReverb([1, 2, 3], [4, 5, 6], [7, 8, 9])", "reverb 3 1/4/7 2/5/8 3/6/9"},
        {"engine.SetReverb([1, 2, 3])", "reverb 3 1/0/0 2/0/0 3/0/0"},
        {"engine.SetReverb([1, 2, 3], [4])", "reverb 3 1/4/0 2/0/0 3/0/0"},
        {"engine.SetReverb([1], [4, 5, 6], [7, 8])", "reverb 1 1/4/7"},
        {"engine.SetReverb([])", "reverb 0"},
        {"engine.SetReverb(list(range(20)))",
         "reverb 16 0/0/0 1/0/0 2/0/0 3/0/0 4/0/0 5/0/0 6/0/0 7/0/0 8/0/0 9/0/0 10/0/0 11/0/0 12/0/0 13/0/0 "
         "14/0/0 15/0/0"},
        {"engine.SetReverb((1, 2))",
         "<error: engine.SetReverb: argument 1 must be a list of integers, not tuple>"},
        {"engine.SetReverb([1], 'x')",
         "<error: engine.SetReverb: argument 2 must be a list of integers, not str>"},
        {"engine.SetReverb([1, 'x'])", "<error: 'str' object cannot be interpreted as an integer>"},
    };
    // The log and the call count are reset for each case, so every case is judged on its own.
    for (const auto& c : cases) {
        sound.log.clear();
        scripts.host().engineCallCount = 0;
        const std::string result = run(c.call);
        if (result == "None") {
            ASSERT_EQ(sound.log.size(), 1u) << c.call;
            EXPECT_EQ(sound.log[0], c.expected) << c.call;
        } else {
            EXPECT_EQ(result, c.expected) << c.call;
            EXPECT_TRUE(sound.log.empty()) << c.call;
        }
        EXPECT_EQ(scripts.host().engineCallCount, 1) << c.call << ": counted, whatever it does";
    }
}

} // namespace
} // namespace qm::test
