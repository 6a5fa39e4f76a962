#include "world/Animation.h"

#include "app/Runtime.h"
#include "media/ArchiveBuilder.h"
#include "media/ArchiveFixtures.h"
#include "media/MultStream.h"
#include "media/ResourceManager.h"
#include "media/SoundSystem.h"
#include "platform/FrameClock.h"
#include "script/PythonScope.h"
#include "script/ScriptTestHost.h"
#include "support/MediaFixtures.h"
#include "world/AnimationStage.h"
#include "world/FrameTiming.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <Python.h>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

// What the animations handed to the stage, one line per call.
class RecordingStage final : public AnimationStage {
public:
    void showPart(const char* object, const char* resource, int32_t frame, int32_t part) override {
        calls.push_back(std::string(object) + " " + resource + " " + std::to_string(frame) + ":" +
                        std::to_string(part));
    }
    void setObjectDepth(const char* object, int32_t z) override {
        calls.push_back(std::string("z ") + object + " " + std::to_string(z));
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

// Sounds that "play" for as many sound updates as the test says.
class ScriptedSound final : public SoundSystem {
public:
    int32_t load(const char*, bool) override { return -1; }
    int32_t setVolume(const char*, int32_t) override { return -1; }
    int32_t position(const char*) override { return -1; }
    void play(const char* name, bool loop) override {
        played.push_back(std::string(name) + (loop ? " loop" : ""));
        remaining[name] = lengths.count(name) ? lengths[name] : 0;
    }
    void stop(const char* name) override {
        stopped.push_back(name);
        remaining.erase(name);
    }
    void pause(const char* name, bool paused) override {
        pausedNames.push_back(name + std::string(paused ? " on" : " off"));
    }
    void pauseAll(bool) override {}
    bool isActive(const char* name) override { return remaining.count(name) && remaining[name] > 0; }
    int32_t lipSyncValue() override { return mouth; }
    void update() override {
        for (auto& [name, left] : remaining)
            left = left > 0 ? left - 1 : 0;
    }
    void stopAll() override { remaining.clear(); }

    std::map<std::string, int> lengths; // sound name -> updates it lasts
    std::map<std::string, int> remaining;
    std::vector<std::string> played, stopped, pausedNames;
    int32_t mouth = 0;
};

// A store with two animation files: "anim\door.MULT" has five frames of one part "door" numbered
// 10, 20, ...; frame 3 has a second part "knob", and frame 5 repeats frame 1's picture as an alias
// with a number of its own. "anim\single.MULT" has one frame.
class AnimationTest : public testing::Test {
protected:
    void SetUp() override {
        ScriptTestHost::Get();
        std::vector<MultChunkSource> door;
        for (int k = 1; k <= 5; ++k) {
            if (k == 5) {
                door.push_back({Alias("door", "50", 1, 0)});
                continue;
            }
            door.push_back({Picture("door", std::to_string(10 * k), 2, 2, {1, 1, 1, 1}, 1.5f, 2.5f)});
            if (k == 3)
                door.back().push_back(NoPicture("knob", "7", 1.0f, 1.0f));
        }
        std::filesystem::create_directories(m_folder / "src/anim");
        WriteFileBytes(m_folder / "src/anim/door.mult", MakeMult(IndexColours(), door).bytes);
        WriteFileBytes(m_folder / "src/anim/single.mult",
                       MakeMult(IndexColours(), {{NoPicture("lamp", "1", 1.0f, 1.0f)}}).bytes);
        ArchiveBuildOptions options;
        options.sourceFolder = (m_folder / "src").string();
        options.outputPath = (m_folder / "block0.dat").string();
        std::string error;
        ASSERT_TRUE(BuildArchive(options, error)) << error;
        ASSERT_TRUE(m_store.openArchives({options.outputPath}, error)) << error;

        m_previousStore = std::exchange(g_resources, &m_store);
        m_previousSound = std::exchange(g_sound, nullptr);
        AnimationStage::Set(&m_stage);
        FrameTicks = 0;
    }
    void TearDown() override {
        AnimationStage::Set(nullptr);
        g_resources = m_previousStore;
        g_sound = m_previousSound;
        FrameTicks = 0;
        EXPECT_TRUE(ScriptTestHost::Get().takeErrors().empty());
    }

    // Runs one step at `ticks`.
    void stepAt(Animation& animation, uint32_t ticks) {
        FrameTicks = ticks;
        animation.step();
        if (g_sound)
            g_sound->update();
    }

    bool loaded(const char* name) const {
        const int32_t row = m_store.find(name);
        return row >= 0 && m_store.entry(row).cached != nullptr;
    }

    TempDir m_folder;
    ResourceManager m_store;
    RecordingStage m_stage;
    ResourceManager* m_previousStore = nullptr;
    SoundSystem* m_previousSound = nullptr;
};

TEST_F(AnimationTest, TimingAdvancesTheBaseByOnePeriodUnlessTwoPeriodsLate) {
    struct Case {
        int32_t lastTick, now, period;
        bool due;
        int32_t newBase;
    };
    const Case cases[] = {
        {1000, 1099, 100, false, 1000}, // not yet
        {1000, 1100, 100, true, 1100},  // on time
        {1000, 1150, 100, true, 1100},  // late by half a period: the rhythm is kept
        {1000, 1199, 100, true, 1100},  // late by just under a period
        {1000, 1200, 100, true, 1200},  // two periods: the base jumps to now
        {1000, 1300, 100, true, 1300},  // three periods late: one frame, no catching up
        {0, 500, 100, true, 500},       // the first step takes now as its base
        {1000, 0, 100, true, 1000},     // start-up (time 0): always due, the base stays
    };
    for (const Case& c : cases) {
        int32_t base = c.lastTick;
        EXPECT_EQ(FrameStepDue(base, c.now, c.period), c.due) << c.lastTick << " " << c.now;
        EXPECT_EQ(base, c.newBase) << c.lastTick << " " << c.now;
    }

    // The same rule in an animation's play: 10 fps, one frame per step, never two.
    Animation door("door", "anim\\door.MULT", 10, nullptr);
    ASSERT_TRUE(door.start(1, LoopMode::Loop, nullptr, -1, WaitMode::Off));
    stepAt(door, 1000);
    EXPECT_EQ(door.frame(), 2);
    stepAt(door, 1150); // one period late and a half: frame 3, base 1100
    EXPECT_EQ(door.frame(), 3);
    EXPECT_EQ(door.lastTick(), 1100);
    stepAt(door, 1199);
    EXPECT_EQ(door.frame(), 3);
    stepAt(door, 1500); // three periods late: still just one frame, base 1500
    EXPECT_EQ(door.frame(), 4);
    EXPECT_EQ(door.lastTick(), 1500);
}

TEST_F(AnimationTest, PlaysItsPartsFillsInTheLastFrameAndLoops) {
    Animation door("door", "anim\\door.MULT", 10, nullptr);
    EXPECT_TRUE(loaded("anim\\door.MULT")) << "a frame animation fetches its resource at once";
    EXPECT_EQ(door.lastFrame(), -1);
    ASSERT_TRUE(door.start(2, LoopMode::Loop, nullptr, -1, WaitMode::Off));
    uint32_t now = 100;
    stepAt(door, now);
    EXPECT_EQ(door.lastFrame(), 5) << "filled in on the first step";
    for (int i = 0; i < 5; ++i)
        stepAt(door, now += 100);
    EXPECT_EQ(m_stage.take(),
              (std::vector<std::string>{"door anim\\door.MULT 2:0", "door anim\\door.MULT 3:0",
                                        "knob anim\\door.MULT 3:1", "door anim\\door.MULT 4:0",
                                        "door anim\\door.MULT 5:0", "door anim\\door.MULT 1:0",
                                        "door anim\\door.MULT 2:0"}));
    EXPECT_TRUE(door.running());

    // The tool cursor: the part named by the key also goes to the extra object, just before.
    door.setPartRedirect("door", "Cursor");
    stepAt(door, now += 100);
    EXPECT_EQ(m_stage.take(),
              (std::vector<std::string>{"Cursor anim\\door.MULT 3:0", "door anim\\door.MULT 3:0",
                                        "knob anim\\door.MULT 3:1"}));
    // Paused: nothing moves, frame and base are kept.
    door.pause(true);
    stepAt(door, now += 300);
    EXPECT_TRUE(m_stage.take().empty());
    EXPECT_EQ(door.frame(), 4);
}

TEST_F(AnimationTest, TheEndCallsTheScriptWithZerosOrHandsTheTurnOver) {
    ScriptTestHost& scripts = ScriptTestHost::Get();
    const std::string module = UniqueModuleName("levelAnimEnd");
    scripts.loadModule(module, "ends = []\n"
                               "def Click_DoorOpen(x, y):\n"
                               "    ends.append(('DoorOpen', x, y))\n");

    // Frames 3 to 4, then "Click_DoorOpen"(0, 0); the animation is stopped before the call.
    Animation door("door", "anim\\door.MULT", 10, nullptr);
    ASSERT_TRUE(door.start(3, LoopMode::Once, "DoorOpen", 4, WaitMode::Off));
    EXPECT_STREQ(door.endCall(), "Click_DoorOpen");
    uint32_t now = 100;
    stepAt(door, now);
    stepAt(door, now += 100);
    EXPECT_FALSE(door.running());
    EXPECT_EQ(door.frame(), 5);
    EXPECT_EQ(scripts.repr(module, "ends"), "[('DoorOpen', 0, 0)]");

    // A last frame below the first: nothing is shown, and the first step ends it.
    m_stage.take();
    ASSERT_TRUE(door.start(4, LoopMode::Once, "DoorOpen", 2, WaitMode::Off));
    stepAt(door, now += 100);
    EXPECT_TRUE(m_stage.take().empty());
    EXPECT_FALSE(door.running());
    EXPECT_EQ(scripts.repr(module, "ends"), "[('DoorOpen', 0, 0), ('DoorOpen', 0, 0)]");

    // Without an end name the end is a bare hand-over: no script function runs.
    ASSERT_TRUE(door.start(1, LoopMode::Once, nullptr, 1, WaitMode::On));
    EXPECT_STREQ(door.endCall(), "");
    stepAt(door, now += 100);
    EXPECT_FALSE(door.running());
    EXPECT_EQ(scripts.repr(module, "len(ends)"), "2");
}

TEST_F(AnimationTest, ARateOfZeroOrLessMakesATalkThatFetchesNothing) {
    for (int32_t fps : {0, -5}) {
        Animation talk("Talk", "anim\\single.MULT", fps, nullptr);
        EXPECT_TRUE(talk.isTalk());
        EXPECT_EQ(talk.period(), 0);
        EXPECT_EQ(talk.talkIndex(), -1);
        EXPECT_EQ(talk.choiceStart(), -1);
        EXPECT_FALSE(loaded("anim\\single.MULT"));
        EXPECT_FALSE(talk.start(1, LoopMode::Once, nullptr, -1, WaitMode::Off)) << "talks cannot start yet";
        EXPECT_FALSE(talk.running());
        EXPECT_EQ(talk.stop(), 1);
    }
    EXPECT_EQ(Animation::PeriodForFps(3), 333);
    EXPECT_EQ(Animation::PeriodForFps(5000), 1) << "a rate above 1000 still plays frames";
}

TEST_F(AnimationTest, ALipSyncCodeOfOneAlternatesThroughTheSharedCounter) {
    std::vector<int32_t> offsets;
    Animation::LipSyncChoice(0); // resets the counter
    for (int i = 0; i < 8; ++i)
        offsets.push_back(Animation::LipSyncChoice(1));
    EXPECT_EQ(offsets, (std::vector<int32_t>{2, 1, 1, 2, 2, 1, 1, 2}));
    EXPECT_EQ(Animation::LipSyncChoice(2), 3);
    EXPECT_EQ(Animation::LipSyncChoice(0), 1);
    EXPECT_EQ(Animation::LipSyncChoice(3), 1);
}

TEST_F(AnimationTest, ADepthCueMovesTheNamedObjectAtItsFrame) {
    Animation door("door", "anim\\door.MULT", 10, nullptr);
    door.addDepthCue(2, "boat", 7);
    {
        PythonScope python(*g_scripts);
        PyObject* text = PyObject_Repr(door.cues());
        EXPECT_STREQ(PyUnicode_AsUTF8(text), "[[2, -1, 'boat', 7]]");
        Py_DECREF(text);
    }
    ASSERT_TRUE(door.start(1, LoopMode::Once, nullptr, 2, WaitMode::Off));
    stepAt(door, 100);
    EXPECT_EQ(m_stage.take(), (std::vector<std::string>{"door anim\\door.MULT 1:0"}));
    stepAt(door, 200);
    EXPECT_EQ(m_stage.take(), (std::vector<std::string>{"z boat 7", "door anim\\door.MULT 2:0"}));
}

// A sound-synchronised loop: frames 2 to 3 repeat while "speech.WAV" sounds, then play goes on at 4.
TEST_F(AnimationTest, ASoundSynchronisedLoopRepeatsUntilItsSoundEnds) {
    ScriptTestHost& scripts = ScriptTestHost::Get();
    const std::string module = UniqueModuleName("levelAnimCues");
    scripts.loadModule(module, "cues = [[2, 3, 'door', 'speech.WAV'], [1, 0, '', 'knock.WAV'], "
                               "[1, -10, '', 'rain.WAV'], 'not a cue', [1, 0]]\n");
    ScriptedSound sound;
    sound.lengths["speech.WAV"] = 5;
    sound.lengths["rain.WAV"] = 100;
    g_sound = &sound;
    PyObject* cues;
    {
        PythonScope python(*g_scripts);
        PyObject* imported = PyImport_ImportModule(module.c_str());
        cues = PyObject_GetAttrString(imported, "cues");
        Py_DECREF(imported);
    }
    Animation door("door", "anim\\door.MULT", 10, cues);
    {
        PythonScope python(*g_scripts);
        Py_DECREF(cues);
    }
    ASSERT_TRUE(door.start(1, LoopMode::Once, nullptr, -1, WaitMode::Off));
    std::vector<int32_t> shown;
    uint32_t now = 0;
    for (int i = 0; i < 9 && door.running(); ++i) {
        stepAt(door, now += 100);
        shown.push_back(door.frame());
    }
    EXPECT_EQ(sound.played, (std::vector<std::string>{"knock.WAV", "rain.WAV loop", "speech.WAV"}));
    // Frame 2 starts the sound; while it plays, the step after frame 3 goes back to 2 (and the mouth
    // follows the speech from then on); once it has ended, play jumps past the loop to frame 4.
    EXPECT_EQ(shown, (std::vector<int32_t>{2, 3, 4, 3, 4, 3, 5, 6}));
    EXPECT_FALSE(door.running());
    EXPECT_STREQ(door.loopSoundKey(), "");
    // The stop at the end turned the looping rain off; the knock, played once, was left alone.
    EXPECT_EQ(sound.stopped, (std::vector<std::string>{"rain.WAV"}));
}

TEST_F(AnimationTest, LeavingTheLevelStopsAndFreesTheFrames) {
    Animation door("door", "anim\\door.MULT", 10, nullptr);
    ASSERT_TRUE(door.start(1, LoopMode::Loop, nullptr, -1, WaitMode::Off));
    stepAt(door, 100);
    door.leaveLevel();
    EXPECT_FALSE(door.running());
    auto* stream = static_cast<MultStream*>(m_store.Get("anim\\door.MULT"));
    EXPECT_FALSE(stream->isChunkLoaded(1));
    EXPECT_EQ(door.columnNumber(5, 0), 50) << "an alias answers its own number";
    EXPECT_EQ(door.columnNumber(3, 1), 7);
    EXPECT_EQ(door.columnNumber(3, 2), -1);
    EXPECT_EQ(door.columnNumber(9, 0), -1);
    door.setResource("anim\\missing.MULT");
    EXPECT_FALSE(loaded("anim\\door.MULT")) << "the old resource is released";
    EXPECT_EQ(door.columnNumber(1, 0), -1);
}

// Every byte of an animation's saved record, and the same animation read back.
TEST_F(AnimationTest, TheSaveRecordHoldsItsFieldsAndTheCueListAsAScriptValue) {
    auto bytesOf = [](std::FILE* file) {
        std::string bytes(size_t(std::ftell(file)), '\0');
        std::rewind(file);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        return bytes;
    };
    Animation door("door", "anim\\door.MULT", 10, nullptr);
    door.addDepthCue(2, "boat", 7);
    ASSERT_TRUE(door.start(3, LoopMode::Loop, "Open", 4, WaitMode::Off));
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(door.save(file));
    const std::string expected = Bytes()
                                     .u32(5)
                                     .text(std::string_view("door\0", 5))
                                     .u32(15)
                                     .text(std::string_view("anim\\door.MULT\0", 15))
                                     .u32(11)
                                     .text(std::string_view("Click_Open\0", 11))
                                     .u32(4)
                                     .u32(3)
                                     .u32(100)                            // lastFrame, frame, period
                                     .text(std::string_view("\1\1\0", 3)) // running, loop, hold
                                     .u32(-1)                             // the talk position
                                     .text(std::string_view("\1", 1))
                                     .u32(3)
                                     .u32(1) // a list of one entry:
                                     .u32(3)
                                     .u32(4) // [2, -1, "boat", 7]
                                     .u32(0)
                                     .u32(2)
                                     .u32(0)
                                     .u32(-1)
                                     .u32(2)
                                     .u32(5)
                                     .text(std::string_view("boat\0", 5))
                                     .u32(0)
                                     .u32(7)
                                     .str();
    EXPECT_EQ(bytesOf(file), expected);

    std::rewind(file);
    Animation loaded;
    ASSERT_TRUE(loaded.load(file));
    EXPECT_STREQ(loaded.name(), "door");
    EXPECT_STREQ(loaded.endCall(), "Click_Open");
    EXPECT_EQ(loaded.lastFrame(), 4);
    EXPECT_EQ(loaded.frame(), 3);
    EXPECT_EQ(loaded.period(), 100);
    EXPECT_TRUE(loaded.running());
    EXPECT_TRUE(loaded.looping());
    {
        PythonScope python(*g_scripts);
        EXPECT_EQ(PyObject_RichCompareBool(loaded.cues(), door.cues(), Py_EQ), 1);
    }
    // Play goes on where it was.
    stepAt(loaded, 100);
    EXPECT_EQ(m_stage.take(),
              (std::vector<std::string>{"door anim\\door.MULT 3:0", "knob anim\\door.MULT 3:1"}));
    std::fclose(file);

    // A list with no saved form at all is saved as no list, and the record stays readable.
    {
        PythonScope python(*g_scripts);
        PyObject* tuple = Py_BuildValue("(ii)", 1, 2);
        door.connect(tuple);
        Py_DECREF(tuple);
    }
    file = std::tmpfile();
    ASSERT_TRUE(door.save(file));
    const std::string talk = bytesOf(file);
    EXPECT_EQ(talk.back(), '\0');
    std::rewind(file);
    Animation talkLoaded;
    ASSERT_TRUE(talkLoaded.load(file));
    EXPECT_TRUE(talkLoaded.isTalk()) << "Connect made a talk of it";
    EXPECT_EQ(talkLoaded.cues(), nullptr);
    EXPECT_STREQ(talkLoaded.resourceName(), "");
    // A record cut short is refused.
    std::fclose(file);
    file = std::tmpfile();
    std::fwrite(expected.data(), 1, expected.size() - 3, file);
    std::rewind(file);
    Animation cut;
    EXPECT_FALSE(cut.load(file));
    std::fclose(file);
}

} // namespace
} // namespace qm::test
