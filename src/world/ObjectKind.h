#pragma once

#include <cstdint>

namespace qm {

// The kind code of a scene object. Saved games store it in front of an object's record, and the
// display and the frame composition pick their treatment of an object by it.
enum class ObjectKind : int32_t {
    Base = 0,        // SceneObject, only read back from a saved game
    Visible = 1,     // VisibleObject: a sprite placed in the background
    Stable = 2,      // StableObject: a sprite fixed to the screen (tools, the cursor)
    TextLabel = 3,   // the subtitle panel
    ChoiceList = 4,  // the panel of dialogue lines
    Toolbar = 5,     // a grid of tools
    Hero = 6,        // a walking character
    ActiveZone = 7,  // an invisible click rectangle
    PassiveZone = 8, // an invisible click polygon
};

// Kinds whose objects are sprites (VisibleObject and the classes built on it).
inline bool IsSpriteKind(ObjectKind kind) {
    return kind == ObjectKind::Visible || kind == ObjectKind::Stable || kind == ObjectKind::Toolbar ||
           kind == ObjectKind::Hero;
}

// Kinds whose objects are text panels (TextLabel and ChoiceList).
inline bool IsPanelKind(ObjectKind kind) {
    return kind == ObjectKind::TextLabel || kind == ObjectKind::ChoiceList;
}

} // namespace qm
