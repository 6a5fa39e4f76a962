#pragma once

#include <cstdint>
#include <cstdio>

namespace qm {

class Level;
struct SavedHeroes;

// What the game asks of its heroes and of the walk mask they walk on. The heroes' list (HeroList:
// the heroes, the primary hero and the parties, and the walk mask with its path search) implements
// this; the game holds one roster, and while it has none there are no heroes: nobody walks, nobody is
// placed, and a level's mask and perspective are only stored. Main thread only.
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
    // point moves the party there, the name "!" keeps it where it stands, a name beginning with a line
    // feed changes nothing, any other name hides it. Heroes outside the party clear their sprites.
    virtual void placeAtEntry(Level& level, const char* entry) = 0;
    // Every hero is hidden (the menu opens).
    virtual void hideAll() = 0;
    // Every hero whose level is not `levelName` clears its sprite; then every hero is shown (back
    // from the menu).
    virtual void returnToLevel(const char* levelName) = 0;
    // Every hero leaves the display and is destroyed; there is no primary hero (a new game, or a
    // saved game about to be read).
    virtual void discardAll() = 0;
    // The walk mask of `level` was set: it is loaded with the level's perspective, and the shown
    // heroes of the level are placed again at their own positions.
    virtual void maskChanged(Level& level) = 0;
    // The perspective values of the current level.
    virtual void perspectiveChanged(float a, float b, float c) = 0;

    // --- Saved games ---
    // The heroes' part of a saved game: the primary hero's name (20 bytes), the hero count, every
    // hero's record, then each hero's leader and follower names (counted, 0 for none). False when a
    // write fails.
    virtual bool saveHeroes(std::FILE* file) = 0;
    // The heroes read from a saved game (HeroList::ReadSaved) replace none (discardAll came first):
    // each is added to the display, clears its sprite and is shown; leaders, followers and the primary
    // hero are found by name among them (a name that matches none leaves the link empty, an empty
    // name is no primary hero).
    virtual void restoreHeroes(SavedHeroes& saved) = 0;
    // While a saved game is being read, placing a hero keeps the position it was saved with instead
    // of moving it to the nearest walkable point.
    virtual void setLoading(bool loading) = 0;
};

} // namespace qm
