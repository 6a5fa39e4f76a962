/*
 * Opens the process's one OpenAL output and, for the loopback kind, drives its mixer by hand. Open
 * tries the default device with a context at kOutputRate when speakers are wanted; if that fails,
 * or loopback was asked for, it looks up the loopback extension and opens a silent device that
 * renders stereo float at the same rate. Whichever context is made is made current, so sound code
 * above can use it without holding the device. render only mixes on the loopback kind. It uses the
 * function pointers that Open stored in the shared table.
 */
#include "media/SoundDevice.h"

#include "platform/Log.h"

#include <algorithm>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace qm {
namespace {

// The loopback functions are an extension: reached through the library's lookup, as its headers
// declare them only on request.
struct LoopbackFunctions {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supports = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;

    // Looks the pointers up again on every call; true only when the extension is present and all
    // three resolve.
    bool find() {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return false;
        open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        supports = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        return open && supports && render;
    }
};

// One table for the process: render calls through the pointers that Open filled, which is sound
// because m_kind becomes Loopback only after find succeeded.
LoopbackFunctions& loopback() {
    static LoopbackFunctions functions;
    return functions;
}

// Frames mixed per call of the renderer; longer renders are made of several.
constexpr int32_t kRenderChunkFrames = 4096;

} // namespace

std::unique_ptr<SoundDevice> SoundDevice::Open(SoundOutputKind wanted, std::string& error) {
    std::unique_ptr<SoundDevice> device(new SoundDevice);

    if (wanted == SoundOutputKind::Speakers) {
        device->m_device = alcOpenDevice(nullptr);
        if (device->m_device) {
            const ALCint attributes[] = {ALC_FREQUENCY, kOutputRate, 0};
            device->m_context = alcCreateContext(device->m_device, attributes);
            if (device->m_context && alcMakeContextCurrent(device->m_context)) {
                device->m_kind = SoundOutputKind::Speakers;
                const ALCchar* name = alcGetString(device->m_device, ALC_DEVICE_SPECIFIER);
                LogVerbose("sound: playing on %s", name ? name : "the default device");
                return device;
            }
            // Both handles are released and reset to null, so the fallback below reuses this
            // object from a clean state.
            if (device->m_context)
                alcDestroyContext(device->m_context);
            device->m_context = nullptr;
            alcCloseDevice(device->m_device);
            device->m_device = nullptr;
        }
        LogVerbose("sound: no sound device could be opened; sounds play silently");
    }

    // The silent twin: the same mixer, run by the game's frame clock.
    LoopbackFunctions& functions = loopback();
    if (!functions.find()) {
        error = "the OpenAL library has no loopback device";
        return nullptr;
    }
    device->m_device = functions.open(nullptr);
    if (!device->m_device) {
        error = "the OpenAL loopback device cannot be opened";
        return nullptr;
    }
    // Checked before a context is made, so an unsupported format gets its own error rather than a
    // refused context.
    if (!functions.supports(device->m_device, kOutputRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device->m_device);
        device->m_device = nullptr;
        error = "the OpenAL loopback device cannot render 44100 Hz float stereo";
        return nullptr;
    }
    // HRTF and the output limiter are both turned off, so the mix does not change with the
    // listener's settings.
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT,
        ALC_STEREO_SOFT,
        ALC_FORMAT_TYPE_SOFT,
        ALC_FLOAT_SOFT,
        ALC_FREQUENCY,
        kOutputRate,
        ALC_HRTF_SOFT,
        ALC_FALSE,
        ALC_OUTPUT_LIMITER_SOFT,
        ALC_FALSE,
        0,
    };
    device->m_context = alcCreateContext(device->m_device, attributes);
    if (!device->m_context || !alcMakeContextCurrent(device->m_context)) {
        if (device->m_context)
            alcDestroyContext(device->m_context);
        device->m_context = nullptr;
        alcCloseDevice(device->m_device);
        device->m_device = nullptr;
        error = "the OpenAL loopback device refuses a context";
        return nullptr;
    }
    device->m_kind = SoundOutputKind::Loopback;
    LogVerbose("sound: rendering on the loopback device, in step with the frame clock");
    return device;
}

SoundDevice::~SoundDevice() {
    if (m_context) {
        // Cleared only when it is this context, so a context made current elsewhere is left in
        // place.
        if (alcGetCurrentContext() == m_context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    if (m_device)
        alcCloseDevice(m_device);
}

void SoundDevice::render(int32_t frames) {
    if (m_kind != SoundOutputKind::Loopback || frames <= 0)
        return;
    // Splits the request into chunks. For 10000 frames it renders 4096, 4096, then 1808. m_mix is
    // resized each time, so lastRender holds only the last chunk: 1808 × 2 floats.
    while (frames > 0) {
        const int32_t count = std::min(frames, kRenderChunkFrames);
        m_mix.resize(size_t(count) * kOutputChannels);
        loopback().render(m_device, m_mix.data(), count);
        frames -= count;
    }
}

} // namespace qm
