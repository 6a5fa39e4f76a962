#include "media/SoundResource.h"

#include "media/ArchiveBytes.h"

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

constexpr size_t kRiffHeaderBytes = 12; // "RIFF", size, "WAVE"
constexpr size_t kChunkHeaderBytes = 8; // identifier, length

bool hasTag(std::span<const uint8_t> bytes, size_t at, const char* tag) {
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

} // namespace

SoundResource SoundResource::Parse(std::span<const uint8_t> bytes) {
    SoundResource sound;
    sound.soundLength = bytes.size();

    // The track and its trailer come off the end first: the sound is what lies before them.
    if (bytes.size() >= 4 && ReadLe16(bytes.data() + bytes.size() - 2) == kLipSyncMark) {
        const size_t trackLength = ReadLe16(bytes.data() + bytes.size() - 4);
        // A count that claims more bytes than there are is sample data that happens to end like a
        // trailer, not a track.
        if (trackLength + 4 <= bytes.size()) {
            sound.hasLipSync = true;
            sound.lipSyncOffset = bytes.size() - 4 - trackLength;
            sound.lipSyncLength = trackLength;
            sound.soundLength = sound.lipSyncOffset;
        }
    }
    const std::span<const uint8_t> riff = bytes.first(sound.soundLength);
    if (!hasTag(riff, 0, "RIFF") || !hasTag(riff, 8, "WAVE"))
        return sound;

    // Walk the chunks to "data"; only an Ogg stream inside it changes what is decoded.
    size_t at = kRiffHeaderBytes;
    while (at + kChunkHeaderBytes <= riff.size()) {
        const uint32_t length = uint32_t(ReadLe32(riff.data() + at + 4));
        const size_t body = at + kChunkHeaderBytes;
        if (hasTag(riff, at, "data")) {
            if (hasTag(riff, body, "OggS")) {
                sound.container = SoundContainer::Ogg;
                sound.soundOffset = body;
                // A chunk cut short by the end of the file holds what is left of it.
                sound.soundLength = std::min<size_t>(length, riff.size() - body);
            }
            break;
        }
        if (length > riff.size() - body)
            break;
        at = body + length;
    }
    return sound;
}

int32_t SoundResource::MouthAt(std::span<const uint8_t> track, int64_t samples, int32_t rate) {
    if (rate <= 0 || samples < 0)
        return 0;
    // The step from the exact moment rather than from whole milliseconds, which would give the step
    // before a boundary for up to a millisecond after it.
    const int64_t step = samples * kLipSyncRate / (int64_t(rate) * kLipSyncStepSamples);
    const int64_t byte = step / kLipSyncStepsPerByte;
    if (byte >= int64_t(track.size()))
        return 0;
    return (track[size_t(byte)] >> (2 * (step % kLipSyncStepsPerByte))) & 3;
}

} // namespace qm
