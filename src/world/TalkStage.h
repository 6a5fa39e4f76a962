#pragma once

namespace qm {

class Animation;

// What talks ask of the running game: the talking heads they start and reset are the current level's
// animations, and a choice of lines is offered on the display's dialogue panel while the game takes
// the player's next click as the pick. The game is the stage of the running program; a test may put
// its own. Without a stage a talk finds no heads and offers its choices nowhere. Main thread only.
class TalkStage {
public:
    virtual ~TalkStage() = default;
    // The current level's animation of that name (exact), or null.
    virtual Animation* findAnimation(const char* name) = 0;
    // Adds the line of subtitle key `key` to the pending choice lines.
    virtual void addChoiceLine(const char* key) = 0;
    // Shows the pending choice lines.
    virtual void showChoices() = 0;
    // Takes the choice lines off the screen.
    virtual void clearChoices() = 0;
    // A choice is open (on) or closed again (off): while it is open the player's click picks a line.
    virtual void setChoiceMode(bool on) = 0;

    // The stage that every talk uses; null for none. The caller keeps it alive.
    static void Set(TalkStage* stage);
    static TalkStage* Current();
};

} // namespace qm
