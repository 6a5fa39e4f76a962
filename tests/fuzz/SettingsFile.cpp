// Fuzz target: the install settings file (quillmark.ini), read from disk as start-up reads it. Every
// name set on a line is found again, its value has no blanks around it, and the buffer of
// ReadInstallSetting takes it whole or is left alone; written back as Name=Value lines, the settings
// read the same.
#include "platform/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The names that the lines of `text` set (comment lines and lines without '=' set none).
std::vector<std::string> namesSet(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const size_t eq = line.find('=');
        if (line.empty() || line.front() == ';' || line.front() == '#' || eq == std::string_view::npos)
            continue;
        if (std::string_view name = trimmed(line.substr(0, eq)); !name.empty())
            names.emplace_back(name);
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int fd = memfd_create("quillmark.ini", MFD_CLOEXEC);
    if (fd < 0 || write(fd, data, size) != ssize_t(size)) {
        if (fd >= 0)
            close(fd);
        return 0;
    }
    qm::Settings settings;
    if (!settings.loadFile("/proc/self/fd/" + std::to_string(fd)))
        std::abort(); // an existing file is always read
    close(fd);

    qm::Settings& install = qm::InstallSettings();
    install.clear();
    std::string lines;
    for (const std::string& name : namesSet(text)) {
        std::optional<std::string> value = settings.get(name);
        if (!value || (!value->empty() && (isBlank(value->front()) || isBlank(value->back()))) ||
            value->find('\n') != std::string::npos)
            std::abort();
        install.set(name, *value);
        lines += name + "=" + *value + "\n";

        char buffer[qm::kInstallSettingCapacity];
        std::memset(buffer, 0x5A, sizeof buffer);
        const int status = qm::ReadInstallSetting(name.c_str(), buffer);
        const bool fits = value->size() < size_t(qm::kInstallSettingCapacity);
        // A NUL inside the name ends it for ReadInstallSetting: that lookup may find another name.
        if (name.find('\0') != std::string::npos)
            continue;
        if (fits ? status != qm::kSettingOk || std::memcmp(buffer, value->c_str(), value->size() + 1) != 0
                 : status != qm::kSettingTooLong || buffer[0] != 0x5A)
            std::abort();
    }
    qm::Settings again;
    again.parse(lines);
    for (const std::string& name : namesSet(text)) {
        if (again.get(name) != settings.get(name))
            std::abort();
    }
    install.clear();
    return 0;
}
