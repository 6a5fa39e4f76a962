#pragma once

#include <cstdint>

namespace qm {

// What the rest of the runtime asks of the game's sounds: the cues of animations start, pause and
// stop them by name and read the speech's lip-sync code, and the game pauses everything while its
// window is minimised, sweeps finished sounds every frame and stops everything at a new game. The
// sound output itself implements this and is reached through g_sound; while there is none, nothing
// plays, and every question whether a sound plays is answered no.
//
// Sound names are resource names, compared without regard to case. Main thread only.
class SoundSystem {
public:
    virtual ~SoundSystem() = default;

    // Starts the sound of that name (loading it first if needed) once or looping.
    virtual void play(const char* name, bool loop) = 0;
    // Stops and unloads the sound of that name; nothing when it is not loaded.
    virtual void stop(const char* name) = 0;
    // Pauses the sound without rewinding it, or resumes it.
    virtual void pause(const char* name, bool paused) = 0;
    // The same for every loaded sound (the window was minimised or restored).
    virtual void pauseAll(bool paused) = 0;
    // Whether the sound plays, or is paused somewhere after its start.
    virtual bool isActive(const char* name) = 0;
    // The mouth position (0 to 3) of the speech that plays now, from its lip-sync track; 0 without.
    virtual int32_t lipSyncValue() = 0;
    // The per-frame update: finished sounds are unloaded.
    virtual void update() = 0;
    // Every sound stops and is unloaded.
    virtual void stopAll() = 0;
};

} // namespace qm
