#pragma once

#include <cstdint>

namespace qm {

// Where animations put what they show: each part of a frame goes to the scene object named like the
// part, and a depth cue moves the object it names. The display is the stage of the running game; a
// test may put its own. Without a stage, frames are stepped but shown nowhere. Main thread only.
class AnimationStage {
public:
    virtual ~AnimationStage() = default;
    // The object `objectName` shows part `part` of frame `frame` (from 1) of the animation resource.
    virtual void showPart(const char* objectName, const char* resourceName, int32_t frame, int32_t part) = 0;
    // The object `objectName` is drawn at depth `z` (larger is further back).
    virtual void setObjectDepth(const char* objectName, int32_t z) = 0;

    // The stage that every animation uses; null for none. The caller keeps it alive.
    static void Set(AnimationStage* stage);
    static AnimationStage* Current();
};

} // namespace qm
