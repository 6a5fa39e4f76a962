#pragma once

#include "world/SceneObject.h"

namespace qm {

// An invisible click rectangle (AddActive), in background coordinates.
class ActiveZone : public SceneObject {
public:
    ActiveZone() = default;
    ActiveZone(const char* name, const Rect& rect, int32_t cursorKind, int32_t z, bool shown);

    // Strict on all four sides; a hidden zone is never hit.
    bool HitTest(int32_t x, int32_t y) override {
        return m_shown && m_rect.x0 < x && x < m_rect.x1 && m_rect.y0 < y && y < m_rect.y1;
    }
    ObjectKind Kind() const override { return ObjectKind::ActiveZone; }
};

} // namespace qm
