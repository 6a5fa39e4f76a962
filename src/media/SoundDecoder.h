#pragma once

#include "media/SoundResource.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qm {

// Decodes one sound from bytes in memory with FFmpeg: a WAV file of any codec FFmpeg knows, or an Ogg
// Vorbis stream. The samples come out as interleaved signed 16-bit values at the sound's own rate,
// mono for a mono sound and stereo for anything else (more channels are mixed down). Decoding goes on
// piece by piece as samples are asked for, so a long sound costs only the part that has been played.
//
// The bytes are borrowed: whoever opens a decoder keeps them alive and unchanged until it is gone.
// Damaged data never ends in a crash or a hang: a sound that cannot be opened is refused with a reason,
// and one that breaks off while playing simply ends there.
class SoundDecoder {
public:
    static constexpr int32_t kMaxRate = 384000; // Hz; anything above is taken for a damaged header

    static std::unique_ptr<SoundDecoder> Open(std::span<const uint8_t> bytes, SoundContainer container,
                                              std::string& error);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    int32_t rate() const { return m_rate; }         // Hz
    int32_t channels() const { return m_channels; } // 1 or 2

    // Writes up to `frames` frames (a frame is one sample per channel) and returns how many it wrote:
    // fewer only at the end of the sound, 0 once it is over.
    int32_t read(int16_t* out, int32_t frames);

    // Starts again at the first sample (a looping sound); false, and the sound over, when it can no
    // longer be opened.
    bool rewind();

private:
    struct Codec;

    SoundDecoder(std::span<const uint8_t> bytes, SoundContainer container);
    bool open(std::string& error);
    // Decodes the next piece into the pending samples; false at the end of the sound.
    bool decodeMore();

    std::span<const uint8_t> m_bytes;
    SoundContainer m_container;
    std::unique_ptr<Codec> m_codec;
    int32_t m_rate = 0;
    int32_t m_channels = 0;
    int64_t m_length = -1;  // frames, when the container says exactly; -1 when it does not
    int64_t m_produced = 0; // frames handed out since the start
};

} // namespace qm
