#pragma once

namespace qm {

// Loads a saved game when a load request ("$" and a file name) comes due: it replaces every level,
// hero and the scripts' state and ends with the loaded level's "OnLoad". The saved games implement
// this; while the game has none, no load request can be made. Main thread only.
class SavedGameLoader {
public:
    virtual ~SavedGameLoader() = default;
    virtual void loadGame(const char* file) = 0;
};

} // namespace qm
