#pragma once

#include "world/VisibleObject.h"

namespace qm {

// A sprite fixed to the screen (AddStable, the tools, the display's cursor). Its position is given in
// screen-centre coordinates and its rectangle follows the scroll offset, so it stays put on the
// screen while the background scrolls. A click never hits it through HitTest.
class StableObject : public VisibleObject {
public:
    StableObject() = default;
    StableObject(const char* name, int32_t cursorKind, int32_t z, bool shown);

    // Screen-fixed form: the unscaled part centred on the screen-centre point (x, y). False without a
    // frame; otherwise whether the object is on the screen.
    bool SetPosition(int32_t x, int32_t y) override;
    // Screen sprite: the scaled part where its offsets say, in screen-centre coordinates.
    void Refresh() override;
    bool HitTest(int32_t, int32_t) override { return false; }
    ObjectKind Kind() const override { return ObjectKind::Stable; }

protected:
    void refreshScreenSprite();
};

} // namespace qm
