#pragma once

#include "script/GameLink.h"
#include "script/PythonFwd.h"
#include "script/ScriptHost.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qm::test {

// The game as the turn protocol sees it, with a walk the test starts and ends by hand.
struct FakeGame final : GameLink {
    bool draining = false;
    bool videoPlaying = false;
    bool walking = false;
    int inputBlocks = 0;

    bool isDraining() const override { return draining; }
    bool isVideoPlaying() const override { return videoPlaying; }
    void ChangeInputBlock(bool on) override { inputBlocks += on ? 1 : -1; }
};

// The script host of the test process. The interpreter starts once per process, so every script
// test shares one host over one temporary game folder, in Python 3 mode. Its module "init" defines
// a Handle_Error that wraps the traceback in "HANDLED<...>", and the engine module has two
// functions of the tests':
//   WaitWalk()  waits while the fake game's hero walks, as a walk does: a cancel ends the script
//               with an error while the game drains it
//   Echo(s)     returns its string argument, and keeps the bytes that engine code received
// Error reports are kept instead of ending the process.
class ScriptTestHost {
public:
    static ScriptTestHost& Get();

    ScriptHost& host() { return *m_host; }
    FakeGame& game() { return m_game; }
    const std::filesystem::path& gameDir() const { return m_gameDir; }

    // Writes <game folder>/<file> with the given source.
    void writeFile(const std::string& file, const std::string& source) const;
    // Writes <name>.py and imports it through the host, which makes it the current module.
    PyObject* loadModule(const std::string& name, const std::string& source);

    // Runs statements in a module's namespace (main thread, under the interpreter lock).
    void exec(const std::string& module, const std::string& code);
    // repr() of an expression evaluated in a module's namespace; "<error: ...>" when it raises.
    std::string repr(const std::string& module, const std::string& expression);

    // The game's cancel: draining flag, cancel, bare hand-over.
    void drain();

    // Error reports since the last call.
    std::vector<std::string> takeErrors();
    // The bytes that the last Echo call received.
    static const std::string& lastEcho();

private:
    ScriptTestHost();
    ScriptHost* m_host = nullptr;
    FakeGame m_game;
    std::filesystem::path m_gameDir;
};

// A unique name for a module of one test, so tests that share the interpreter never meet.
std::string UniqueModuleName(const std::string& stem);

} // namespace qm::test
