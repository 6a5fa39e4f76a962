#include "media/OpenAlSoundSystem.h"

#include "app/Runtime.h"
#include "media/Display.h"
#include "media/ResourceKind.h"
#include "media/ResourceManager.h"
#include "media/SoundResource.h"
#include "media/SubtitleTable.h"
#include "platform/FrameClock.h"
#include "platform/GamePaths.h"
#include "platform/Log.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qm {
namespace {

// The longest piece of the loopback mix rendered at once. Every voice's queue is topped up between
// pieces, and a piece never plays more than one buffer of any sound, so no queue runs dry inside one.
constexpr int32_t kRenderPieceFrames = SoundDevice::kOutputRate * SoundVoice::kBufferMs / 1000;

std::string_view fileNameOf(std::string_view name) {
    const size_t backslash = name.rfind('\\');
    return backslash == std::string_view::npos ? name : name.substr(backslash + 1);
}

} // namespace

std::unique_ptr<OpenAlSoundSystem> OpenAlSoundSystem::Create(SoundOutputKind output, OptionReader options,
                                                             std::string& error) {
    std::unique_ptr<SoundDevice> device = SoundDevice::Open(output, error);
    if (!device)
        return nullptr;
    std::unique_ptr<OpenAlSoundSystem> sound(new OpenAlSoundSystem(std::move(device), std::move(options)));
    for (const Slot& slot : sound->m_slots) {
        if (!slot.voice.valid()) {
            error = "OpenAL cannot give the sound slots a voice each";
            return nullptr;
        }
    }
    return sound;
}

OpenAlSoundSystem::OpenAlSoundSystem(std::unique_ptr<SoundDevice> device, OptionReader options)
    : m_device(std::move(device)), m_options(std::move(options)) {}

OpenAlSoundSystem::~OpenAlSoundSystem() {
    for (int32_t i = 0; i < kSlotCount; ++i)
        unload(i);
}

// --- Names, options, volumes ---

bool OpenAlSoundSystem::IsEffectName(std::string_view name) {
    const size_t backslash = name.rfind('\\');
    if (backslash == std::string_view::npos)
        return false;
    const std::string_view file = name.substr(backslash + 1);
    // Names are the game's resource names, which never depend on case.
    return file.size() >= 2 && EqualsNoCase(file.substr(0, 2), "ef");
}

float OpenAlSoundSystem::GainOf(int32_t volume) {
    return float(std::clamp(volume, 0, 255)) / 255.0f;
}

int32_t OpenAlSoundSystem::option(int32_t index) const {
    return m_options ? m_options(index) : 0;
}

int32_t OpenAlSoundSystem::findSlot(std::string_view name) const {
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (m_slots[size_t(i)].voice.loaded() && EqualsNoCase(m_slots[size_t(i)].name, name))
            return i;
    return -1;
}

// --- The loopback clock ---

void OpenAlSoundSystem::advanceClock() {
    if (m_device->kind() != SoundOutputKind::Loopback)
        return;
    const uint32_t now = FrameTicks;
    if (!m_clockStarted || now - m_renderedTicks > uint32_t(INT32_MAX)) {
        // The first look, or a clock that went back (a new run of a test): the mix starts here.
        m_clockStarted = true;
        m_renderedTicks = now;
        m_renderRemainder = 0;
        return;
    }
    if (now == m_renderedTicks)
        return;
    const uint64_t thousandths =
        uint64_t(now - m_renderedTicks) * SoundDevice::kOutputRate + m_renderRemainder;
    m_renderedTicks = now;
    m_renderRemainder = thousandths % 1000;
    int64_t frames = int64_t(thousandths / 1000);

    // With nothing playing the mix is silence and moves no sound on: the time passes unrendered (a
    // window that was minimised for an hour costs nothing on its return).
    bool anyPlaying = false;
    for (Slot& slot : m_slots)
        anyPlaying = anyPlaying || (slot.voice.loaded() && slot.voice.isPlaying());
    if (!anyPlaying)
        return;
    while (frames > 0) {
        for (Slot& slot : m_slots)
            slot.voice.refill();
        const int32_t piece = int32_t(std::min<int64_t>(frames, kRenderPieceFrames));
        m_device->render(piece);
        frames -= piece;
    }
}

// --- The operations ---

int32_t OpenAlSoundSystem::load(const char* name, bool loop) {
    advanceClock();
    if (!name || std::strlen(name) >= kNameBytes)
        return -1; // no resource has a name this long
    int32_t index = -1;
    for (int32_t i = 0; i < kSlotCount && index < 0; ++i)
        if (!m_slots[size_t(i)].voice.loaded())
            index = i;
    if (index < 0) {
        LogVerbose("sound: all %d slots are taken; %s does not play", kSlotCount, name);
        return -1;
    }
    // Only sound resources hold bytes to decode; any other kind is another object altogether.
    if (!g_resources || ClassifyName(name) != ResourceKind::Sound)
        return -1;
    const auto* bytes = static_cast<const uint8_t*>(g_resources->Get(name));
    const int32_t size = g_resources->GetSize(name);
    if (!bytes || size < 0)
        return -1;

    const std::span<const uint8_t> resource(bytes, size_t(size));
    const SoundResource layout = SoundResource::Parse(resource);
    std::string error;
    std::unique_ptr<SoundDecoder> decoder =
        SoundDecoder::Open(resource.subspan(layout.soundOffset, layout.soundLength), layout.container, error);
    if (!decoder) {
        // A damaged sound is a missing one.
        LogVerbose("sound: %s cannot be played: %s", name, error.c_str());
        if (findSlot(name) < 0)
            g_resources->Release(name);
        return -1;
    }

    Slot& slot = m_slots[size_t(index)];
    std::memcpy(slot.name, name, std::strlen(name) + 1);
    slot.hasTrack = layout.hasLipSync;
    slot.track = layout.hasLipSync ? resource.subspan(layout.lipSyncOffset, layout.lipSyncLength)
                                   : std::span<const uint8_t>();
    slot.pausedWithWindow = false;
    slot.voice.attach(std::move(decoder), loop);
    if (slot.hasTrack)
        m_talkingSlot = index;
    return index;
}

