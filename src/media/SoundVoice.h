#pragma once

#include "media/SoundDecoder.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace qm {

// One sound slot's voice in the mixer: an OpenAL source fed by a short queue of buffers, which the
// slot's decoder refills as the source plays them, so a sound of any length costs the same few
// buffers and starting one decodes only its beginning. A looping sound's decoder starts again at its
// end; the queue carries on across the seam.
//
// The voice keeps the state a game needs from a stream: loaded but not started, playing, paused, or
// ended (which rewinds it, as a stream that has played out stands at its start again). The position
// counts the samples of the buffers already played and taken off the queue plus the source's offset
// into the ones still on it.
//
// Made and used only while the sound device's context is current; main thread only.
class SoundVoice {
public:
    enum class State { Loaded, Playing, Paused, Ended };

    static constexpr int32_t kQueueBuffers = 4;
    static constexpr int32_t kBufferMs = 50; // of the sound's own time per buffer

    SoundVoice();
    ~SoundVoice();
    SoundVoice(const SoundVoice&) = delete;
    SoundVoice& operator=(const SoundVoice&) = delete;

    // Whether OpenAL gave the voice its source and buffers.
    bool valid() const { return m_valid; }

    // Takes the sound; the voice is loaded, not started, at position 0.
    void attach(std::unique_ptr<SoundDecoder> decoder, bool loop);
    // Stops and forgets the sound.
    void detach();
    bool loaded() const { return m_decoder != nullptr; }

    // Starts the sound where it stands: from its start, or from where it was paused. A playing sound
    // plays on.
    void play();
    // Stops the sound without rewinding it; only a playing sound.
    void pause();

    State state();
    bool isPlaying() { return state() == State::Playing; }
    // Samples of the sound's own rate from its start; 0 when loaded, not started, or ended.
    int64_t position();
    int32_t rate() const { return m_decoder ? m_decoder->rate() : 0; }

    // 0 is silence, 1 the sound as recorded.
    void setGain(float gain);

    // Tops the queue up with decoded buffers, takes played ones off, starts the source again when it
    // ran dry before the sound's end, and notices the end.
    void refill();

private:
    struct Queued {
        uint32_t buffer;
        int64_t start;  // sample of the sound at which the buffer begins
        int32_t frames; // samples per channel it holds
    };

    // Queues decoded buffers until `count` are queued or the sound has no more.
    void queueUpTo(int32_t count);
    void unqueuePlayed();
    void clearQueue();
    int sourceState() const;

    bool m_valid = false;
    uint32_t m_source = 0;
    std::array<uint32_t, kQueueBuffers> m_buffers{};
    std::vector<uint32_t> m_freeBuffers;
    std::deque<Queued> m_queued; // in play order
    std::vector<int16_t> m_scratch;

    std::unique_ptr<SoundDecoder> m_decoder;
    bool m_loop = false;
    bool m_decoderDone = false; // every sample has been queued
    int64_t m_decodedTo = 0;    // sample of the sound where the next buffer begins
    State m_state = State::Loaded;
};

} // namespace qm
