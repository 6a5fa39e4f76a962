#pragma once

#include "media/Rect.h"

#include <array>
#include <cstdint>

namespace qm {

// The areas of the screen that must be repainted this frame, kept free of overlaps so that no pixel is
// repainted twice. Adding a rectangle that lies strictly inside one already listed adds nothing; a
// listed rectangle that the new one covers completely is emptied (it keeps its place); one that the new
// one overlaps in part is replaced by its parts outside the new one: the band above it (full width),
// then, beside the new one, the part to its right, the band below (full width) and the part to its
// left. Then the new rectangle is appended. Emptied entries stay in the list as zero-sized rectangles.
class DirtyRectList {
public:
    static constexpr int kCapacity = 1200;

    // Adds `rect` (empty rectangles are ignored). Returns false when the list has no room for the
    // pieces it needs; the list is then unusable for this frame (overflowed()) and the caller redraws
    // everything instead.
    bool add(const Rect& rect);

    void clear() {
        m_count = 0;
        m_overflowed = false;
    }
    int count() const { return m_count; }
    bool overflowed() const { return m_overflowed; }
    const Rect& operator[](int index) const { return m_rects[size_t(index)]; }
    const Rect* begin() const { return m_rects.data(); }
    const Rect* end() const { return m_rects.data() + m_count; }

private:
    bool push(const Rect& rect);

    std::array<Rect, kCapacity> m_rects;
    int m_count = 0;
    bool m_overflowed = false;
};

} // namespace qm
