#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The machine-wide settings of an installed game: `quillmark.ini` in the game folder, lines of
// `Name=Value`, names compared without regard to case. This file stands in for the registry key that
// an installer would have written; the command line can override any value (`--set Name=Value`).
class Settings {
public:
    // Reads the file. A missing or unreadable file leaves no values (every lookup then fails, as a
    // missing registry key would). Returns whether the file was read.
    bool loadFile(const std::string& path);

    // Parses settings text: `;` or `#` start a comment line, blanks around names and values and
    // carriage returns are dropped, and the last of two equal names wins.
    void parse(std::string_view text);

    // Sets or replaces one value (the command line's overrides).
    void set(std::string_view name, std::string_view value);

    std::optional<std::string> get(std::string_view name) const;

    void clear() { m_values.clear(); }

private:
    struct Entry {
        std::string name;
        std::string value;
    };
    std::vector<Entry> m_values;
};

// The settings of this run, filled by start-up before anything reads them.
Settings& InstallSettings();

// Capacity of the caller's buffer in ReadInstallSetting, terminating NUL included.
inline constexpr int kInstallSettingCapacity = 255;

// Status codes of ReadInstallSetting, with the values the registry gives for the same outcomes.
inline constexpr int kSettingOk = 0;
inline constexpr int kSettingNotFound = 2;
inline constexpr int kSettingTooLong = 234;

// Copies the named install setting into `buffer` (room for kInstallSettingCapacity bytes) and
// returns kSettingOk; a missing name gives kSettingNotFound, a value that does not fit the buffer
// kSettingTooLong, and in both cases the buffer is left untouched.
int ReadInstallSetting(const char* name, char* buffer);

} // namespace qm
