/*
 * Turns the `Scripts` install setting into a mode: ScriptModeSetting passes the raw value, or an
 * empty one when it is unset, to ParseScriptMode.
 */
#include "script/ScriptMode.h"

#include "platform/GamePaths.h"
#include "platform/Settings.h"

namespace qm {

ScriptModeResult ParseScriptMode(std::string_view value) {
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t");
    // An all-blank value such as " \t" has no first non-blank, so it becomes empty and gives
    // Legacy.
    value = first == std::string_view::npos ? std::string_view{} : value.substr(first, last - first + 1);
    if (value.empty() || EqualsNoCase(value, "legacy"))
        return {ScriptMode::Legacy, {}};
    if (EqualsNoCase(value, "python3"))
        return {ScriptMode::Python3, {}};
    return {ScriptMode::Legacy,
            "The setting Scripts must be \"legacy\" or \"python3\", not \"" + std::string(value) + "\"."};
}

ScriptModeResult ScriptModeSetting() {
    const auto value = InstallSettings().get("Scripts");
    return ParseScriptMode(value ? *value : std::string_view{});
}

} // namespace qm
