#pragma once

#include "media/MusicPlayer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qm {

// The background music: one looping track whose volume moves one step (of 255) per frame. The scripts
// only name the track they want; each frame the player either follows the music volume of the
// player's options (steady), or fades the track out to 0, swaps it for the wanted one when that
// differs (compared without regard to case) and fades it in to the options' volume. A change of the
// volume option while steady applies at once, without a fade.
//
// A track is a sound of the sound system (g_sound), played looping and faded by its volume; with no
// sound system nothing plays, yet the steps run the same.
class MusicTrack final : public MusicPlayer {
public:
    static constexpr size_t kNameBytes = 256;
    static constexpr const char* kNoTrack = "Empty";
    static constexpr int32_t kMusicVolumeOption = 2;

    enum State : int32_t { Steady = 0, FadingOut = -10, FadingIn = 10 };

    using OptionReader = std::function<int32_t(int32_t index)>;

    // Reset at once: no track, steady, the target taken from the options.
    explicit MusicTrack(OptionReader options);

    void request(const char* name) override;
    void update() override;
    void reset() override;
    std::string savedTrack() const override;
    void restoreTrack(const char* name) override;

    const char* current() const { return m_current; }
    const char* wanted() const { return m_wanted; }
    int32_t level() const { return m_level; }
    int32_t target() const { return m_target; }
    int32_t state() const { return m_state; }

private:
    int32_t musicOption() const;
    void setVolume(int32_t level);
    bool trackChangeWanted() const;

    OptionReader m_options;
    char m_current[kNameBytes] = {}; // the track that plays
    char m_wanted[kNameBytes] = {};  // the track the scripts asked for
    int32_t m_level = 0;             // the volume now, 0 .. target
    int32_t m_target = 0;            // the options' music volume
    int32_t m_state = Steady;
};

} // namespace qm
