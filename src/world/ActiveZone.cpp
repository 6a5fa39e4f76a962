/*
 * Builds a zone by passing the shared fields up and storing its rectangle.
 */
#include "world/ActiveZone.h"

namespace qm {

ActiveZone::ActiveZone(const char* name, const Rect& rect, int32_t cursorKind, int32_t z, bool shown)
    : SceneObject(name, cursorKind, z, shown) {
    m_rect = rect;
}

} // namespace qm
