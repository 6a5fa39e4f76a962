/*
 * Keeps name/value pairs in a vector, in the order they were first set, and finds them by a linear
 * scan that ignores ASCII case. loadFile reads the whole file into memory and hands it to parse.
 * parse splits the text into lines and passes each Name=Value pair to set, so a later duplicate
 * overwrites the value but keeps the name as first spelled. ReadInstallSetting copies a value from
 * the process-wide InstallSettings object into the caller's buffer and returns registry-style
 * status codes.
 */
#include "platform/Settings.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qm {
namespace {

// Only A-Z are folded, so bytes outside ASCII must match exactly; strings of different lengths
// fail before any byte is compared.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// '\n' is not a blank here because parse has already split on it; dropping '\r' lets files with
// CRLF line endings parse the same.
std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool Settings::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    parse(text.str());
    return true;
}

void Settings::parse(std::string_view text) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is taken whole (substr with npos), and the emptied text
        // then ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

        line = trim(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        // Only the first '=' splits, so "Path = a=b" gives the name "Path" and the value "a=b"; an
        // empty value is kept.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view name = trim(line.substr(0, eq));
        if (name.empty())
            continue;
        set(name, trim(line.substr(eq + 1)));
    }
}

void Settings::set(std::string_view name, std::string_view value) {
    for (Entry& e : m_values) {
        if (equalsNoCase(e.name, name)) {
            e.value = std::string(value);
            return;
        }
    }
    m_values.push_back({std::string(name), std::string(value)});
}

std::optional<std::string> Settings::get(std::string_view name) const {
    for (const Entry& e : m_values) {
        if (equalsNoCase(e.name, name))
            return e.value;
    }
    return std::nullopt;
}

Settings& InstallSettings() {
    static Settings* settings = new Settings; // lives for the whole process, never torn down
    return *settings;
}

int ReadInstallSetting(const char* name, char* buffer) {
    std::optional<std::string> value = InstallSettings().get(name);
    if (!value)
        return kSettingNotFound;
    // The NUL must fit too: a 254-character value needs 255 bytes and is copied, a 255-character
    // one needs 256 and is refused.
    if (value->size() + 1 > size_t(kInstallSettingCapacity))
        return kSettingTooLong;
    std::memcpy(buffer, value->c_str(), value->size() + 1);
    return kSettingOk;
}

} // namespace qm
