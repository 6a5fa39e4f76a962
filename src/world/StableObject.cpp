/*
 * Positions screen-fixed sprites: both paths centre the part on a screen-centre point and then add
 * the scroll offset, so the rectangle is kept in background pixels but follows the view.
 */
#include "world/StableObject.h"

#include "world/Rounding.h"

namespace qm {

StableObject::StableObject(const char* name, int32_t cursorKind, int32_t z, bool shown)
    : VisibleObject(name, cursorKind, z, shown) {}

bool StableObject::SetPosition(int32_t x, int32_t y) {
    if (!hasFrame())
        return false;
    const float w = float(m_frameWidth);
    const float h = float(m_frameHeight);
    // Example: y = 100 and height 31 give a top of 200 - 16 = 184 and a bottom of 215. The ceiling
    // puts the odd pixel above the centre, where x uses the floor.
    m_rect.y0 = RoundHalfUp(float(300 - y) - CeilF(h * 0.5f)) + CameraY();
    m_rect.x0 = RoundHalfUp(float(x + 400) - FloorF(w * 0.5f)) + CameraX();
    m_rect.y1 = m_rect.y0 + RoundHalfUp(h);
    m_rect.x1 = m_rect.x0 + RoundHalfUp(w);
    updateOnScreen();
    return onScreen();
}

void StableObject::refreshScreenSprite() {
    PartLookup found;
    if (!refreshPicture(found, true))
        return;
    // The offsets are truncated to whole screen pixels before the part is centred on them.
    const float x = float(ToInt32(found.offsetX + 400.0f));
    const float y = float(ToInt32(300.0f - found.offsetY));
    const float w = float(m_frameWidth) * m_scale;
    const float h = float(m_frameHeight) * m_scale;
    m_rect.y0 = RoundHalfUp(y - CeilF(h * 0.5f)) + CameraY();
    m_rect.x0 = RoundHalfUp(x - FloorF(w * 0.5f)) + CameraX();
    m_rect.y1 = m_rect.y0 + RoundHalfUp(h);
    m_rect.x1 = m_rect.x0 + RoundHalfUp(w);
    updateOnScreen();
}

void StableObject::Refresh() {
    refreshScreenSprite();
}

} // namespace qm
