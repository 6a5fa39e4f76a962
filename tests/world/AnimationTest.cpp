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
#include "world/TalkStage.h"

#include <filesystem>
#include <map>
#include <memory>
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

// Heads by name, and what the talks asked of the choice panel, one line per call.
class RecordingTalkStage final : public TalkStage {
public:
    Animation* findAnimation(const char* name) override {
        auto found = heads.find(name);
        return found == heads.end() ? nullptr : found->second;
    }
    void addChoiceLine(const char* key) override { calls.push_back(std::string("line ") + key); }
    void showChoices() override { calls.push_back("show"); }
    void clearChoices() override { calls.push_back("clear"); }
    void setChoiceMode(bool on) override { calls.push_back(on ? "mode on" : "mode off"); }
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    std::map<std::string, Animation*> heads;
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
        TalkStage::Set(&m_talkStage);
        FrameTicks = 0;
    }
    void TearDown() override {
        AnimationStage::Set(nullptr);
        TalkStage::Set(nullptr);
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

    // A new reference to the module's global `name`.
    static PyObject* scriptValue(const std::string& module, const char* name) {
        PythonScope python(*g_scripts);
        PyObject* imported = PyImport_ImportModule(module.c_str());
        PyObject* value = imported ? PyObject_GetAttrString(imported, name) : nullptr;
        Py_XDECREF(imported);
        return value;
    }
    // A talk over the module's list `name`.
    static std::unique_ptr<Animation> talkOver(const std::string& module, const char* name) {
        PyObject* list = scriptValue(module, name);
        auto talk = std::make_unique<Animation>("talk", "", 0, list);
        PythonScope python(*g_scripts);
        Py_XDECREF(list);
        return talk;
    }

    TempDir m_folder;
    ResourceManager m_store;
    RecordingStage m_stage;
    RecordingTalkStage m_talkStage;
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
    door.start(1, LoopMode::Loop, nullptr, -1, WaitMode::Off);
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
    door.start(2, LoopMode::Loop, nullptr, -1, WaitMode::Off);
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
    door.start(3, LoopMode::Once, "DoorOpen", 4, WaitMode::Off);
    EXPECT_STREQ(door.endCall(), "Click_DoorOpen");
    uint32_t now = 100;
    stepAt(door, now);
    stepAt(door, now += 100);
    EXPECT_FALSE(door.running());
    EXPECT_EQ(door.frame(), 5);
    EXPECT_EQ(scripts.repr(module, "ends"), "[('DoorOpen', 0, 0)]");

    // A last frame below the first: nothing is shown, and the first step ends it.
    m_stage.take();
    door.start(4, LoopMode::Once, "DoorOpen", 2, WaitMode::Off);
    stepAt(door, now += 100);
    EXPECT_TRUE(m_stage.take().empty());
    EXPECT_FALSE(door.running());
    EXPECT_EQ(scripts.repr(module, "ends"), "[('DoorOpen', 0, 0), ('DoorOpen', 0, 0)]");

    // Without an end name the end is a bare hand-over: no script function runs.
    door.start(1, LoopMode::Once, nullptr, 1, WaitMode::On);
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
        talk.start(1, LoopMode::Once, nullptr, -1, WaitMode::Off);
        EXPECT_TRUE(talk.running());
        EXPECT_EQ(talk.talkIndex(), 0);
        stepAt(talk, 100);
        EXPECT_FALSE(talk.running()) << "a talk without entries ends at its first step";
        EXPECT_FALSE(loaded("anim\\single.MULT"));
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
    door.start(1, LoopMode::Once, nullptr, 2, WaitMode::Off);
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
    door.start(1, LoopMode::Once, nullptr, -1, WaitMode::Off);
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
    door.start(1, LoopMode::Loop, nullptr, -1, WaitMode::Off);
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
    door.start(3, LoopMode::Loop, "Open", 4, WaitMode::Off);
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

// --- Talks ---

// One step of a talk over each list: what it played, where it stands, and what it offered.
TEST_F(AnimationTest, ATalkPicksUpItsNextEntryByKind) {
    ScriptTestHost& scripts = ScriptTestHost::Get();
    const std::string module = UniqueModuleName("levelTalkAdvance");
    scripts.loadModule(module, R"(
calls = []
BRANCH = [[1, 'branch.WAV', '']]
A = [[1, 'a.WAV', '']]
def Answer(own, target):
    calls.append((own[0][1], target))
    return target
CIRCLE = [[1, '$Answer', None]]
CIRCLE[0][2] = [CIRCLE, 0]
inactive = [[0, 'a.WAV', 'door'], [1, 'b.WAV', '']]
empty = [[1, '', ''], [1, 'b.WAV', '']]
bad = ['junk', [1], 7, ['x', 'a.WAV', ''], [1, 5, ''], [1, 'b.WAV']]
jump = [[1, '$Answer', [BRANCH, 0]], [1, 'b.WAV', '']]
jumpInside = [[1, '$Answer', [[[1, 'x.WAV', ''], [1, 'y.WAV', '']], 1]], [1, 'b.WAV', '']]
notList = [[1, '$Answer', 5], [1, 'b.WAV', '']]
tooFar = [[1, '$Answer', [BRANCH, 1]], [1, 'b.WAV', '']]
negative = [[1, '$Answer', [BRANCH, -1]], [1, 'b.WAV', '']]
short = [[1, '$Answer', [BRANCH]], [1, 'b.WAV', '']]
notPair = [[1, '$Answer', [5, 0]], [1, 'b.WAV', '']]
missing = [[1, '$NoSuchFunction', 0], [1, 'b.WAV', '']]
choice = [[1, 'c_a', A], [0, 'c_b', A], [1, 'c_c', BRANCH], [1, 'b.WAV', '']]
runEndsAtText = [[1, 'c_a', A], ['x', 'c_b', A], [1, 'c_c', A]]
runEndsAtTarget = [[1, 'c_a', A], [1, 'c_b', 'head'], [1, 'c_c', A]]
long = [[1, 'c%d' % i, A] for i in range(60)]
end = [[0, 'a.WAV', '']]
)");
    ScriptedSound sound;
    for (const char* name : {"a.WAV", "b.WAV", "branch.WAV", "x.WAV", "y.WAV"})
        sound.lengths[name] = 5;
    g_sound = &sound;
    struct Case {
        const char* list;
        LoopMode loop;
        const char* expected; // played sounds, "@" index, " stopped" when it ended, [choice panel calls]
    };
    const Case cases[] = {
        {"inactive", LoopMode::Once, "b.WAV @1 []"},
        {"empty", LoopMode::Once, "b.WAV @1 []"},
        {"bad", LoopMode::Once, "b.WAV @5 []"},
        {"jump", LoopMode::Once, "branch.WAV @0 []"},
        {"jumpInside", LoopMode::Once, "y.WAV @1 []"},
        {"notList", LoopMode::Once, "b.WAV @1 []"},
        {"tooFar", LoopMode::Once, "b.WAV @1 []"},
        {"negative", LoopMode::Once, "b.WAV @1 []"},
        {"short", LoopMode::Once, "b.WAV @1 []"},
        {"notPair", LoopMode::Once, "b.WAV @1 []"},
        {"missing", LoopMode::Once, "b.WAV @1 []"},
        {"choice", LoopMode::Once, "@0 [mode on, line c_a, line c_c, show]"},
        {"runEndsAtText", LoopMode::Once, "@0 [mode on, line c_a, show]"},
        {"runEndsAtTarget", LoopMode::Once, "@0 [mode on, line c_a, show]"},
        {"end", LoopMode::Once, "@1 stopped []"},
        // A looping list with nothing to play, and script calls that lead back to themselves, wait
        // for the next frame instead of hanging it.
        {"end", LoopMode::Loop, "@0 []"},
        {"CIRCLE", LoopMode::Once, "@0 []"},
    };
    uint32_t now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::unique_ptr<Animation> talk = talkOver(module, c.list);
        talk->start(1, c.loop, nullptr, -1, WaitMode::Off);
        sound.played.clear();
        stepAt(*talk, now += 100);
        std::string seen;
        for (const std::string& name : sound.played)
            seen += name + " ";
        seen += "@" + std::to_string(talk->talkIndex()) + (talk->running() ? "" : " stopped") + " [";
        const std::vector<std::string> offered = m_talkStage.take();
        for (size_t i = 0; i < offered.size(); ++i)
            seen += (i ? ", " : "") + offered[i];
        EXPECT_EQ(seen + "]", c.expected);
        talk->stop();
        m_talkStage.take();
    }
    EXPECT_EQ(
        scripts.repr(module, "calls[:2]"),
        "[('$Answer', [[[1, 'branch.WAV', '']], 0]), ('$Answer', [[[1, 'x.WAV', ''], [1, 'y.WAV', '']], 1])]")
        << "a script call gets the talk's own list and the entry's target";

    // The choice's line numbers count the offered lines only; a long block offers its first 50.
    std::unique_ptr<Animation> talk = talkOver(module, "choice");
    talk->start(1, LoopMode::Once, nullptr, -1, WaitMode::Off);
    stepAt(*talk, now += 100);
    ASSERT_EQ(talk->choiceCount(), 2);
    EXPECT_EQ(talk->choiceIndex(0), 0u);
    EXPECT_EQ(talk->choiceIndex(1), 2u);
    talk = talkOver(module, "long");
    m_talkStage.take();
    talk->start(1, LoopMode::Once, nullptr, -1, WaitMode::Off);
    stepAt(*talk, now += 100);
    EXPECT_EQ(talk->choiceCount(), Animation::kMaxChoiceLines);
    std::vector<std::string> offered = m_talkStage.take();
    EXPECT_EQ(offered.size(), size_t(Animation::kMaxChoiceLines) + 2);
    EXPECT_EQ(offered[offered.size() - 2], "line c49");
    talk.reset();
    EXPECT_EQ(m_talkStage.take(), (std::vector<std::string>{"clear", "mode off"}))
        << "a talk destroyed with its choice open takes the choice away";
}

