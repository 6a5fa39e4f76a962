#pragma once

#include <string>

namespace qm {

// What the game asks of the music track: the track the scripts want, its per-frame fade, a reset at a
// new or loaded game, and the track name that a saved game keeps. The music player implements this
// and is reached through g_music; while there is none, no music plays. Main thread only.
class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;

    // StartMusic: the wanted track; the change happens through the fade.
    virtual void request(const char* name) = 0;
    // Once a frame: the volume moves toward the wanted track's, and the track changes when faded out.
    virtual void update() = 0;
    // A new or loaded game: the track stops and no track is wanted.
    virtual void reset() = 0;
    // The track a saved game keeps: the wanted one while the music fades out, else the one playing.
    virtual std::string savedTrack() const = 0;
    // A loaded game's track becomes the wanted one, so that the music fades over to it.
    virtual void restoreTrack(const char* name) = 0;
};

} // namespace qm
