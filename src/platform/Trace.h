#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qm {

// One value in a trace line: null, an integer, a float, an 8-bit (latin-1) string or a list.
struct TraceValue {
    struct Null {};
    using List = std::vector<TraceValue>;
    std::variant<Null, int64_t, double, std::string, List> value;

    TraceValue() = default;
    TraceValue(std::nullptr_t) {}
    TraceValue(int v) : value(int64_t(v)) {}
    TraceValue(int64_t v) : value(v) {}
    TraceValue(double v) : value(v) {}
    TraceValue(std::string v) : value(std::move(v)) {}
    TraceValue(const char* v) : value(std::string(v)) {}
    TraceValue(List v) : value(std::move(v)) {}
};

// Writes the `--trace` file: one JSON object per line for every script function the engine calls and
// every `engine` function a script calls, each line flushed as it is written. Without a file every
// call does nothing, so callers need not test for it.
class TraceWriter {
public:
    // Opens (truncates) the trace file. Returns false with a reason in `error`.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return m_file != nullptr; }
    void close();

    // A script function called by the engine. `missing`: no such function was found; `raised`: the
    // call ended in a script error.
    void scriptCall(std::string_view function, const std::vector<TraceValue>& args, bool missing = false,
                    bool raised = false);
    // An `engine` function called by a script, with its result.
    void engineCall(std::string_view function, const std::vector<TraceValue>& args, const TraceValue& result);

    // JSON text of a value; strings are 8-bit text read as latin-1.
    static void AppendJson(std::string& out, const TraceValue& value);

private:
    void writeLine(std::string& line);
    std::FILE* m_file = nullptr;
};

// The trace of this run (closed unless `--trace` was given).
TraceWriter& Trace();

} // namespace qm
