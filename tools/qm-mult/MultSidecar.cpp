/*
 * Turns the records of animation chunks into a line-based sidecar text and parses that text back.
 * WriteSidecar writes a comment header, then a "chunk N" line per chunk and one line per record.
 * Names, numbers and files are quoted with quoteText, and placements are written with formatFloat
 * so they read back bit for bit. ParseSidecar works line by line: splitWords breaks a line into
 * words and undoes quoteText's escapes, then a RecordReader takes the words of one record in the
 * fixed order the writer uses. The parser insists on consecutive chunk and record numbering and on
 * the file rules for pictures, and it stops at the first bad line.
 */
#include "MultSidecar.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace qm {
namespace {

// Only the quote and the backslash get a plain backslash before them. Every other byte below 0x20,
// or from 0x7F up, becomes \x followed by two uppercase hex digits: a tab becomes \x09 and byte
// 0xE9 becomes \xE9. Walking the text as unsigned char keeps bytes above 0x7F from comparing as
// negative.
std::string quoteText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string formatFloat(float value) {
    // Only a NaN compares unequal to itself. Its raw bits are written as eight hex digits so that
    // sign and payload survive the round trip.
    if (value != value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        char text[24];
        std::snprintf(text, sizeof text, "nan:0x%08" PRIX32, bits);
        return text;
    }
    char text[32];
    // to_chars with no format gives the shortest text that reads back to the same float, e.g. 1.5
    // or -2. Infinities come out as inf and -inf, which from_chars accepts again.
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Splits a line into words; a quoted word may hold blanks and escapes.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        // Carriage returns count as blanks, so a line ending in CR LF splits the same as one
        // ending in LF.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A '#' starts a comment only where a word would begin; inside an unquoted word it is
        // kept, so a#b is one word.
        if (line[i] == '#')
            break;
        std::string word;
        // An unquoted word runs to the next blank and keeps any quote or backslash in it. It is
        // never empty, because it starts at a non-blank.
        if (line[i] != '"') {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
            words.push_back(word);
            continue;
        }
        // Skips the opening quote. A quoted word may be empty, so "" yields an empty word.
        ++i;
        for (;;) {
            if (i >= line.size()) {
                error = "a quoted text has no closing quote";
                return false;
            }
            char c = line[i++];
            if (c == '"')
                break;
            if (c != '\\') {
                word += c;
                continue;
            }
            if (i >= line.size()) {
                error = "a quoted text ends in a backslash";
                return false;
            }
            c = line[i++];
            if (c == 'x') {
                unsigned value = 0;
                auto parsed =
                    std::from_chars(line.data() + i, line.data() + std::min(i + 2, line.size()), value, 16);
                if (parsed.ptr != line.data() + i + 2) {
                    error = "\\x needs two hexadecimal digits";
                    return false;
                }
                // At most two hex digits are read, so the value always fits in one byte, including
                // \x00.
                word += char(value);
                i += 2;
            } else if (c == '"' || c == '\\') {
                word += c;
            } else {
                error = std::string("unknown escape \\") + c;
                return false;
            }
        }
        words.push_back(word);
    }
    return true;
}

