/*
 * Turns the program's arguments into LaunchOptions and supplies the help and version texts.
 * ParseCommandLine resets the options, then walks the arguments once. A long option may carry its
 * value after '=' or in the next argument. Flags refuse a value. Numbers, N:FILE and NAME=VALUE
 * values are checked as they are read. One bare argument names the game folder. The first problem
 * stops parsing with a message in `error`.
 */
#include "platform/CommandLine.h"

#include <charconv>

namespace qm {
namespace {

// Accepts only a whole string of decimal digits that fits uint32_t: "12" passes; "", "12x", "-1",
// "+5" and "4294967296" fail.
bool parseUnsigned(const std::string& text, uint32_t& value) {
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

const char* UsageText() {
    return "Usage: quillmark [options] [GAME_DIR]\n"
           "\n"
           "Plays the game in GAME_DIR (default: the current folder if it holds quillmark.ini,\n"
           "else the bundled demo game).\n"
           "\n"
           "Options:\n"
           "  --windowed             a window instead of full screen\n"
           "  --headless             no window and no sound card\n"
           "  --fixed-step MS        frame n runs at n x MS milliseconds (a deterministic clock)\n"
           "  --frames N             end normally after frame N\n"
           "  --input FILE           scripted input events\n"
           "  --trace FILE           write every script call and engine call as JSON lines\n"
           "  --screenshot N:FILE    write the picture presented at frame N as PNG (repeatable)\n"
           "  --set NAME=VALUE       override a setting of quillmark.ini (repeatable)\n"
           "  --verbose              say what the runtime does on standard error\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "\n"
           "Alt+Enter switches between full screen and a window; F12 ends the game.\n"
           "Settings are read from quillmark.ini in the game folder.\n";
}

std::string VersionText(const char* program) {
    return std::string(program) + " " + QM_VERSION + "\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, LaunchOptions& options, std::string& error) {
    // Every call starts from defaults, so nothing from an earlier parse carries over.
    options = LaunchOptions{};
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasInlineValue = false;
        // Only arguments starting with "--" are split, at the first '=': "--frames=10" gives
        // "--frames" and "10", and "--set=A=B" gives the value "A=B". Short options and bare
        // arguments keep any '='.
        if (arg.rfind("--", 0) == 0) {
            if (size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInlineValue = true;
            }
        }
        // Without an inline value, the next argument is consumed whatever it is, so "--input
        // --verbose" takes "--verbose" as the file name.
        auto takeValue = [&]() -> bool {
            if (hasInlineValue)
                return true;
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        auto noValue = [&]() -> bool {
            if (hasInlineValue) {
                error = arg + " takes no value";
                return false;
            }
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            if (!noValue())
                return false;
            options.help = true;
        } else if (arg == "--version") {
            if (!noValue())
                return false;
            options.version = true;
        } else if (arg == "--windowed") {
            if (!noValue())
                return false;
            options.windowed = true;
        } else if (arg == "--headless") {
            if (!noValue())
                return false;
            options.headless = true;
        } else if (arg == "--verbose") {
            if (!noValue())
                return false;
            options.verbose = true;
        } else if (arg == "--fixed-step" || arg == "--frames") {
            if (!takeValue())
                return false;
            uint32_t number;
            // "--frames 0" is accepted, while "--fixed-step" must be at least 1 millisecond.
            if (!parseUnsigned(value, number) || (arg == "--fixed-step" && number == 0)) {
                error = arg + " needs a " +
                        (arg == "--frames" ? "number" : "positive number of milliseconds") + ", not '" +
                        value + "'";
                return false;
            }
            (arg == "--frames" ? options.frames : options.fixedStepMs) = number;
        } else if (arg == "--input" || arg == "--trace") {
            if (!takeValue())
                return false;
            if (value.empty()) {
                error = arg + " needs a file name";
                return false;
            }
            (arg == "--input" ? options.inputFile : options.traceFile) = value;
        } else if (arg == "--screenshot") {
            if (!takeValue())
                return false;
            // Splits at the first colon, so "5:a:b.png" gives frame 5 and file "a:b.png"; the file
            // part must not be empty.
            size_t colon = value.find(':');
            uint32_t frame;
            if (colon == std::string::npos || colon + 1 >= value.size() ||
                !parseUnsigned(value.substr(0, colon), frame)) {
                error = "--screenshot needs N:FILE, not '" + value + "'";
                return false;
            }
            // Repeated --screenshot options accumulate in order, as do --set pairs.
            options.screenshots.emplace_back(frame, value.substr(colon + 1));
        } else if (arg == "--set") {
            if (!takeValue())
                return false;
            size_t eq = value.find('=');
            // The name must not be empty, but the value may be: "--set A=" stores A with an empty
            // value.
            if (eq == std::string::npos || eq == 0) {
                error = "--set needs NAME=VALUE, not '" + value + "'";
                return false;
            }
            options.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            // A second folder is an error rather than replacing the first.
            if (!options.gameDir.empty()) {
                error = "only one GAME_DIR may be given";
                return false;
            }
            options.gameDir = arg;
        }
    }
    // Checked after every argument, so the conflict is caught whichever of the two options comes
    // first.
    if (options.windowed && options.headless) {
        error = "--windowed and --headless exclude each other";
        return false;
    }
    return true;
}

} // namespace qm
