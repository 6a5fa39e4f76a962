// Fuzz target: the subtitles of a SUB entry. A table must be rejected with a reason or hand out only
// ended texts; it is then decompiled as qm-pack extract does (the source compiler has its own target).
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
    auto table = SubtitleTable::Parse({data, size}, error);
    if (!table) {
        if (error.empty())
            std::abort();
        return 0;
    }
    checkTable(*table);
    // A table written by another tool need not compile back (a text may hold a '*'): only no crash.
    std::vector<uint8_t> compiled;
    SubtitleCompiler::compile(SubtitleCompiler::decompile(*table), "decompiled", compiled, error);
    return 0;
}
