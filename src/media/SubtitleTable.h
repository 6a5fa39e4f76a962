#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ArchiveEntry;

// The subtitles of the game: texts in UTF-16 looked up by an 8-bit key (a sound's name), as compiled
// into a SUB resource:
//
//   offset 0         key count k (signed 32-bit, little-endian)
//   offset 4         k key records of 132 bytes, sorted by key without regard to case: the key
//                    (128 bytes, NUL-terminated) and the text index (signed 32-bit), the position of
//                    the text's first unit in the text area, counted in 16-bit units
//   offset 4 + 132k  the text area: UTF-16LE units, each text ended by a 0 unit
//
// The table also remembers which subtitle is on screen: the sound system sets it when a sound with a
// subtitle starts and clears it when the sound ends, and the display shows it.
class SubtitleTable {
public:
    static constexpr int32_t kKeyBytes = 128;
    static constexpr int32_t kKeyRecordBytes = 132;
    static constexpr size_t kShownNameBytes = 256;

    // Reads a compiled table. Fails with the fault in `error` when the records run past the end, a key
    // does not end inside its field, or a text index points outside the text area or at a text that
    // is not ended before the area ends: every text the table hands out is then a valid, ended string.
    static std::unique_ptr<SubtitleTable> Parse(std::span<const uint8_t> bytes, std::string& error);

    // The resource loader of subtitles: the table of an archive entry, or null when the entry cannot be
    // read or is damaged (the game then runs without those subtitles).
    static SubtitleTable* Load(const ArchiveEntry& entry);
    static void Release(SubtitleTable* table);

    int32_t keyCount() const { return m_keyCount; }

    // Key record i, in stored order: the key up to its NUL, the whole 128-byte field, the text index.
    std::string_view key(int32_t i) const;
    const uint8_t* keyField(int32_t i) const { return m_keyRecords.data() + size_t(i) * kKeyRecordBytes; }
    int32_t textIndex(int32_t i) const;

    // The text area in 16-bit units; a trailing odd byte of the entry is not part of it.
    std::span<const char16_t> textArea() const { return m_text; }
    // Whether the entry's text area had an odd number of bytes.
    bool hasOddTrailingByte() const { return m_oddTrailingByte; }

    // The text of a key, compared without regard to case over its whole length; null when the table
    // has no such key. Of two keys that differ only in case, the one stored first wins.
    const char16_t* find(std::string_view key) const;

    // The subtitle now on screen and the name of the sound it belongs to; null and empty at first.
    const char16_t* shownText() const { return m_shownText; }
    const char* shownName() const { return m_shownName; }
    // Sets both; a sound name longer than its 255-byte field is cut there (sound names are shorter).
    void setShown(std::string_view soundName, const char16_t* text);
    void clearShown() { setShown({}, nullptr); }

private:
    SubtitleTable() = default;

    int32_t m_keyCount = 0;
    std::vector<uint8_t> m_keyRecords;
    std::vector<char16_t> m_text;
    std::vector<int32_t> m_byKey; // record numbers sorted by key, ties in stored order
    bool m_oddTrailingByte = false;
    const char16_t* m_shownText = nullptr;
    char m_shownName[kShownNameBytes] = {};
};

} // namespace qm
