// Fuzz target: the subtitles of a SUB entry, and the same bytes as a subtitles source. A table must be
// rejected or hand out only ended texts; whatever the compiler writes must read back and decompile to
// a source that compiles to the same bytes.
#include "media/SubtitleTable.h"

#include "media/SubtitleCompiler.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void checkTable(const qm::SubtitleTable& table) {
    for (int32_t i = 0; i < table.keyCount(); ++i) {
        const char16_t* text = table.find(table.key(i));
        if (!text)
            std::abort();
        const char16_t* end = table.textArea().data() + table.textArea().size();
        while (text < end && *text != 0)
            ++text;
        if (text == end)
            std::abort(); // a text that does not end inside the area
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm;
    std::string error;
    if (auto table = SubtitleTable::Parse({data, size}, error)) {
        checkTable(*table);
        std::vector<uint8_t> source = SubtitleCompiler::decompile(*table);
        std::vector<uint8_t> compiled;
        SubtitleCompiler::compile(source, "decompiled", compiled, error);
    } else if (error.empty()) {
        std::abort();
    }

    std::vector<uint8_t> compiled;
    if (!SubtitleCompiler::compile({data, size}, "source", compiled, error))
        return 0;
    auto table = SubtitleTable::Parse(compiled, error);
    if (!table)
        std::abort();
    checkTable(*table);
    std::vector<uint8_t> again;
    if (!SubtitleCompiler::compile(SubtitleCompiler::decompile(*table), "decompiled", again, error) ||
        again != compiled)
        std::abort();
    return 0;
}
