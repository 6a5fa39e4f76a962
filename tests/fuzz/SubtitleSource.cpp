// Fuzz target: a subtitles source as the archive builder compiles it. A source is refused with a
// message that names it and a line, or compiled into a table that loads, finds every key's text, and
// decompiles to a source that compiles to the same bytes.
#include "media/SubtitleCompiler.h"
#include "media/SubtitleTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm;
    std::vector<uint8_t> compiled;
    std::string error;
    std::vector<std::string> warnings;
    if (!SubtitleCompiler::compile({data, size}, "source", compiled, error, &warnings)) {
        if (error.rfind("source: line ", 0) != 0)
            std::abort();
        return 0;
    }
    for (const std::string& warning : warnings) {
        if (warning.rfind("source: line ", 0) != 0)
            std::abort();
    }
    auto table = SubtitleTable::Parse(compiled, error);
    if (!table)
        std::abort();
    for (int32_t i = 0; i < table->keyCount(); ++i) {
        if (!table->find(table->key(i)))
            std::abort();
    }
    std::vector<uint8_t> again;
    std::vector<std::string> none;
    if (!SubtitleCompiler::compile(SubtitleCompiler::decompile(*table), "decompiled", again, error, &none) ||
        again != compiled || !none.empty())
        std::abort(); // what the compiler wrote comes back whole, with nothing left to bend
    return 0;
}
