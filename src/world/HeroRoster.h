#pragma once

#include <cstdint>

namespace qm {

class Level;

// What the game asks of its heroes and of the walk mask they walk on. The heroes (their list, the
// primary hero and the parties) and the walk mask with its path search implement this; the game
// holds one roster, and while it has none there are no heroes: nobody walks, nobody is placed, and
// a level's mask and perspective are only stored. Main thread only.
class HeroRoster {
public:
    virtual ~HeroRoster() = default;

    // Every hero's per-frame step (walking and animation), in the order of the hero list.
    virtual void updateAll() = 0;
    // When the hero that follows the primary hero has the primary hero's depth, it moves one step
    // back, so that the two are never drawn in an undefined order.
    virtual void separatePrimaryFollower() = 0;
    // Whether any hero is on its way.
    virtual bool anyWalking() const = 0;
    // The primary hero's party enters `level` at the entry point `entry`: a name that matches an entry
    // point moves the party there, a name beginning with '!' keeps it where it stands, a name
    // beginning with a line feed changes nothing, any other name hides it. Heroes outside the party
    // clear their sprites.
    virtual void placeAtEntry(Level& level, const char* entry) = 0;
    // Every hero is hidden (the menu opens).
    virtual void hideAll() = 0;
    // Every hero whose level is not `levelName` clears its sprite; then every hero is shown (back
    // from the menu).
    virtual void returnToLevel(const char* levelName) = 0;
    // Every hero is discarded (a new game).
    virtual void discardAll() = 0;
    // The walk mask of `level` was set: it is loaded, and the shown heroes of the level are placed
    // again at their own positions.
    virtual void maskChanged(Level& level) = 0;
    // The perspective values of the current level.
    virtual void perspectiveChanged(float a, float b, float c) = 0;
};

} // namespace qm
