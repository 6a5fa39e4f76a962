#pragma once

#include "world/SceneObject.h"

#include <array>
#include <span>

namespace qm {

// An invisible click polygon (AddPassive), in background coordinates. The polygon is stored as the
// script gives it: a count n, then n values x0, y0, x1, y1, ... (n / 2 vertices).
class PassiveZone : public SceneObject {
public:
    static constexpr int32_t kMaxValues = 99; // the count takes the 100th place

    PassiveZone() = default;
    // More than kMaxValues values (or a negative count) is refused: the polygon is left empty and
    // nothing hits it.
    PassiveZone(const char* name, std::span<const int32_t> values, int32_t cursorKind, int32_t z, bool shown);

    // Even-odd test of the point against the polygon's edges; false while hidden. A vertex level
    // with the point moves the test line one pixel down first, so the crossing there counts once.
    bool HitTest(int32_t x, int32_t y) override;
    ObjectKind Kind() const override { return ObjectKind::PassiveZone; }

    int32_t valueCount() const { return m_polygon[0]; }
    std::span<const int32_t> values() const { return {m_polygon.data() + 1, size_t(m_polygon[0])}; }

protected:
    void transfer(RecordIo& io) override;

private:
    std::array<int32_t, kMaxValues + 1> m_polygon{};
};

} // namespace qm
