#pragma once

namespace qm {

// What the game asks of the music track: its per-frame fade and a reset at a new game. The music
// player implements this and is reached through g_music; while there is none, no music plays. Main
// thread only.
class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;

    // Once a frame: the volume moves toward the wanted track's, and the track changes when faded out.
    virtual void update() = 0;
    // A new game: the track stops and no track is wanted.
    virtual void reset() = 0;
};

} // namespace qm
