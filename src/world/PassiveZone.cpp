#include "world/PassiveZone.h"

#include "world/RecordIo.h"

#include <algorithm>

namespace qm {

PassiveZone::PassiveZone(const char* name, std::span<const int32_t> values, int32_t cursorKind, int32_t z,
                         bool shown)
    : SceneObject(name, cursorKind, z, shown) {
    if (values.size() > size_t(kMaxValues))
        return;
    m_polygon[0] = int32_t(values.size());
    std::copy(values.begin(), values.end(), m_polygon.begin() + 1);
}

bool PassiveZone::HitTest(int32_t x, int32_t y) {
    if (!m_shown)
        return false;
    const int32_t vertices = m_polygon[0] / 2;
    if (vertices == 0)
        return false;
    auto vx = [&](int32_t k) { return m_polygon[size_t(1 + 2 * k)]; };
    auto vy = [&](int32_t k) { return m_polygon[size_t(2 + 2 * k)]; };
    // Vertices are visited in order, each against the test line as moved so far.
    int64_t testY = y;
    for (int32_t k = 0; k < vertices; ++k) {
        if (vy(k) == testY)
            ++testY;
    }
    int32_t crossings = 0;
    for (int32_t k = 0; k < vertices; ++k) {
        const int32_t next = (k + 1) % vertices;
        const int64_t y0 = vy(k);
        const int64_t y1 = vy(next);
        if (!((y0 < testY && testY < y1) || (y1 < testY && testY < y0)))
            continue;
        using Extended = long double;
        const Extended edgeX =
            Extended(testY - y0) / Extended(y1 - y0) * Extended(int64_t(vx(next)) - vx(k)) + Extended(vx(k));
        if (Extended(x) < edgeX)
            ++crossings;
    }
    return crossings % 2 == 1;
}

void PassiveZone::transfer(RecordIo& io) {
    io.i32(m_polygon[0]);
    if (io.reading() && (m_polygon[0] < 0 || m_polygon[0] > kMaxValues)) {
        m_polygon[0] = 0;
        io.fail();
    }
    for (int32_t i = 1; i <= m_polygon[0] && io.ok(); ++i)
        io.i32(m_polygon[size_t(i)]);
    SceneObject::transfer(io);
}

} // namespace qm
