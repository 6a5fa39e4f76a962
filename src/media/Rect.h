#pragma once

#include <algorithm>
#include <cstdint>

namespace qm {

// An axis-aligned rectangle of pixels as half-open ranges: x0 <= x < x1, y0 <= y < y1. A rectangle
// with x1 <= x0 or y1 <= y0 holds no pixel.
struct Rect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    int32_t width() const { return x1 - x0; }
    int32_t height() const { return y1 - y0; }
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    bool contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }

    bool intersects(const Rect& other) const {
        return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
    }
    // The common part; empty (and not necessarily normalised) when the two do not overlap.
    Rect intersection(const Rect& other) const {
        return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
                std::min(y1, other.y1)};
    }
    Rect translated(int32_t dx, int32_t dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }

    bool operator==(const Rect&) const = default;
};

} // namespace qm
