#pragma once

#include "script/ScriptHost.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qm::fuzz {

// The script host of a fuzz target: the interpreter starts once per process, over an empty game
// folder of its own, in Python 3 mode.
inline ScriptHost& FuzzScriptHost() {
    static ScriptHost* instance = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "qm-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        ScriptHostOptions options;
        options.gameDir = folder;
        options.mode = ScriptMode::Python3;
        options.cacheDir = folder + "/cache";
        return new ScriptHost(options);
    }();
    return *instance;
}

} // namespace qm::fuzz
