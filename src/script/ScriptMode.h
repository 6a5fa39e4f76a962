#pragma once

#include <string>
#include <string_view>

namespace qm {

// How the game's script modules are loaded: the settings value `Scripts`.
//  - Legacy (the default): scripts written for the old Python 2 interpreter, translated on import by
//    the legacy loader (the Python package quillmark_legacy) and kept in the translation cache.
//  - Python3: scripts written for Python 3, imported as they are.
enum class ScriptMode { Legacy, Python3 };

struct ScriptModeResult {
    ScriptMode mode = ScriptMode::Legacy;
    std::string error; // empty when the value was understood
};

// Reads a `Scripts` value: "legacy" or "python3", compared without regard to case, blanks around it
// ignored. An empty value means the default. Anything else gives an error text naming the value,
// and the default mode.
ScriptModeResult ParseScriptMode(std::string_view value);

// The mode of this run, from the install settings (quillmark.ini and --set overrides).
ScriptModeResult ScriptModeSetting();

} // namespace qm
