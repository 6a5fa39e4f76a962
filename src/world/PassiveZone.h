#pragma once

#include "world/SceneObject.h"

#include <span>
#include <vector>

namespace qm {

// An invisible click polygon (AddPassive), in background coordinates. The polygon is stored as the
// script gives it: n values x0, y0, x1, y1, ... (n / 2 vertices), saved as the count n and the values.
class PassiveZone : public SceneObject {
public:
    // A polygon may have any number of values up to this bound, which only keeps a damaged saved
    // record from asking for gigabytes.
    static constexpr int32_t kMaxValues = 1 << 20;

    PassiveZone() = default;
    // More than kMaxValues values is refused: the polygon is left empty and nothing hits it.
    PassiveZone(const char* name, std::span<const int32_t> values, int32_t cursorKind, int32_t z, bool shown);

    // Even-odd test of the point against the polygon's edges; false while hidden. A vertex level
    // with the point moves the test line one pixel down first, so the crossing there counts once.
    bool HitTest(int32_t x, int32_t y) override;
    ObjectKind Kind() const override { return ObjectKind::PassiveZone; }

    int32_t valueCount() const { return int32_t(m_values.size()); }
    std::span<const int32_t> values() const { return m_values; }

protected:
    void transfer(RecordIo& io) override;

private:
    std::vector<int32_t> m_values;
};

} // namespace qm
