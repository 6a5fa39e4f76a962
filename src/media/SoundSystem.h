#pragma once

#include <cstdint>

namespace qm {

// What the rest of the runtime asks of the game's sounds: the engine functions and the cues of
// animations start, pause and stop them by name, talks wait for a spoken line and read the speech's
// lip-sync code, movies take a sound's position as their clock, the music track fades by volume, and
// the game pauses everything while its window is minimised, sweeps finished sounds every frame and
// stops everything at a new game. The sound output implements this and is reached through g_sound;
// while there is none, nothing plays, and every question whether a sound plays is answered no.
//
// Sound names are resource names, compared without regard to case. Volumes are 0 to 255. Main
// thread only.
class SoundSystem {
public:
    static constexpr int32_t kSlotCount = 20;
    static constexpr int32_t kMaxReverbValues = 16;

    virtual ~SoundSystem() = default;

    // Loads the sound into a free slot without starting it: the slot index, or -1 when the resource
    // is missing or cannot be decoded, or when every slot is taken.
    virtual int32_t load(const char* name, bool loop) = 0;
    // Starts the sound of that name (loading it first if needed; a loaded sound starts again from
    // its slot) once or looping, at the volume of the player's options, and shows its subtitle.
    virtual void play(const char* name, bool loop) = 0;
    // Stops and unloads the sound of that name; nothing when it is not loaded.
    virtual void stop(const char* name) = 0;
    // The volume of a loaded sound; -1 when it is not loaded.
    virtual int32_t setVolume(const char* name, int32_t volume) = 0;
    // Pauses the sound without rewinding it, or resumes it.
    virtual void pause(const char* name, bool paused) = 0;
    // The same for every loaded sound (the window was minimised or restored).
    virtual void pauseAll(bool paused) = 0;
    // Whether the sound plays, or is paused somewhere after its start.
    virtual bool isActive(const char* name) = 0;
    // How far the sound has played, in milliseconds of its own sample rate; -1 when it is not loaded.
    virtual int32_t position(const char* name) = 0;
    // The mouth position (0 to 3) of the speech that plays now, from its lip-sync track; 0 without.
    virtual int32_t lipSyncValue() = 0;
    // The per-frame update: finished sounds are unloaded.
    virtual void update() = 0;
    // Every sound stops and is unloaded.
    virtual void stopAll() = 0;
    // SetReverb: `count` (at most kMaxReverbValues) values of each of three lists. The game's sounds
    // have no reverb; the settings are taken and change nothing, so that scripts that set them run.
    virtual void setReverb(int32_t /*count*/, const int32_t* /*a*/, const int32_t* /*b*/,
                           const int32_t* /*c*/) {}
};

} // namespace qm
