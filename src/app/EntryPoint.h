#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {

// A named place of a level where heroes arrive (AddPortal). 28 bytes, also as saved games hold it:
// the name in 20 bytes (at most 19 characters, NUL-terminated), then x and y in level pixels.
struct EntryPoint {
    static constexpr size_t kNameBytes = 20;

    char name[kNameBytes] = {};
    int32_t x = 0;
    int32_t y = 0;
};
static_assert(sizeof(EntryPoint) == 28);

} // namespace qm
