#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace qm {

// An uninitialised array of `count` elements, or null when memory runs out: loaders report a picture
// or chunk they cannot hold as missing instead of ending the program.
template <typename T>
std::unique_ptr<T[]> TryAllocateArray(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

} // namespace qm
