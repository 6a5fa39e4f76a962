#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm {

// What the command line asks for: `quillmark [options] [GAME_DIR]`.
struct LaunchOptions {
    bool help = false;
    bool version = false;
    bool windowed = false;
    bool headless = false;
    bool verbose = false;
    std::optional<uint32_t> fixedStepMs;
    std::optional<uint32_t> frames;
    std::string inputFile;
    std::string traceFile;
    std::vector<std::pair<uint32_t, std::string>> screenshots; // frame, PNG file
    std::vector<std::pair<std::string, std::string>> settings; // --set Name=Value, in order
    std::string gameDir;                                       // empty: not given
};

// Parses the arguments. On a usage error returns false with the reason in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, LaunchOptions& options, std::string& error);

// The usage text printed for --help and after a usage error.
const char* UsageText();

// The line printed for --version: the program's name and version.
std::string VersionText(const char* program);

} // namespace qm
