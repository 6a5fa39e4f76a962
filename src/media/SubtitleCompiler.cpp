#include "media/SubtitleCompiler.h"

#include "media/ArchiveBytes.h"
#include "media/ResourceName.h"
#include "media/SubtitleTable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qm {
namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kReturn = u'\r';
constexpr char16_t kStar = u'*';

struct CompiledKey {
    std::array<uint8_t, SubtitleTable::kKeyBytes> field{};
    int32_t textIndex = 0;

    std::string_view key() const {
        const char* text = reinterpret_cast<const char*>(field.data());
        return std::string_view(text, ::strnlen(text, field.size()));
    }
};

std::string lineError(std::string_view sourceName, int line, const std::string& fault) {
    return std::string(sourceName) + ": line " + std::to_string(line) + ": " + fault;
}

void appendUnit(std::vector<uint8_t>& out, char16_t unit) {
    out.push_back(uint8_t(unit));
    out.push_back(uint8_t(unit >> 8));
}

} // namespace

bool SubtitleCompiler::compile(std::span<const uint8_t> source, std::string_view sourceName,
                               std::vector<uint8_t>& compiled, std::string& error,
                               std::vector<std::string>* warnings) {
    auto warn = [&](int line, const std::string& text) {
        if (warnings)
            warnings->push_back(lineError(sourceName, line, text));
    };
    const size_t units = source.size() / 2; // an odd last byte is no unit
    auto unitAt = [&](size_t i) { return char16_t(ReadLe16(source.data() + 2 * i)); };

    size_t pos = 0;
    int line = 1;
    while (pos < units && unitAt(pos) != kStar) {
        if (unitAt(pos) == kLineFeed)
            ++line;
        ++pos;
    }

    std::vector<CompiledKey> keys;
    std::vector<char16_t> text;
    std::vector<char16_t> keyLine;
    while (pos < units) {
        ++pos; // the '*' that starts this key
        const int keyLineNumber = line;
        keyLine.clear();
        while (pos < units && unitAt(pos) != kLineFeed)
            keyLine.push_back(unitAt(pos++));
        const auto isBlank = [](char16_t unit) { return unit == u' ' || unit == u'\t' || unit == kReturn; };
        if (pos == units) {
            // A '*' left at the very end (an editor's stray key mark) starts no key: the keys before it
            // are all there. A key line cut by the end of the file is another matter: its text is lost.
            if (std::all_of(keyLine.begin(), keyLine.end(), isBlank)) {
                warn(keyLineNumber, "the file ends with a '*' that starts no key; it is left out");
                break;
            }
            error = lineError(sourceName, keyLineNumber, "the file ends inside a key line");
            return false;
        }
        ++pos; // the line feed
        ++line;
        if (!keyLine.empty() && keyLine.back() == kReturn)
            keyLine.pop_back(); // its place in the field stays 0
        if (keyLine.size() > size_t(kMaxKeyLineLength)) {
            // The key ends at the line's first blank; only the key itself must fit the field.
            const auto endsKey = [](char16_t unit) { return unit == u' ' || unit == u'\t'; };
            const size_t keyLength =
                size_t(std::find_if(keyLine.begin(), keyLine.end(), endsKey) - keyLine.begin());
            if (keyLength > size_t(kMaxKeyLineLength)) {
                error =
                    lineError(sourceName, keyLineNumber,
                              "the key is longer than " + std::to_string(kMaxKeyLineLength) + " characters");
                return false;
            }
            warn(keyLineNumber, "the key line is longer than " + std::to_string(kMaxKeyLineLength) +
                                    " characters; what follows the key is cut to fit");
            keyLine.resize(size_t(kMaxKeyLineLength));
        }
        if (keys.size() == size_t(kMaxKeys)) {
            error = lineError(sourceName, keyLineNumber, "more than " + std::to_string(kMaxKeys) + " keys");
            return false;
        }

        CompiledKey key;
        for (size_t i = 0; i < keyLine.size(); ++i) {
            char16_t unit = keyLine[i];
            key.field[i] = (unit == u'\t' || unit == u' ') ? 0 : uint8_t(unit);
        }
        key.textIndex = int32_t(text.size());
        keys.push_back(key);

        const size_t textStart = text.size();
        while (pos < units && unitAt(pos) != kStar) {
            char16_t unit = unitAt(pos++);
            if (unit == kLineFeed)
                ++line;
            if (unit != kReturn)
                text.push_back(unit);
        }
        if (text.size() > textStart && text.back() == kLineFeed)
            text.back() = 0;
        else
            text.push_back(0);
    }

    std::stable_sort(keys.begin(), keys.end(),
                     [](const CompiledKey& a, const CompiledKey& b) { return LessNoCase(a.key(), b.key()); });

    compiled.assign(4 + keys.size() * SubtitleTable::kKeyRecordBytes + text.size() * 2, 0);
    uint8_t* out = compiled.data();
    WriteLe32(out, int32_t(keys.size()));
    out += 4;
    for (const CompiledKey& key : keys) {
        std::memcpy(out, key.field.data(), key.field.size());
        WriteLe32(out + SubtitleTable::kKeyBytes, key.textIndex);
        out += SubtitleTable::kKeyRecordBytes;
    }
    for (char16_t unit : text) {
        WriteLe16(out, unit);
        out += 2;
    }
    return true;
}

std::vector<uint8_t> SubtitleCompiler::decompile(const SubtitleTable& table) {
    std::vector<uint8_t> out;
    appendUnit(out, char16_t(0xFEFF)); // byte-order mark

    // compile() appends texts in source order and sorts the keys afterwards, so the source order is the
    // order of the text indexes.
    std::vector<int32_t> order(size_t(table.keyCount()));
    for (int32_t i = 0; i < table.keyCount(); ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&table](int32_t a, int32_t b) { return table.textIndex(a) < table.textIndex(b); });

    const std::span<const char16_t> area = table.textArea();
    for (size_t n = 0; n < order.size(); ++n) {
        const int32_t record = order[n];
        appendUnit(out, kStar);
        // The whole field up to its last non-zero byte: a key line may go on after the key's first
        // blank, and those bytes are part of the compiled table too. Zeros come back as spaces; bytes
        // that would read as blanks or as the end of the line are written with a high byte, which the
        // compiler drops again.
        const uint8_t* field = table.keyField(record);
        int last = SubtitleTable::kKeyBytes - 1;
        while (last >= 0 && field[last] == 0)
            --last;
        for (int i = 0; i <= last; ++i) {
            uint8_t b = field[i];
            if (b == 0)
                appendUnit(out, u' ');
            else if (b == '\t' || b == ' ' || b == '\n')
                appendUnit(out, char16_t(0x100 | b));
            else
                appendUnit(out, char16_t(b));
        }
        appendUnit(out, kReturn);
        appendUnit(out, kLineFeed);

        // The text runs to where the next one starts; its 0 terminator becomes the line feed that ends
        // it in the source.
        const size_t start = size_t(table.textIndex(record));
        size_t end = n + 1 < order.size() ? size_t(table.textIndex(order[n + 1])) : area.size();
        end = std::max(start, std::min(end, area.size()));
        if (end > start && area[end - 1] == 0)
            --end;
        for (size_t i = start; i < end; ++i) {
            if (area[i] == kLineFeed)
                appendUnit(out, kReturn);
            appendUnit(out, area[i]);
        }
        appendUnit(out, kReturn);
        appendUnit(out, kLineFeed);
    }
    return out;
}

} // namespace qm