// Spoken lines wait for their sound while the head's mouth follows it, silent heads play once, and
// a head the level lacks comes from "BaseSearch" as the generic head.
TEST_F(AnimationTest, ATalkSpeaksThroughItsHeads) {
    ScriptTestHost& scripts = ScriptTestHost::Get();
    const std::string module = UniqueModuleName("levelTalkHeads");
    scripts.loadModule(module, R"(
asked = []
def BaseSearch(name):
    asked.append(name)
    if name == 'stranger':
        return 'anim\\door.MULT'
talk = [[1, 'hello.WAV', 'door'], [1, '', 'door'], [1, 'bye.WAV', 'stranger'],
        [1, 'last.WAV', 'nobody']]
)");
    ScriptedSound sound;
    sound.lengths = {{"hello.WAV", 3}, {"bye.WAV", 2}, {"last.WAV", 1}};
    g_sound = &sound;
    Animation door("door", "anim\\door.MULT", 10, nullptr);
    Animation generic(Animation::kGenericHeadName, "", Animation::kGenericHeadFps, nullptr);
    m_talkStage.heads = {{"door", &door}, {"Talks", &generic}};
    std::unique_ptr<Animation> talk = talkOver(module, "talk");
    talk->start(1, LoopMode::Once, nullptr, -1, WaitMode::Off);

    uint32_t now = 0;
    auto frame = [&] {
        FrameTicks = now += 100;
        talk->step();
        door.step();
        generic.step();
        sound.update();
    };
    // The first frame starts the line and the head, which shows frame 1 and then the frame that
    // each mouth code chooses.
    frame();
    EXPECT_EQ(sound.played, (std::vector<std::string>{"hello.WAV"}));
    EXPECT_TRUE(door.running());
    EXPECT_TRUE(door.holding());
    EXPECT_EQ(m_stage.take(), (std::vector<std::string>{"door anim\\door.MULT 1:0"}));
    sound.mouth = 2;
    frame();
    EXPECT_EQ(m_stage.take(),
              (std::vector<std::string>{"door anim\\door.MULT 3:0", "knob anim\\door.MULT 3:1"}));
    sound.mouth = 0;
    frame();
    EXPECT_EQ(m_stage.take(), (std::vector<std::string>{"door anim\\door.MULT 1:0"}));
    EXPECT_EQ(talk->talkIndex(), 0) << "still speaking";

    // The line has ended: the head stops on frame 1, and the silent entry plays the head once.
    frame();
    EXPECT_EQ(talk->talkIndex(), 1);
    EXPECT_TRUE(door.running());
    EXPECT_FALSE(door.holding());
    for (int i = 0; i < 10 && door.running(); ++i) {
        EXPECT_EQ(talk->talkIndex(), 1) << "waiting for the head's own animation";
        frame();
    }
    EXPECT_FALSE(door.running());
    EXPECT_EQ(door.frame(), 6) << "the head played to its end";
    frame();
    EXPECT_EQ(talk->talkIndex(), 2);
    EXPECT_EQ(scripts.repr(module, "asked"), "['stranger']");
    EXPECT_STREQ(generic.resourceName(), "anim\\door.MULT");
    EXPECT_EQ(generic.period(), 83);
    EXPECT_TRUE(generic.running()) << "the generic head speaks for the stranger";

    // A head that "BaseSearch" cannot name leaves the line headless; the end of the list stops the
    // talk.
    for (int i = 0; i < 6 && talk->running(); ++i)
        frame();
    EXPECT_EQ(scripts.repr(module, "asked"), "['stranger', 'nobody']");
    EXPECT_EQ(sound.played, (std::vector<std::string>{"hello.WAV", "bye.WAV", "last.WAV"}));
    EXPECT_FALSE(talk->running());
    EXPECT_FALSE(generic.running());

    // AStop and AnimPause act on the line that speaks; a click cuts it short.
    talk->start(1, LoopMode::Once, nullptr, -1, WaitMode::Off);
    frame();
    talk->pause(true);
    talk->pause(false);
    EXPECT_EQ(sound.pausedNames, (std::vector<std::string>{"hello.WAV on", "hello.WAV off"}));
    talk->skipSpeech();
    EXPECT_EQ(sound.stopped, (std::vector<std::string>{"hello.WAV"}));
    frame();
    EXPECT_EQ(talk->talkIndex(), 1) << "the cut line goes on with the next entry";
    talk->start(1, LoopMode::Once, nullptr, -1, WaitMode::Off);
    frame();
    EXPECT_TRUE(door.holding());
    m_stage.take();
    talk->stop();
    EXPECT_EQ(sound.stopped.back(), "hello.WAV");
    EXPECT_FALSE(door.running());
    EXPECT_FALSE(door.holding());
    EXPECT_EQ(m_stage.take(), (std::vector<std::string>{"door anim\\door.MULT 1:0"})) << "the head is reset";
    EXPECT_EQ(talk->talkList(), nullptr);
}