// The whole word must be a decimal int32. A leading '+', trailing characters or a value out of
// range all give false.
bool parseInt(const std::string& word, int32_t& value) {
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

bool parseFloat(const std::string& word, float& value) {
    // The six-character prefix marks the NaN form that formatFloat writes.
    if (word.rfind("nan:0x", 0) == 0) {
        uint32_t bits = 0;
        auto result = std::from_chars(word.data() + 6, word.data() + word.size(), bits, 16);
        // Rejects a prefix with no digits, more bits than 32, or anything after the digits.
        if (result.ec != std::errc() || result.ptr != word.data() + word.size() || word.size() == 6)
            return false;
        std::memcpy(&value, &bits, 4);
        // Succeeds only when the bits really are a NaN, so nan:0x0 is refused because those bits
        // are 0.0.
        return value != value;
    }
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// Reads the words of one record line after its index and kind.
class RecordReader {
public:
    // Keeps a reference to the words, so the reader must not outlive them. The start index is the
    // first word still to read: 2, past the index and the kind.
    RecordReader(const std::vector<std::string>& words, size_t at) : m_words(words), m_at(at) {}
    bool text(std::string& out) { return next(out); }
    bool number(int32_t& out) {
        std::string word;
        return next(word) && parseInt(word, out);
    }
    bool real(float& out) {
        std::string word;
        return next(word) && parseFloat(word, out);
    }
    bool keyword(const char* expected) {
        std::string word;
        return next(word) && word == expected;
    }
    bool atEnd() const { return m_at == m_words.size(); }

private:
    // Every call uses up a word even when the caller's parse of it then fails. ParseSidecar stops
    // at the first false, so a half-read record is never used.
    bool next(std::string& out) {
        if (m_at >= m_words.size())
            return false;
        out = m_words[m_at++];
        return true;
    }
    const std::vector<std::string>& m_words;
    size_t m_at;
};

} // namespace

// Lets main print names and numbers exactly as the sidecar would hold them.
std::string QuoteSidecarText(const std::string& text) {
    return quoteText(text);
}

// Chunks are numbered from 1 and records from 0 within each chunk, which is the numbering
// ParseSidecar demands.
std::string WriteSidecar(const std::vector<SidecarChunk>& chunks, const std::string& title) {
    std::ostringstream out;
    out << "# qm-mult frames of " << title << "\n";
    out << "# chunk N, then one line per record: index, picture or alias, name, number, then\n";
    out << "# picture: type T size WIDTH HEIGHT place X Y [file PNG]; alias: target CHUNK RECORD place X Y\n";
    for (size_t k = 0; k < chunks.size(); ++k) {
        out << "chunk " << k + 1 << "\n";
        for (size_t n = 0; n < chunks[k].size(); ++n) {
            const SidecarRecord& r = chunks[k][n];
            // The two-space indent is only for reading; splitWords skips blanks.
            out << "  " << n << (r.isAlias ? " alias " : " picture ") << quoteText(r.name) << " "
                << quoteText(r.number);
            // Alias lines carry no type or size, so reading one back leaves those fields at 0.
            if (r.isAlias)
                out << " target " << r.aliasChunk << " " << r.aliasRecord;
            else
                out << " type " << r.type << " size " << r.width << " " << r.height;
            out << " place " << formatFloat(r.placement[0]) << " " << formatFloat(r.placement[1]);
            if (!r.file.empty())
                out << " file " << quoteText(r.file);
            out << "\n";
        }
    }
    return out.str();
}

// Clears chunks on entry. After a failure, chunks holds everything read before the bad line.
bool ParseSidecar(const std::string& text, std::vector<SidecarChunk>& chunks, std::string& error) {
    chunks.clear();
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    // Line numbers count from 1, and blank and comment lines count too, so the number matches the
    // line in an editor.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::vector<std::string> words;
        std::string why;
        if (!splitWords(line, words, why))
            return fail(why);
        if (words.empty())
            continue;
        if (words[0] == "chunk") {
            int32_t number = 0;
            // Chunk numbers must run 1, 2, 3 with no gap or repeat. After two chunks only "chunk
            // 3" is accepted.
            if (words.size() != 2 || !parseInt(words[1], number) || number != int32_t(chunks.size()) + 1)
                return fail("expected \"chunk " + std::to_string(chunks.size() + 1) + "\"");
            chunks.emplace_back();
            continue;
        }
        if (chunks.empty())
            return fail("a record before the first chunk");
        int32_t index = 0;
        // A record's index must equal the number of records already in its chunk, so the third
        // record of a chunk must read 2.
        if (words.size() < 2 || !parseInt(words[0], index) || index != int32_t(chunks.back().size()))
            return fail("expected record " + std::to_string(chunks.back().size()));
        SidecarRecord record;
        record.isAlias = words[1] == "alias";
        if (!record.isAlias && words[1] != "picture")
            return fail("a record is a picture or an alias");
        RecordReader reader(words, 2);
        if (!reader.text(record.name) || !reader.text(record.number))
            return fail("a record needs a name and a number");
        // The && chains stop at the first missing or malformed word. Nothing is read past it.
        bool good = record.isAlias
                        ? reader.keyword("target") && reader.number(record.aliasChunk) &&
                              reader.number(record.aliasRecord)
                        : reader.keyword("type") && reader.number(record.type) && reader.keyword("size") &&
                              reader.number(record.width) && reader.number(record.height);
        good = good && reader.keyword("place") && reader.real(record.placement[0]) &&
               reader.real(record.placement[1]);
        if (!good)
            return fail(record.isAlias ? "expected: target CHUNK RECORD place X Y"
                                       : "expected: type T size WIDTH HEIGHT place X Y");
        // Only a picture may have more words, and then exactly "file" and one text. An alias with
        // anything after its placement fails.
        if (!reader.atEnd() &&
            (record.isAlias || !reader.keyword("file") || !reader.text(record.file) || !reader.atEnd()))
            return fail("unexpected words at the end of the record");
        // Aliases keep width and height at 0, so in practice this checks pictures only.
        if (record.width < 0 || record.height < 0)
            return fail("a size cannot be negative");
        if (!record.isAlias && record.type == -13)
            return fail("type -13 marks an alias");
        // A picture with a zero width or height has no pixels. For example, "size 120 0" must come
        // without a file, while "size 120 200" must have one.
        const bool hasPixels = !record.isAlias && record.width > 0 && record.height > 0;
        if (hasPixels && record.file.empty())
            return fail("a picture with pixels needs a file");
        if (!hasPixels && !record.file.empty())
            return fail("only pictures with pixels have a file");
        chunks.back().push_back(std::move(record));
    }
    return true;
}

} // namespace qm
