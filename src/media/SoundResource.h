#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm {

// How the sound is coded, and so which demuxer reads it.
enum class SoundContainer { Wav, Ogg };

// Where the parts of a sound resource (the bytes of a WAV entry) lie:
//
//   the sound         a RIFF WAVE file: "RIFF", size, "WAVE", then chunks of a 4-byte identifier, a
//                     32-bit little-endian length and that many bytes. When the chunk "data" begins
//                     with "OggS", the sound is the Ogg Vorbis stream held in that chunk alone;
//                     otherwise the whole RIFF part is an ordinary WAV file. Bytes that do not begin
//                     with "RIFF" and "WAVE" (at offsets 0 and 8) are handed over whole, as WAV.
//   lip-sync track    optional (the ".art" file the archive builder appends): the track bytes, their
//                     count n as 16 bits, then the mark 0xFEFF (both little-endian). It is there exactly
//                     when the last two bytes read 0xFEFF and the n + 4 bytes fit in the resource; the
//                     sound then ends where the track starts.
//
// The track holds one mouth position (0 to 3) for every 512 samples at 44100 Hz (11.61 ms), 2 bits
// each, four to a byte, the first in the lowest bits.
//
// Parsing never fails: every byte string is some sound (which the decoder may then refuse), and every
// range it gives lies inside the bytes.
struct SoundResource {
    static constexpr uint16_t kLipSyncMark = 0xFEFF;
    static constexpr int32_t kLipSyncStepSamples = 512; // per mouth position, at kLipSyncRate
    static constexpr int32_t kLipSyncRate = 44100;      // Hz
    static constexpr int32_t kLipSyncStepsPerByte = 4;

    SoundContainer container = SoundContainer::Wav;
    size_t soundOffset = 0; // the bytes to decode
    size_t soundLength = 0;
    bool hasLipSync = false;
    size_t lipSyncOffset = 0; // the track bytes, without their length and mark
    size_t lipSyncLength = 0;

    static SoundResource Parse(std::span<const uint8_t> bytes);

    // The mouth position at `samples` samples into a sound of `rate` Hz: the track step that covers
    // that moment, 0 past the track's end (and for a rate of 0 or less).
    static int32_t MouthAt(std::span<const uint8_t> track, int64_t samples, int32_t rate);
};

} // namespace qm
