/*
 * Tests how ScriptHost calls level scripts. It covers lookup in the level module before init,
 * argument formats, the held last result, bare hand-overs with a null name, and scripts that wait
 * for a walk while later calls run nested inside them. It also covers cancellation, error reports
 * through Handle_Error and error.log, failed imports, and tracing. The host is shared, so SetUp
 * resets busy, the FakeGame and any pending errors before each test. Two death tests run in child
 * processes to see the real report, text on standard error and exit status 1.
 */
#include "script/ScriptHost.h"

#include "platform/Trace.h"
#include "script/PythonScope.h"
#include "script/ScriptTestHost.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <Python.h>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class ScriptHostTest : public testing::Test {
protected:
    void SetUp() override {
        // A test that left a script waiting would leave busy set, so it is cleared first.
        host().busy = false;
        game() = FakeGame{};
        // Errors left by earlier tests are discarded so that TearDown judges only this test.
        scripts.takeErrors();
    }
    void TearDown() override { EXPECT_TRUE(scripts.takeErrors().empty()) << "an unexpected script error"; }

    ScriptHost& host() { return scripts.host(); }
    FakeGame& game() { return scripts.game(); }

    ScriptTestHost& scripts = ScriptTestHost::Get();
};

TEST_F(ScriptHostTest, FunctionsAreTakenFromTheLevelModuleThenFromInit) {
    const std::string level = UniqueModuleName("levelLookup");
    ASSERT_NE(scripts.loadModule(level, "import init\n"
                                        "def Both():\n"
                                        "    init.calls.append('level Both')\n"),
              nullptr);
    // Clearing init's list means the expectation sees only these three calls. InitOnly exists only
    // in init, Both is found in the level module first, and the third name is in neither module.
    scripts.exec("init", "calls.clear()");

    host().CallScript("InitOnly");
    host().CallScript("Both");
    // A name found in neither module is skipped without an error, which TearDown confirms.
    host().CallScript("NeitherHereNorThere");

    EXPECT_EQ(scripts.repr("init", "calls"), "['init InitOnly', 'level Both']");
}

TEST_F(ScriptHostTest, ArgumentsFollowTheFormat) {
    const std::string level = UniqueModuleName("levelArgs");
    scripts.loadModule(level, "got = []\n"
                              "def Three(*args):\n"
                              "    got.append(args)\n"
                              "marker = object()\n"
                              "def Same(obj):\n"
                              "    got.append(obj is marker)\n");

    host().CallScript("Three", "sii", "door", 400, -300);
    // 8-bit text reaches the script as the same characters, read as latin-1.
    host().CallScript("Three", "s", "caf\xe9");
    {
        PythonScope python(host());
        // The marker passed with "O" reaches the script as the same object, so `obj is marker` is
        // True.
        PyObject* marker =
            PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule(level.c_str())), "marker");
        host().CallScript("Same", "O", marker);
    }

    EXPECT_EQ(scripts.repr(level, "got"), "[('door', 400, -300), ('café',), True]");
}

TEST_F(ScriptHostTest, LastResultIsHeldUntilTheNextCallReplacesIt) {
    const std::string level = UniqueModuleName("levelResult");
    scripts.loadModule(level, "import weakref\n"
                              "class Thing: pass\n"
                              "ref = None\n"
                              "def Make():\n"
                              "    global ref\n"
                              "    thing = Thing()\n"
                              "    ref = weakref.ref(thing)\n"
                              "    return thing\n"
                              "def Other():\n"
                              "    return 7\n");

    // The weak reference shows when the host lets the returned object go.
    host().CallScript("Make");
    EXPECT_EQ(scripts.repr(level, "ref() is not None"), "True") << "the host holds the result";
    host().CallScript("NoSuchFunction");
    EXPECT_EQ(scripts.repr(level, "ref() is not None"), "True") << "a skipped call keeps the result";
    host().CallScript("Other");
    EXPECT_EQ(scripts.repr(level, "ref() is None"), "True") << "the next result replaces and releases it";
    PythonScope python(host());
    ASSERT_NE(host().lastResult(), nullptr);
    EXPECT_EQ(PyLong_AsLong(host().lastResult()), 7);
}

