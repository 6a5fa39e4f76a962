#include "media/DirtyRectList.h"

namespace qm {

bool DirtyRectList::push(const Rect& rect) {
    if (m_count >= kCapacity) {
        m_overflowed = true;
        return false;
    }
    m_rects[size_t(m_count++)] = rect;
    return true;
}

bool DirtyRectList::add(const Rect& n) {
    if (m_overflowed)
        return false;
    if (n.isEmpty())
        return true;
    // Pieces appended while splitting lie outside `n`, so visiting them too is harmless.
    for (int i = 0; i < m_count; ++i) {
        const Rect o = m_rects[size_t(i)];
        if (o.isEmpty() || !o.intersects(n))
            continue;
        if (n.x0 > o.x0 && n.x1 < o.x1 && n.y0 > o.y0 && n.y1 < o.y1)
            return true; // strictly inside: nothing new to repaint
        Rect common = o.intersection(n);
        if (common == o) {
            m_rects[size_t(i)] = Rect{}; // covered completely: emptied, keeps its place
            continue;
        }
        // Replace `o` by its parts outside `n`; the first part takes o's place.
        bool replaced = false;
        auto emit = [&](const Rect& part) {
            if (part.isEmpty())
                return true;
            if (!replaced) {
                m_rects[size_t(i)] = part;
                replaced = true;
                return true;
            }
            return push(part);
        };
        const int32_t middleTop = std::max(o.y0, n.y0);
        const int32_t middleBottom = std::min(o.y1, n.y1);
        if (!emit({o.x0, o.y0, o.x1, n.y0}) ||              // above, full width
            !emit({n.x1, middleTop, o.x1, middleBottom}) || // right
            !emit({o.x0, n.y1, o.x1, o.y1}) ||              // below, full width
            !emit({o.x0, middleTop, n.x0, middleBottom}))   // left
            return false;
    }
    return push(n);
}

} // namespace qm
