#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class SubtitleTable;

// Turns a subtitles source into the compiled table of a SUB resource, and back.
//
// The source is UTF-16LE text. Everything up to the first '*' is skipped (a byte-order mark too).
// Each '*' starts a key line that runs to the line feed: the low 8 bits of each unit form the key,
// tab and space end it, and a carriage return just before the line feed is dropped, so both CR LF and
// LF sources give the same keys. The text follows, up to the next '*' or the end of the file, with
// carriage returns dropped; a line feed that ends it is not part of it, inner line feeds are.
class SubtitleCompiler {
public:
    static constexpr int32_t kMaxKeys = 50000;
    static constexpr int32_t kMaxKeyLineLength = 127; // a key line must fit its field with the NUL

    // Compiles `source`; on failure `error` names `sourceName` and the line. Faults: a file that ends
    // inside a key line that holds a key, a key longer than kMaxKeyLineLength, more than kMaxKeys keys.
    // What can still be used is kept, with a warning (added to `warnings` when given): a key line
    // longer than kMaxKeyLineLength keeps its key and as much of the rest as fits its field, and a
    // file that ends with a bare '*' (nothing but blanks after it) ends with the keys before it.
    static bool compile(std::span<const uint8_t> source, std::string_view sourceName,
                        std::vector<uint8_t>& compiled, std::string& error,
                        std::vector<std::string>* warnings = nullptr);

    // A source (byte-order mark, CR LF line ends) that compiles to the same bytes as the table was read
    // from, whenever that table was compiled by compile(). Tables written otherwise (texts shared by
    // two keys, holes in the text area) decompile to their keys and texts but not to the same bytes;
    // compile the result and compare to find out.
    static std::vector<uint8_t> decompile(const SubtitleTable& table);
};

} // namespace qm
