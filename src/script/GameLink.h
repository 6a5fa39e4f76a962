#pragma once

namespace qm {

// The three pieces of the running game that take part in the turn protocol. The game object
// implements this interface and attaches itself to the script host when it is created; until then
// the host has no game, reads both flags as false and changes no input block.
class GameLink {
public:
    // True only while the game cancels a waiting script: it sets the flag, sets the host's `cancel`,
    // makes a bare hand-over and clears the flag again.
    virtual bool isDraining() const = 0;

    // A movie started by a script is still playing.
    virtual bool isVideoPlaying() const = 0;

    // One more (on) or one less (off) reason to ignore the player's input.
    virtual void ChangeInputBlock(bool on) = 0;

protected:
    ~GameLink() = default;
};

} // namespace qm
