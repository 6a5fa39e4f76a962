/*
 * Reads the fields of a frame record's 48-byte name area in place: name ends at the first NUL,
 * numberText runs from just past that NUL to the next one, and number parses that text with
 * leading whitespace and sign skipped, clamped to 32 bits.
 */
#include "media/FrameRecord.h"

#include <algorithm>

namespace qm {

std::string_view FrameRecord::name() const {
    const char* area = reinterpret_cast<const char*>(m_header);
    return {area, size_t(std::find(area, area + kNameAreaBytes, '\0') - area)};
}

std::string_view FrameRecord::numberText() const {
    const char* area = reinterpret_cast<const char*>(m_header);
    const char* end = area + kNameAreaBytes;
    const char* begin = area + name().size();
    // A name filling all 48 bytes has no NUL, so no number text follows.
    if (begin == end)
        return {};
    ++begin; // the name's NUL
    return {begin, size_t(std::find(begin, end, '\0') - begin)};
}

int32_t FrameRecord::number() const {
    std::string_view text = numberText();
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
    // Positives are capped again, so "3000000000" gives 2147483647.
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return int32_t(value);
}

} // namespace qm
