#pragma once

namespace qm {

// Loads a saved game when a load request ("$" and a file name) comes due: it replaces every level,
// hero and the scripts' state. Once the levels and the name of the current level are read, it calls
// Game::ResumeLoadedLevel, which makes that level current and ready in a fixed order and runs its
// "OnLoad" (Level::ReadyAfterLoad); the music's section is read after that. The saved games
// implement this; while the game has none, no load request can be made. Main thread only.
class SavedGameLoader {
public:
    virtual ~SavedGameLoader() = default;
    virtual void loadGame(const char* file) = 0;
};

} // namespace qm
