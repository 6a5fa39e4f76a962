#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace qm {

// Texts of the game live in fixed fields (object names 20 bytes, animation names 52, level and resource
// names 256). A text longer than its field is cut to fit, keeping the terminating NUL.
inline void CopyToField(char* field, size_t capacity, std::string_view text) {
    const size_t length = text.size() < capacity ? text.size() : capacity - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// Whether a field holds `name` as it would hold it: the name is cut to the field first, so that a name
// too long for the field still finds what storing it made. Exact bytes, case included.
inline bool FieldEquals(const char* field, size_t capacity, std::string_view name) {
    if (name.size() >= capacity)
        name = name.substr(0, capacity - 1);
    return std::strlen(field) == name.size() && std::memcmp(field, name.data(), name.size()) == 0;
}

} // namespace qm