TEST_F(ScriptHostTest, BareHandOverWithoutAWaitingScriptRunsNothingButReportsErrors) {
    const std::string level = UniqueModuleName("levelBare");
    scripts.loadModule(level, "count = 0\n"
                              "def Count():\n"
                              "    global count\n"
                              "    count += 1\n"
                              "    return count\n");
    host().CallScript("Count");

    // With no script waiting, a null name runs nothing, so count stays 1. busy stays false, and
    // turnTaken records the hand-over.
    host().CallScript(nullptr);
    EXPECT_EQ(scripts.repr(level, "count"), "1");
    EXPECT_FALSE(host().busy);
    EXPECT_TRUE(host().turnTaken);

    // An error that main-thread Python work left behind is reported by the next hand-over.
    {
        PythonScope python(host());
        PyErr_SetString(PyExc_RuntimeError, "left behind");
    }
    host().CallScript(nullptr);
    std::vector<std::string> errors = scripts.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("<class 'RuntimeError'>\nleft behind"), std::string::npos) << errors[0];
}

// A script waiting for a walk: every later call of the main thread runs inside it, once.
TEST_F(ScriptHostTest, CallsWhileAScriptWaitsRunNestedAndOnce) {
    const std::string level = UniqueModuleName("levelWait");
    scripts.loadModule(level, "import engine\n"
                              "log = []\n"
                              "def Click_walk(x, y):\n"
                              "    log.append('walk')\n"
                              "    engine.WaitWalk()\n"
                              "    log.append('arrived')\n"
                              "def Nested():\n"
                              "    log.append('nested')\n");
    // While walking is true, engine.WaitWalk keeps the script waiting, and CallScript returns with
    // busy set.
    game().walking = true;

    host().CallScript("Click_walk", "ii", 10, 20);
    EXPECT_TRUE(host().busy) << "the script waits";
    EXPECT_EQ(scripts.repr(level, "log"), "['walk']");

    // The call made while busy runs once inside the waiting script. The two bare hand-overs after
    // it add nothing more.
    host().CallScript("Nested");
    host().CallScript(nullptr);
    host().CallScript(nullptr);
    EXPECT_EQ(scripts.repr(level, "log"), "['walk', 'nested']") << "each request runs once";
    EXPECT_TRUE(host().busy);

    game().walking = false;
    // With the walk over, a hand-over resumes the script after WaitWalk and clears busy.
    host().CallScript(nullptr);
    EXPECT_EQ(scripts.repr(level, "log"), "['walk', 'nested', 'arrived']");
    EXPECT_FALSE(host().busy);
}

TEST_F(ScriptHostTest, CancellingAWaitingScriptEndsItWithoutAnErrorReport) {
    const std::string level = UniqueModuleName("levelCancel");
    scripts.loadModule(level, "import engine\n"
                              "log = []\n"
                              "def Click_walk(x, y):\n"
                              "    log.append('walk')\n"
                              "    engine.WaitWalk()\n"
                              "    log.append('arrived')\n"
                              "def Click_Keypress(ch, sym):\n"
                              "    log.append(('key', sym))\n");
    game().walking = true;
    host().CallScript("Click_walk", "ii", 10, 20);
    ASSERT_TRUE(host().busy);

    // drain cancels the waiting script. busy, cancel and aborted all end cleared, and no error is
    // reported.
    scripts.drain();
    EXPECT_FALSE(host().busy);
    EXPECT_FALSE(host().cancel);
    EXPECT_FALSE(host().aborted);
    EXPECT_TRUE(scripts.takeErrors().empty());

    host().CallScript("Click_Keypress", "ii", 97, 97);
    EXPECT_EQ(scripts.repr(level, "log"), "['walk', ('key', 97)]") << "the rest of the walk script never ran";
}

