/*
 * Gives scene objects a picture: an animation resource, frame and part, looked up through the
 * global resource manager on each SetSprite and Refresh. refreshPicture is the shared first step
 * of every Refresh, and each class then places the rectangle in its own coordinates. Background
 * sprites turn centre coordinates into background pixels using the background size, and placed
 * objects are centred on a stored anchor.
 */
#include "world/VisibleObject.h"

#include "app/Runtime.h"
#include "media/ResourceKind.h"
#include "media/ResourceManager.h"
#include "world/RecordIo.h"
#include "world/Rounding.h"

#include <algorithm>
#include <cstring>

namespace qm {

VisibleObject::VisibleObject(const char* name, int32_t cursorKind, int32_t z, bool shown)
    : SceneObject(name, cursorKind, z, shown) {}

const ColourTable* VisibleObject::colours() const {
    return m_pixels ? m_pixels->colourTable() : nullptr;
}

bool VisibleObject::lookUpPart(PartLookup& found) const {
    // Only an animation resource is a MultStream; any other name yields no part.
    if (!g_resources || ClassifyName(m_spriteName) != ResourceKind::Animation)
        return false;
    auto* stream = static_cast<MultStream*>(g_resources->Get(m_spriteName));
    if (!stream)
        return false;
    RecordLookup lookup = stream->find(m_frame, m_part);
    const PlacementValues* offsets = stream->placementValues(m_frame, m_part);
    if (!lookup.record || !offsets)
        return false;
    found.stream = stream;
    found.frame = lookup.frame;
    // A damaged negative size counts as no picture.
    found.width = std::max(lookup.record->width(), 0);
    found.height = std::max(lookup.record->height(), 0);
    found.offsetX = offsets->x();
    found.offsetY = offsets->y();
    return true;
}

void VisibleObject::takePicture(const PartLookup& found) {
    m_pixels = found.stream;
    m_frameRef = found.frame;
    m_frameWidth = found.width;
    m_frameHeight = found.height;
}

void VisibleObject::dropPicture() {
    m_pixels = nullptr;
    m_frameRef = FrameRef();
    m_frameWidth = 0;
    m_frameHeight = 0;
}

void VisibleObject::SetSprite(const char* name, int32_t frame, int32_t part) {
    std::memset(m_spriteName, 0, sizeof m_spriteName);
    if (name)
        std::strncpy(m_spriteName, name, kSpriteNameBytes - 1);
    m_frame = frame;
    m_part = part;
    PartLookup found;
    if (!lookUpPart(found))
        return; // the old picture stays until the next Refresh
    takePicture(found);
    // A placed object is centred on its anchor at the new scaled size: a width of 31 at scale 1
    // puts 15 pixels left of the anchor and 16 to its right.
    if (m_placed) {
        const float w = float(m_frameWidth) * m_scale * 0.5f;
        const float h = float(m_frameHeight) * m_scale * 0.5f;
        m_rect.y0 = m_anchorY - ToInt32(FloorF(h));
        m_rect.x0 = m_anchorX - ToInt32(FloorF(w));
        m_rect.y1 = m_anchorY + ToInt32(CeilF(h));
        m_rect.x1 = m_anchorX + ToInt32(CeilF(w));
    }
}

bool VisibleObject::SetPosition(int32_t x, int32_t y) {
    if (!hasFrame())
        return false;
    int32_t width = 0;
    int32_t height = 0;
    BackgroundSize(width, height);
    // Example: on a 640 x 480 background, the centre point (10, 20) becomes the anchor (330, 220).
    m_anchorX = Half(width) + x;
    m_anchorY = Half(height) - y;
    const float w = float(m_frameWidth) * 0.5f;
    const float h = float(m_frameHeight) * 0.5f;
    m_rect.y0 = m_anchorY - ToInt32(FloorF(h));
    m_rect.x0 = m_anchorX - ToInt32(FloorF(w));
    m_rect.y1 = m_anchorY + ToInt32(CeilF(h));
    m_rect.x1 = m_anchorX + ToInt32(CeilF(w));
    return false;
}

bool VisibleObject::refreshPicture(PartLookup& found, bool keepOnZeroWidth) {
    // Each refresh starts with no picture and off screen, so a hidden object or a failed lookup
    // leaves no stale frame behind.
    dropPicture();
    m_onScreen = 0;
    if (!m_shown)
        return false;
    if (!lookUpPart(found))
        return false;
    // A zero-width part on the screen path keeps its frame but returns false, so the rectangle
    // stays where it is and the object stays marked off screen.
    if (found.width == 0) {
        if (keepOnZeroWidth)
            takePicture(found);
        return false;
    }
    takePicture(found);
    m_onScreen = 1;
    m_hasOffsets = true;
    m_offsetX = found.offsetX;
    m_offsetY = found.offsetY;
    // A part without offsets keeps the rectangle where it was put.
    return !(found.offsetX == 0.0f && found.offsetY == 0.0f);
}

void VisibleObject::Refresh() {
    PartLookup found;
    if (!refreshPicture(found, false))
        return;
    if (!m_placed) {
        int32_t width = 0;
        int32_t height = 0;
        BackgroundSize(width, height);
        const float x = float(Half(width)) + found.offsetX;
        const float y = float(Half(height)) - found.offsetY;
        const float w = float(m_frameWidth) * m_scale;
        const float h = float(m_frameHeight) * m_scale;
        // Example: on 640 x 480 with a 31 x 21 frame at scale 1 and offsets (0.5, 0), x = 320.5,
        // so the left edge is round(305.5) = 306 and the right 337; the top is 240 - 11 = 229 and
        // the bottom 250.
        m_rect.y0 = RoundHalfUp(y - CeilF(h * 0.5f));
        m_rect.x0 = RoundHalfUp(x - FloorF(w * 0.5f));
        m_rect.y1 = m_rect.y0 + RoundHalfUp(h);
        m_rect.x1 = m_rect.x0 + RoundHalfUp(w);
    }
    updateOnScreen();
}

bool VisibleObject::HitTest(int32_t x, int32_t y) {
    // Edges are exclusive, so a click on the border misses.
    return m_shown && hasFrame() && m_frameWidth > 0 && m_rect.x0 < x && x < m_rect.x1 && m_rect.y0 < y &&
           y < m_rect.y1;
}

void VisibleObject::transfer(RecordIo& io) {
    SceneObject::transfer(io);
    // Only the name, frame, part and scale are saved, so a loaded object has no frame until
    // SetSprite or Refresh looks the part up again.
    io.text(m_spriteName, kSpriteNameBytes);
    io.i32(m_frame);
    io.i32(m_part);
    io.f32(m_scale);
}

} // namespace qm