void OpenAlSoundSystem::play(const char* name, bool loop) {
    advanceClock();
    if (!name)
        return;
    int32_t index = findSlot(name);
    if (index < 0)
        index = load(name, loop);
    if (index < 0)
        return;
    Slot& slot = m_slots[size_t(index)];
    slot.voice.play();
    slot.voice.setGain(GainOf(option(IsEffectName(name) ? kEffectVolumeOption : kOrdinaryVolumeOption)));
    showSubtitle(name);
}

void OpenAlSoundSystem::stop(const char* name) {
    advanceClock();
    if (!name)
        return;
    const int32_t index = findSlot(name);
    if (index >= 0)
        unload(index);
}

int32_t OpenAlSoundSystem::setVolume(const char* name, int32_t volume) {
    advanceClock();
    const int32_t index = name ? findSlot(name) : -1;
    if (index < 0)
        return -1;
    m_slots[size_t(index)].voice.setGain(GainOf(volume));
    return 0;
}

void OpenAlSoundSystem::pause(const char* name, bool paused) {
    advanceClock();
    const int32_t index = name ? findSlot(name) : -1;
    if (index < 0)
        return;
    Slot& slot = m_slots[size_t(index)];
    if (paused) {
        slot.voice.pause();
        hideSubtitle(slot.name);
    } else {
        slot.voice.play();
        if (slot.hasTrack)
            m_talkingSlot = index;
        showSubtitle(slot.name);
    }
}

void OpenAlSoundSystem::pauseAll(bool paused) {
    advanceClock();
    // Only what the window's pause stopped starts again with the window: a sound the game itself
    // paused stays paused, and one that has played out does not start over.
    for (int32_t i = 0; i < kSlotCount; ++i) {
        Slot& slot = m_slots[size_t(i)];
        if (!slot.voice.loaded())
            continue;
        if (paused && slot.voice.isPlaying()) {
            slot.voice.pause();
            slot.pausedWithWindow = true;
        } else if (!paused && slot.pausedWithWindow) {
            slot.pausedWithWindow = false;
            slot.voice.play();
            if (slot.hasTrack)
                m_talkingSlot = i;
        }
    }
}

bool OpenAlSoundSystem::isActive(const char* name) {
    advanceClock();
    const int32_t index = name ? findSlot(name) : -1;
    if (index < 0)
        return false;
    SoundVoice& voice = m_slots[size_t(index)].voice;
    return voice.isPlaying() || voice.position() != 0;
}

int32_t OpenAlSoundSystem::position(const char* name) {
    advanceClock();
    const int32_t index = name ? findSlot(name) : -1;
    if (index < 0)
        return -1;
    SoundVoice& voice = m_slots[size_t(index)].voice;
    const int32_t rate = voice.rate();
    if (rate <= 0)
        return 0;
    // Milliseconds of the sound's own rate, so that a sound plays as long at any rate.
    return int32_t(std::min<int64_t>(voice.position() * 1000 / rate, INT32_MAX));
}

int32_t OpenAlSoundSystem::lipSyncValue() {
    advanceClock();
    if (m_talkingSlot < 0)
        return 0;
    Slot& slot = m_slots[size_t(m_talkingSlot)];
    if (!slot.voice.loaded() || !slot.hasTrack)
        return 0;
    return SoundResource::MouthAt(slot.track, slot.voice.position(), slot.voice.rate());
}

void OpenAlSoundSystem::update() {
    advanceClock();
    for (int32_t i = 0; i < kSlotCount; ++i) {
        SoundVoice& voice = m_slots[size_t(i)].voice;
        if (!voice.loaded())
            continue;
        voice.refill();
        // Neither playing nor paused somewhere inside: played out (or never started).
        if (!voice.isPlaying() && voice.position() == 0)
            unload(i);
    }
}

void OpenAlSoundSystem::stopAll() {
    advanceClock();
    for (int32_t i = 0; i < kSlotCount; ++i)
        unload(i);
}

// --- Slots and subtitles ---

void OpenAlSoundSystem::unload(int32_t index) {
    Slot& slot = m_slots[size_t(index)];
    if (!slot.voice.loaded())
        return;
    slot.voice.detach();
    // Two slots may hold the same resource (a sound loaded twice); its bytes go when the last one does.
    if (g_resources && findSlot(slot.name) < 0)
        g_resources->Release(slot.name);
    slot.track = {};
    slot.hasTrack = false;
    slot.pausedWithWindow = false;
    hideSubtitle(slot.name);
    slot.name[0] = '\0';
}

void OpenAlSoundSystem::showSubtitle(const char* name) {
    if (!g_subtitles || option(kSubtitlesOption) == 0)
        return;
    const char16_t* text = g_subtitles->find(fileNameOf(name));
    if (!text)
        text = g_subtitles->find(name);
    if (!text)
        return;
    g_subtitles->setShown(name, text);
    if (g_display)
        g_display->setSubtitleText(text);
}

void OpenAlSoundSystem::hideSubtitle(const char* name) {
    if (!g_subtitles || !EqualsNoCase(g_subtitles->shownName(), name))
        return;
    g_subtitles->clearShown();
    if (g_display)
        g_display->setSubtitleText(nullptr);
}

} // namespace qm
