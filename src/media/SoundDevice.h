#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// OpenAL's device and context, as its header names them.
struct ALCdevice_struct;
struct ALCcontext_struct;

namespace qm {

// Where the mix goes.
enum class SoundOutputKind {
    Speakers, // the system's sound card, mixed in real time by the library's own thread
    Loopback, // nowhere: the runtime renders the mix itself, frame by frame (headless, no sound card)
};

// The OpenAL device and its context, made current for the process. Two kinds share every piece of
// the sound system above them: a real device, and the loopback device, which mixes only when told to
// (render) and so follows the game's frame clock instead of the wall clock. The loopback renders
// 32-bit float samples with the output limiter off, so its mix is the same on every run.
class SoundDevice {
public:
    static constexpr int32_t kOutputRate = 44100; // Hz, both kinds
    static constexpr int32_t kOutputChannels = 2;

    // Opens the kind asked for; a real device that cannot be opened falls back to the loopback one.
    // Null (with the reason in `error`) only when not even the loopback device can be had.
    static std::unique_ptr<SoundDevice> Open(SoundOutputKind wanted, std::string& error);
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    SoundOutputKind kind() const { return m_kind; }

    // Loopback only: mixes `frames` output frames (1/44100 s each) and drops them.
    void render(int32_t frames);

    // The output of the last render, interleaved left and right; for tests.
    const std::vector<float>& lastRender() const { return m_mix; }

private:
    SoundDevice() = default;

    SoundOutputKind m_kind = SoundOutputKind::Loopback;
    ALCdevice_struct* m_device = nullptr;
    ALCcontext_struct* m_context = nullptr;
    std::vector<float> m_mix;
};

} // namespace qm
