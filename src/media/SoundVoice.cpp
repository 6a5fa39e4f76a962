#include "media/SoundVoice.h"

#include <algorithm>

#include <AL/al.h>
#include <AL/alext.h>

namespace qm {
namespace {

constexpr int32_t kMinBufferFrames = 256;

} // namespace

SoundVoice::SoundVoice() {
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR)
        return;
    alGenBuffers(kQueueBuffers, m_buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &m_source);
        return;
    }
    // Every sound plays as recorded, at the listener: no distance, no direction, no virtual speakers.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(m_source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(m_source, AL_LOOPING, AL_FALSE);
    m_freeBuffers.assign(m_buffers.begin(), m_buffers.end());
    m_valid = alGetError() == AL_NO_ERROR;
}

SoundVoice::~SoundVoice() {
    if (!m_valid)
        return;
    clearQueue();
    alDeleteSources(1, &m_source);
    alDeleteBuffers(kQueueBuffers, m_buffers.data());
}

void SoundVoice::attach(std::unique_ptr<SoundDecoder> decoder, bool loop) {
    detach();
    m_decoder = std::move(decoder);
    m_loop = loop;
    m_decoderDone = false;
    m_decodedTo = 0;
    m_state = State::Loaded;
    if (m_decoder) {
        const int32_t frames = std::max(kMinBufferFrames, m_decoder->rate() * kBufferMs / 1000);
        m_scratch.resize(size_t(frames) * size_t(m_decoder->channels()));
    }
}

void SoundVoice::detach() {
    clearQueue();
    m_decoder.reset();
    m_state = State::Loaded;
}

void SoundVoice::play() {
    if (!m_decoder)
        return;
    switch (state()) {
    case State::Playing:
        return;
    case State::Paused:
        alSourcePlay(m_source);
        m_state = State::Playing;
        return;
    case State::Ended:
        // A sound that has played out is at its start again.
        clearQueue();
        m_decodedTo = 0;
        m_decoderDone = !m_decoder->rewind();
        break;
    case State::Loaded:
        break;
    }
    // One buffer is enough to start on; the frame's refill queues the rest, so that starting a long
    // sound decodes only its first moments.
    queueUpTo(1);
    if (m_queued.empty()) {
        m_state = State::Ended; // nothing to play at all
        return;
    }
    alSourcePlay(m_source);
    m_state = State::Playing;
}

void SoundVoice::pause() {
    if (state() != State::Playing)
        return;
    alSourcePause(m_source);
    m_state = State::Paused;
}

SoundVoice::State SoundVoice::state() {
    // The mixer may have played the queue out since the last look: an end, or a queue that ran dry.
    if (m_state == State::Playing && sourceState() != AL_PLAYING)
        refill();
    return m_state;
}

int64_t SoundVoice::position() {
    const State now = state();
    if (now != State::Playing && now != State::Paused)
        return 0;
    ALint offset = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    // The offset runs from the start of the first buffer still queued.
    int64_t into = std::max<ALint>(offset, 0);
    for (const Queued& queued : m_queued) {
        if (into < queued.frames)
            return queued.start + into;
        into -= queued.frames;
    }
    return m_decodedTo;
}

void SoundVoice::setGain(float gain) {
    if (m_valid)
        alSourcef(m_source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

void SoundVoice::refill() {
    if (!m_decoder || (m_state != State::Playing && m_state != State::Paused))
        return;
    unqueuePlayed();
    queueUpTo(kQueueBuffers);
    if (m_state == State::Playing && sourceState() != AL_PLAYING) {
        if (m_queued.empty()) {
            m_state = State::Ended;
            return;
        }
        alSourcePlay(m_source); // it ran dry before the end: on from the buffers just queued
    }
}

void SoundVoice::queueUpTo(int32_t count) {
    if (!m_decoder)
        return;
    const int32_t channels = m_decoder->channels();
    const int32_t capacity = int32_t(m_scratch.size()) / channels;
    const ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    while (int32_t(m_queued.size()) < count && !m_decoderDone && !m_freeBuffers.empty()) {
        int32_t frames = m_decoder->read(m_scratch.data(), capacity);
        // A looping sound goes on from its start; one that gives nothing even then is over.
        if (frames == 0 && m_loop && m_decodedTo > 0 && m_decoder->rewind()) {
            m_decodedTo = 0;
            frames = m_decoder->read(m_scratch.data(), capacity);
        }
        if (frames == 0) {
            m_decoderDone = true;
            break;
        }
        const ALuint buffer = m_freeBuffers.back();
        m_freeBuffers.pop_back();
        alBufferData(buffer, format, m_scratch.data(),
                     ALsizei(size_t(frames) * size_t(channels) * sizeof(int16_t)), m_decoder->rate());
        alSourceQueueBuffers(m_source, 1, &buffer);
        m_queued.push_back({buffer, m_decodedTo, frames});
        m_decodedTo += frames;
    }
}

void SoundVoice::unqueuePlayed() {
    ALint played = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &played);
    for (; played > 0 && !m_queued.empty(); --played) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_queued.pop_front();
        m_freeBuffers.push_back(buffer);
    }
}

void SoundVoice::clearQueue() {
    if (!m_valid)
        return;
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    m_queued.clear();
    m_freeBuffers.assign(m_buffers.begin(), m_buffers.end());
}

int SoundVoice::sourceState() const {
    ALint value = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &value);
    return value;
}

} // namespace qm
