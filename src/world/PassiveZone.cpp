/*
 * Builds a click polygon from script values, tests points against it by counting edge crossings,
 * and moves it through RecordIo for saved games. A record holds the value count, the values, then
 * the fields of SceneObject, in that order for both reading and writing.
 */
#include "world/PassiveZone.h"

#include "world/RecordIo.h"

#include <algorithm>

namespace qm {

PassiveZone::PassiveZone(const char* name, std::span<const int32_t> values, int32_t cursorKind, int32_t z,
                         bool shown)
    : SceneObject(name, cursorKind, z, shown) {
    // An over-long list leaves m_values empty, so HitTest finds no vertices and returns false.
    if (values.size() > size_t(kMaxValues))
        return;
    m_values.assign(values.begin(), values.end());
}

bool PassiveZone::HitTest(int32_t x, int32_t y) {
    if (!m_shown)
        return false;
    // An odd count drops the last value: 5 values give 2 vertices.
    const int32_t vertices = valueCount() / 2;
    if (vertices == 0)
        return false;
    auto vx = [&](int32_t k) { return m_values[size_t(2 * k)]; };
    auto vy = [&](int32_t k) { return m_values[size_t(2 * k + 1)]; };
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
        // Strict bounds skip horizontal edges and edges that only touch the line at an end.
        if (!((y0 < testY && testY < y1) || (y1 < testY && testY < y0)))
            continue;
        using Extended = long double;
        // Differences are taken in 64 bits before the division, so x spans near the int32 limits
        // do not overflow.
        const Extended edgeX =
            Extended(testY - y0) / Extended(y1 - y0) * Extended(int64_t(vx(next)) - vx(k)) + Extended(vx(k));
        // Only crossings to the right of the point count: an odd number means inside.
        if (Extended(x) < edgeX)
            ++crossings;
    }
    return crossings % 2 == 1;
}

void PassiveZone::transfer(RecordIo& io) {
    int32_t count = valueCount();
    io.i32(count);
    if (io.reading()) {
        // A bad count fails the record, and no values are read.
        if (count < 0 || count > kMaxValues) {
            count = 0;
            io.fail();
        }
        m_values.assign(size_t(io.ok() ? count : 0), 0);
    }
    for (size_t i = 0; i < m_values.size() && io.ok(); ++i)
        io.i32(m_values[i]);
    if (io.reading() && !io.ok())
        m_values.clear(); // a cut record leaves no half polygon
    SceneObject::transfer(io);
}

} // namespace qm
