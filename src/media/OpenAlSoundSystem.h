#pragma once

#include "media/SoundDevice.h"
#include "media/SoundSystem.h"
#include "media/SoundVoice.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// The game's sounds on OpenAL: 20 slots, each a voice of its own, holding a sound resource by name
// from the resource store (decoded as it plays) and its lip-sync track.
//
// Starting a sound sets its volume from the player's options (option 1 for a file whose name, after
// the folder's last backslash, begins with "ef"; option 0 for every other, including a name without a
// folder) and shows its subtitle in the "Titres" panel when the subtitles are on; the subtitles table
// is searched by the file name, then by the whole name. The sound with a lip-sync track loaded (or
// resumed) last is the talking one, whose track gives the mouth position.
//
// On the loopback device the mix follows the game's clock: before any operation of a frame, the mix
// is rendered up to that frame's FrameTicks, exactly the frame's time worth of output frames (the
// fraction of a frame carried over), so that positions, ends and lip-sync are the same on every run of
// a fixed-step clock, whatever the order of the calls within the frame.
//
// Resources come from g_resources, the subtitles from g_subtitles and g_display; the options through
// the reader given at construction. Main thread only.
class OpenAlSoundSystem final : public SoundSystem {
public:
    static constexpr size_t kNameBytes = 128; // a slot's name field; resource names are shorter
    static constexpr int32_t kOrdinaryVolumeOption = 0;
    static constexpr int32_t kEffectVolumeOption = 1;
    static constexpr int32_t kSubtitlesOption = 5;

    // The player's option of an index, as Game::GetOption answers it.
    using OptionReader = std::function<int32_t(int32_t index)>;

    // The sound system on the output asked for (a missing sound card gives the loopback device); null,
    // with the reason, when OpenAL offers neither.
    static std::unique_ptr<OpenAlSoundSystem> Create(SoundOutputKind output, OptionReader options,
                                                     std::string& error);
    // Releases every sound and its resource, then the device.
    ~OpenAlSoundSystem() override;

    int32_t load(const char* name, bool loop) override;
    void play(const char* name, bool loop) override;
    void stop(const char* name) override;
    int32_t setVolume(const char* name, int32_t volume) override;
    void pause(const char* name, bool paused) override;
    void pauseAll(bool paused) override;
    bool isActive(const char* name) override;
    int32_t position(const char* name) override;
    int32_t lipSyncValue() override;
    void update() override;
    void stopAll() override;

    // Whether a sound of this name takes its volume from the "ef" option.
    static bool IsEffectName(std::string_view name);
    // A volume of any integer as a gain: clamped to 0-255, then / 255.
    static float GainOf(int32_t volume);

    SoundOutputKind outputKind() const { return m_device->kind(); }
    // For tests: the slot of a name (-1), the talking slot, the device.
    int32_t findSlot(std::string_view name) const;
    int32_t talkingSlot() const { return m_talkingSlot; }
    SoundDevice& device() { return *m_device; }

private:
    struct Slot {
        char name[kNameBytes] = {};
        std::span<const uint8_t> track; // inside the resource's bytes; empty data() when none
        bool hasTrack = false;
        bool pausedWithWindow = false; // paused by pauseAll, resumed by it
        SoundVoice voice;
    };

    OpenAlSoundSystem(std::unique_ptr<SoundDevice> device, OptionReader options);

    // Renders the loopback mix up to this frame's time.
    void advanceClock();
    void unload(int32_t index);
    void showSubtitle(const char* name);
    void hideSubtitle(const char* name);
    int32_t option(int32_t index) const;

    std::unique_ptr<SoundDevice> m_device; // before the slots: their voices need its context
    OptionReader m_options;
    std::array<Slot, kSlotCount> m_slots;
    int32_t m_talkingSlot = -1;

    // The loopback clock: the frame time rendered up to, and the part of an output frame that the
    // last render could not cover (thousandths of a frame).
    bool m_clockStarted = false;
    uint32_t m_renderedTicks = 0;
    uint64_t m_renderRemainder = 0;
};

} // namespace qm