TEST_F(ScriptHostTest, AfterACancelEveryEngineCallReturnsNoneUntilTheCallReturns) {
    const std::string level = UniqueModuleName("levelCaught");
    scripts.loadModule(level, "import engine\n"
                              "log = []\n"
                              "def Click_walk(x, y):\n"
                              "    try:\n"
                              "        engine.WaitWalk()\n"
                              "    except SystemError:\n"
                              "        log.append('caught')\n"
                              "    log.append(engine.Echo('x'))\n"
                              "    log.append(engine.GetState())\n"
                              "    log.append(engine.Show())\n"
                              "def Later():\n"
                              "    log.append(engine.Echo('working again'))\n"
                              "    raise ValueError('a real error')\n");
    game().walking = true;
    host().CallScript("Click_walk", "ii", 1, 2);
    // The count is reset after the walk call, so it covers only the calls made after the cancel.
    host().engineCallCount = 0;

    scripts.drain();
    // Echo, GetState and Show (called with a wrong argument count) all gave None, counted nothing.
    EXPECT_EQ(scripts.repr(level, "log"), "['caught', None, None, None]");
    EXPECT_EQ(host().engineCallCount, 0);
    EXPECT_TRUE(scripts.takeErrors().empty());

    // The caught cancel does not swallow the next call's real error.
    host().CallScript("Later");
    EXPECT_EQ(scripts.repr(level, "log[-1]"), "'working again'");
    std::vector<std::string> errors = scripts.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("a real error"), std::string::npos);
}

// The report starts with "Python error:\n", then the traceback as Handle_Error returned it inside
// HANDLED<...>, then the class and message. The 3000-character message is kept whole, and the same
// text plus a newline goes to error.log.
TEST_F(ScriptHostTest, TheErrorReportUsesHandleErrorAndKeepsTheWholeText) {
    const std::string level = UniqueModuleName("levelRaise");
    scripts.loadModule(level, "def Click_boom(x, y):\n"
                              "    raise ValueError('boom ' + 'x' * 3000)\n");

    host().CallScript("Click_boom", "ii", 0, 0);

    std::vector<std::string> errors = scripts.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    const std::string& text = errors[0];
    EXPECT_EQ(text.rfind("Python error:\nHANDLED<  File \"", 0), 0u) << text;
    EXPECT_NE(text.find(level + ".py\", line 2, in Click_boom"), std::string::npos) << text;
    EXPECT_NE(text.find(">\n<class 'ValueError'>\nboom " + std::string(3000, 'x')), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "xxx") << "never cut";

    std::ifstream log(scripts.gameDir() / "error.log", std::ios::binary);
    std::stringstream logged;
    logged << log.rdbuf();
    EXPECT_EQ(logged.str(), text + "\n");
}

// The nested NameError is reported by the hand-over that ran Broken. The waiting script keeps
// waiting.
TEST_F(ScriptHostTest, AnErrorOfANestedCallIsReportedByTheHandOverThatRanIt) {
    const std::string level = UniqueModuleName("levelNestedError");
    scripts.loadModule(level, "import engine\n"
                              "def Click_walk(x, y):\n"
                              "    engine.WaitWalk()\n"
                              "def Broken():\n"
                              "    return undefined_name\n");
    game().walking = true;
    host().CallScript("Click_walk", "ii", 1, 2);
    EXPECT_TRUE(scripts.takeErrors().empty());

    host().CallScript("Broken");
    std::vector<std::string> errors = scripts.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("<class 'NameError'>\nname 'undefined_name' is not defined"), std::string::npos);
    EXPECT_TRUE(host().busy) << "the waiting script still waits";

    game().walking = false;
    host().CallScript(nullptr);
    EXPECT_FALSE(host().busy);
}

TEST_F(ScriptHostTest, AModuleThatFailsToImportIsAScriptError) {
    const std::string level = UniqueModuleName("levelBroken");
    // A syntax error makes loadModule return null and report exactly one error.
    EXPECT_EQ(scripts.loadModule(level, "x = 1\n"
                                        "def f(:\n"),
              nullptr);
    std::vector<std::string> errors = scripts.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("<class 'SyntaxError'>"), std::string::npos) << errors[0];
}