// A talk read back from a saved game has no line until its level is part of the game: one that a
// refused saved game drops must not stop the line that the running game speaks.
TEST_F(AnimationTest, ATalkReadBackTakesUpItsLineOnlyOnceItsLevelIsInTheGame) {
    const std::string module = UniqueModuleName("levelTalkSaved");
    ScriptTestHost::Get().loadModule(module, "talk = [[1, 'hello.WAV', 'door']]\n");
    ScriptedSound sound;
    sound.lengths = {{"hello.WAV", 3}};
    g_sound = &sound;
    std::unique_ptr<Animation> talk = talkOver(module, "talk");
    talk->start(1, LoopMode::Once, nullptr, -1, WaitMode::Off);
    stepAt(*talk, 100);
    ASSERT_EQ(sound.played, (std::vector<std::string>{"hello.WAV"}));
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(talk->save(file));

    std::rewind(file);
    {
        Animation refused;
        ASSERT_TRUE(refused.load(file));
        EXPECT_EQ(refused.talkEntry(), nullptr);
    }
    EXPECT_TRUE(sound.stopped.empty()) << "the running game's line speaks on";

    std::rewind(file);
    Animation resumed;
    ASSERT_TRUE(resumed.load(file));
    resumed.resumeAfterLoad();
    EXPECT_NE(resumed.talkEntry(), nullptr) << "the talk goes on with the entry it was at";
    EXPECT_EQ(resumed.talkIndex(), 0);
    std::fclose(file);
    talk->stop();
}

