#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

// Resource names and subtitle keys come from a case-insensitive file system: they are compared with
// ASCII letters folded to lower case and every other byte taken as an unsigned value. Folding to lower
// (not upper) case decides where '_', '[', '\\' and the other bytes between 'Z' and 'a' sort: below
// the letters, so "BACK\x" comes before "BACKa".
inline int FoldCase(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

// <0, 0 or >0 as `a` sorts before, equal to or after `b`.
inline int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int x = FoldCase(static_cast<unsigned char>(a[i]));
        int y = FoldCase(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x - y;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

inline bool LessNoCase(std::string_view a, std::string_view b) {
    return CompareNoCase(a, b) < 0;
}

} // namespace qm