// A module's top-level code runs on the main thread: a waiting function cannot wait there, and
// returns instead of hanging the program.
TEST_F(ScriptHostTest, AWaitingFunctionAtImportTimeDoesNotWait) {
    // walking is set so WaitWalk would wait if it could. Reaching "done" shows that it returned
    // instead.
    game().walking = true;
    const std::string level = UniqueModuleName("levelTopWait");
    ASSERT_NE(scripts.loadModule(level, "import engine\n"
                                        "engine.WaitWalk()\n"
                                        "done = True\n"),
              nullptr);
    EXPECT_EQ(scripts.repr(level, "done"), "True");
}

// The engine's Echo line comes before the line for Click_door, the call that made it, so a call's
// line is written when that call ends. A missing function is marked "missing", a failing one
// "error", and a bare hand-over writes no line. Non-ASCII text is written as UTF-8.
TEST_F(ScriptHostTest, EveryScriptCallAndEngineCallIsTraced) {
    const fs::path tracePath = scripts.gameDir() / "trace.jsonl";
    std::string error;
    ASSERT_TRUE(Trace().open(tracePath.string(), error)) << error;
    const std::string level = UniqueModuleName("levelTrace");
    scripts.loadModule(level, "import engine\n"
                              "def Click_door(x, y):\n"
                              "    engine.Echo('d\\xe9j\\xe0')\n"
                              "def Fails():\n"
                              "    raise KeyError('k')\n");

    host().CallScript("Click_door", "ii", 400, 300);
    host().CallScript("Click_window", "s", "left");
    host().CallScript(nullptr);
    host().CallScript("Fails");
    Trace().close();
    // The error from Fails is taken so that TearDown does not count it.
    scripts.takeErrors();

    std::ifstream in(tracePath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::vector<std::string> expected = {
        R"({"frame":0,"ticks":0,"engine":"Echo","args":["déjà"],"result":"déjà"})",
        R"({"frame":0,"ticks":0,"call":"Click_door","args":[400,300]})",
        R"({"frame":0,"ticks":0,"call":"Click_window","args":["left"],"missing":true})",
        R"({"frame":0,"ticks":0,"call":"Fails","args":[],"error":true})",
    };
    EXPECT_EQ(lines, expected);
}

// The real report: the text goes to standard error and the program ends with status 1. Each child
// process starts its own interpreter.
TEST(ScriptHostDeathTest, AScriptErrorEndsTheProgramWithTheHandleErrorText) {
    // The threadsafe style runs the test body in a freshly started copy of the test program, not
    // in a fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScriptTestHost& scripts = ScriptTestHost::Get();
            scripts.host().setErrorHandler(nullptr);
            scripts.loadModule("levelFatal", "def Boom():\n"
                                             "    raise ValueError('fatal boom')\n");
            scripts.host().CallScript("Boom");
        },
        testing::ExitedWithCode(1),
        "^Python error:\nHANDLED<  File .*levelFatal.py\", line 2, in Boom\n.*>\n"
        "<class 'ValueError'>\nfatal boom\n");
}

// Before module "init" is imported there is no Handle_Error: an error in "init" itself is shown as
// the interpreter formats it.
TEST(ScriptHostDeathTest, AnErrorWhileInitIsImportedShowsThePythonTraceback) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string folder = (fs::path(testing::TempDir()) / "qm-init-error-XXXXXX").string();
            if (!mkdtemp(folder.data()))
                std::abort();
            std::ofstream(fs::path(folder) / "init.py") << "def Handle_Error(tb):\n"
                                                           "    return 'unused'\n"
                                                           "raise RuntimeError('init is broken')\n";
            ScriptHostOptions options;
            options.gameDir = folder;
            options.mode = ScriptMode::Python3;
            options.cacheDir = folder + "/cache";
            ScriptHost* host = new ScriptHost(options);
            host->ImportModule("init");
        },
        testing::ExitedWithCode(1),
        "^Python error:\nTraceback \\(most recent call last\\):\n"
        "  File \".*init.py\", line 3, in <module>\n"
        ".*RuntimeError: init is broken\n"
        "<class 'RuntimeError'>\ninit is broken\n");
}

} // namespace
} // namespace qm::test