TEST_F(AnimationTest, APickedChoiceLineLeadsToItsList) {
    ScriptTestHost& scripts = ScriptTestHost::Get();
    const std::string module = UniqueModuleName("levelTalkChoice");
    scripts.loadModule(module, R"(
A = [[1, 'a.WAV', '']]
B = [[1, 'b.WAV', '']]
talk = [[1, 'c_a', A], [0, 'c_x', A], [1, 'c_b', B], [1, 'after.WAV', ''], [1, '$Broken', 0],
        [1, 'last.WAV', '']]
def Broken(own, target):
    raise ValueError('broken talk')
)");
    ScriptedSound sound;
    g_sound = &sound;
    std::unique_ptr<Animation> talk = talkOver(module, "talk");
    auto openChoice = [&] {
        talk->start(1, LoopMode::Once, nullptr, -1, WaitMode::Off);
        stepAt(*talk, 100);
        m_talkStage.take();
        sound.played.clear();
    };
    openChoice();
    talk->choiceMade(2);
    EXPECT_EQ(talk->choiceStart(), 0) << "no line has that number: the choice stays open";
    talk->choiceMade(1);
    EXPECT_EQ(talk->choiceStart(), -1);
    EXPECT_EQ(m_talkStage.take(), (std::vector<std::string>{"clear", "mode off"}));
    EXPECT_EQ(sound.played, (std::vector<std::string>{"b.WAV"})) << "the second offered line leads to B";
    stepAt(*talk, 200);
    EXPECT_FALSE(talk->running()) << "B is played out";

    // No pick goes on after the choice lines; a script error in a call is reported, and the talk
    // goes on as after any answer that is no list.
    openChoice();
    talk->choiceMade(-1);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"after.WAV"}));
    stepAt(*talk, 300);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"after.WAV", "last.WAV"}));
    const std::vector<std::string> errors = scripts.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken talk"), std::string::npos);

    // A stop, or a start again, takes the open choice away.
    openChoice();
    talk->stop();
    EXPECT_EQ(m_talkStage.take(), (std::vector<std::string>{"clear", "mode off"}));
    talk->choiceMade(0);
    EXPECT_TRUE(sound.played.empty());
    openChoice();
    talk->start(1, LoopMode::Once, nullptr, -1, WaitMode::Off);
    EXPECT_EQ(talk->choiceStart(), -1);
    EXPECT_EQ(m_talkStage.take(), (std::vector<std::string>{"clear", "mode off"}));
}

} // namespace
} // namespace qm::test
