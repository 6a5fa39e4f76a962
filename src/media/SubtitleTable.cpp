/*
 * Reads a compiled SUB table into memory and checks every key and text index once, so that later
 * lookups need no bounds checks, then builds a case-blind sorted index of record numbers for
 * find(). Parse does all the checking; Load wraps it for the resource loader and drops the error
 * text, and Release deletes what Load handed out. setShown and clearShown only keep the on-screen
 * subtitle's pointer and sound name.
 */
#include "media/SubtitleTable.h"

#include "media/ArchiveBytes.h"
#include "media/ArchiveEntry.h"
#include "media/ResourceName.h"

#include <algorithm>
#include <cstring>

namespace qm {

std::unique_ptr<SubtitleTable> SubtitleTable::Parse(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < 4) {
        error = "the table is too short to hold a key count (" + std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    const int32_t count = ReadLe32(bytes.data());
    if (count < 0) {
        error = "the key count is negative (" + std::to_string(count) + ")";
        return nullptr;
    }
    // Worked out in 64 bits so that a large count times 132 cannot wrap; for example, a count of
    // 1000 needs at least 4 + 132000 bytes.
    const uint64_t recordsEnd = 4 + uint64_t(kKeyRecordBytes) * uint64_t(count);
    if (recordsEnd > bytes.size()) {
        error = "the " + std::to_string(count) + " key records run past the end of the table (" +
                std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }

    std::unique_ptr<SubtitleTable> table(new SubtitleTable);
    table->m_keyCount = count;
    table->m_keyRecords.assign(bytes.begin() + 4, bytes.begin() + std::ptrdiff_t(recordsEnd));
    const size_t areaBytes = bytes.size() - size_t(recordsEnd);
    // An odd area size leaves one byte over, which is only recorded and never read as text.
    table->m_oddTrailingByte = areaBytes % 2 != 0;
    table->m_text.resize(areaBytes / 2);
    for (size_t i = 0; i < table->m_text.size(); ++i)
        table->m_text[i] = char16_t(ReadLe16(bytes.data() + recordsEnd + 2 * i));

    // A text is only ever read up to its 0 unit, so an index at or before the last 0 of the area is a
    // whole, ended text.
    const auto lastZero = std::find(table->m_text.rbegin(), table->m_text.rend(), u'\0');
    // The unit index of the area's last 0, or -1 when there is none; for the area "a", 0, "b" the
    // reverse search stops at index 1, rend minus it is 2, less 1 gives 1.
    const int64_t lastEnd =
        lastZero == table->m_text.rend() ? -1 : int64_t(table->m_text.rend() - lastZero) - 1;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* field = table->keyField(i);
        // This check ensures that every key() is a string ended inside its own field.
        if (std::memchr(field, 0, kKeyBytes) == nullptr) {
            error = "key " + std::to_string(i) + " does not end inside its 128-byte field";
            return nullptr;
        }
        const int32_t index = table->textIndex(i);
        // An index past lastEnd either lies outside the area or starts a text with no 0 after it;
        // the message tells the two apart by the area's size.
        if (index < 0 || index > lastEnd) {
            error =
                "the text of key " + std::to_string(i) + " (" + std::string(table->key(i)) + ") " +
                (index < 0 || size_t(index) >= table->m_text.size() ? "starts outside the text area"
                                                                    : "is not ended inside the text area");
            return nullptr;
        }
    }

    table->m_byKey.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        table->m_byKey[size_t(i)] = i;
    const SubtitleTable& t = *table;
    // The stable sort keeps keys that differ only in case in stored order, so find's lower_bound
    // lands on the one stored first.
    std::stable_sort(table->m_byKey.begin(), table->m_byKey.end(),
                     [&t](int32_t a, int32_t b) { return LessNoCase(t.key(a), t.key(b)); });
    return table;
}

SubtitleTable* SubtitleTable::Load(const ArchiveEntry& entry) {
    std::optional<std::vector<uint8_t>> bytes = entry.readAll();
    if (!bytes)
        return nullptr;
    std::string error;
    return Parse(*bytes, error).release();
}

void SubtitleTable::Release(SubtitleTable* table) {
    delete table;
}

std::string_view SubtitleTable::key(int32_t i) const {
    const char* field = reinterpret_cast<const char*>(keyField(i));
    return std::string_view(field, ::strnlen(field, kKeyBytes));
}

int32_t SubtitleTable::textIndex(int32_t i) const {
    return ReadLe32(keyField(i) + kKeyBytes);
}

const char16_t* SubtitleTable::find(std::string_view wanted) const {
    auto it =
        std::lower_bound(m_byKey.begin(), m_byKey.end(), wanted,
                         [this](int32_t record, std::string_view k) { return LessNoCase(key(record), k); });
    // lower_bound gives the first record not less than `wanted`; only a case-blind equal compare
    // makes it a match.
    if (it == m_byKey.end() || CompareNoCase(key(*it), wanted) != 0)
        return nullptr;
    return m_text.data() + textIndex(*it);
}

void SubtitleTable::setShown(std::string_view soundName, const char16_t* text) {
    // The name is cut at 255 bytes to leave room for the NUL; an empty name writes only the
    // terminator.
    size_t length = std::min(soundName.size(), kShownNameBytes - 1);
    if (length > 0)
        std::memcpy(m_shownName, soundName.data(), length);
    m_shownName[length] = '\0';
    m_shownText = text;
}

} // namespace qm
