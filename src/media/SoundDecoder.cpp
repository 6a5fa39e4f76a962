#include "media/SoundDecoder.h"

#include "media/ArchiveBytes.h"
#include "media/FfmpegLog.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libswresample/swresample.h>

#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace qm {
namespace {

constexpr int kReadBufferBytes = 4096;

// The most frames one decoded piece may convert to. Codecs give a few thousand frames a piece, and a
// rate change inside a stream (a chained Ogg stream) multiplies that by at most the ratio of two sane
// rates. A piece that would make more is damaged: a link claiming 1 Hz, resampled to the sound's 48000
// Hz, turns each sample into a second of sound, and a few kilobytes into gigabytes.
constexpr int kMostConvertedFrames = 1 << 18;

} // namespace

// The FFmpeg side of one open sound: the demuxer over the bytes, the decoder, the converter to
// interleaved 16-bit samples, and the converted samples that have not been handed out yet.
struct SoundDecoder::Codec {
    std::span<const uint8_t> bytes;
    size_t readAt = 0; // where the demuxer reads next
    // Chunk lengths of a WAV file that the demuxer reads in place of those in the bytes: (where the
    // 32-bit length lies, the length to read there). See clampChunkLengths.
    std::vector<std::pair<size_t, uint32_t>> lengths;

    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwrContext* converter = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool draining = false; // the demuxer is done; the decoder gives what it still holds
    bool over = false;

    // What the converter was made for; a frame that differs gets a new one.
    AVChannelLayout convertedLayout{};
    int convertedFormat = -1;
    int convertedRate = 0;

    // Converted samples: those from pendingAt to pendingEnd are still to be handed out (counted in
    // samples, not frames). The buffer only grows, so converting never clears memory first.
    std::vector<int16_t> pending;
    size_t pendingAt = 0;
    size_t pendingEnd = 0;

    bool hasPending() const { return pendingAt < pendingEnd; }

    // Converts `frames` frames of `input` (null: what the converter still holds) into the pending
    // samples. False when they would convert to more than kMostConvertedFrames: nothing is converted.
    bool convert(const uint8_t** input, int frames, int channels) {
        pendingAt = pendingEnd = 0;
        const int room = swr_get_out_samples(converter, frames);
        if (room > kMostConvertedFrames)
            return false;
        if (room <= 0)
            return true;
        if (pending.size() < size_t(room) * size_t(channels))
            pending.resize(size_t(room) * size_t(channels));
        auto* out = reinterpret_cast<uint8_t*>(pending.data());
        const int made = swr_convert(converter, &out, room, input, frames);
        pendingEnd = made > 0 ? size_t(made) * size_t(channels) : 0;
        return true;
    }

    ~Codec() {
        swr_free(&converter);
        av_channel_layout_uninit(&convertedLayout);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        // The demuxer does not free an I/O context it was given.
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    static int readBytes(void* opaque, uint8_t* buffer, int size) {
        auto* codec = static_cast<Codec*>(opaque);
        if (codec->readAt >= codec->bytes.size())
            return AVERROR_EOF;
        const size_t count = std::min(size_t(size), codec->bytes.size() - codec->readAt);
        std::memcpy(buffer, codec->bytes.data() + codec->readAt, count);
        for (const auto& [at, length] : codec->lengths) {
            for (size_t i = 0; i < 4; ++i) {
                if (at + i >= codec->readAt && at + i < codec->readAt + count)
                    buffer[at + i - codec->readAt] = uint8_t(length >> (8 * i));
            }
        }
        codec->readAt += count;
        return int(count);
    }

    // The WAV demuxer allocates a chunk it reads whole (the text of a LIST's INFO entries) at the
    // length the file claims, bounded only by the length of the chunk around it: a LIST claiming 4 GB
    // in a file of 168 bytes had it allocate 1.2 GB before the read failed, on every load. So a chunk
    // other than "data" that claims to go on past the end of the bytes is read with the length that
    // is left. (A "data" chunk cut short is the usual damage; the demuxer reads what is there.)
    void clampChunkLengths() {
        constexpr size_t kRiffHeaderBytes = 12; // "RIFF", length, "WAVE"
        constexpr size_t kChunkHeaderBytes = 8; // identifier, length
        if (bytes.size() < kRiffHeaderBytes || std::memcmp(bytes.data(), "RIFF", 4) != 0)
            return;
        for (size_t at = kRiffHeaderBytes; at + kChunkHeaderBytes <= bytes.size();) {
            const auto length = uint32_t(ReadLe32(bytes.data() + at + 4));
            const size_t left = bytes.size() - at - kChunkHeaderBytes;
            if (length > left) {
                if (std::memcmp(bytes.data() + at, "data", 4) != 0)
                    lengths.emplace_back(at + 4, uint32_t(left));
                return;
            }
            at += kChunkHeaderBytes + length + (length & 1);
        }
    }

    static int64_t seekBytes(void* opaque, int64_t offset, int whence) {
        auto* codec = static_cast<Codec*>(opaque);
        const auto size = int64_t(codec->bytes.size());
        int64_t to = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            to = offset;
            break;
        case SEEK_CUR:
            to = int64_t(codec->readAt) + offset;
            break;
        case SEEK_END:
            to = size + offset;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (to < 0 || to > size)
            return AVERROR(EINVAL);
        codec->readAt = size_t(to);
        return to;
    }
};

SoundDecoder::SoundDecoder(std::span<const uint8_t> bytes, SoundContainer container)
    : m_bytes(bytes), m_container(container) {}

SoundDecoder::~SoundDecoder() = default;

std::unique_ptr<SoundDecoder> SoundDecoder::Open(std::span<const uint8_t> bytes, SoundContainer container,
                                                 std::string& error) {
    QuietenFfmpeg();
    std::unique_ptr<SoundDecoder> decoder(new SoundDecoder(bytes, container));
    if (!decoder->open(error))
        return nullptr;
    return decoder;
}

bool SoundDecoder::open(std::string& error) {
    m_codec.reset(); // a rewind starts from nothing
    auto codec = std::make_unique<Codec>();
    codec->bytes = m_bytes;
    if (m_container == SoundContainer::Wav)
        codec->clampChunkLengths();

    auto* buffer = static_cast<uint8_t*>(av_malloc(kReadBufferBytes));
    if (!buffer) {
        error = "out of memory";
        return false;
    }
    codec->io = avio_alloc_context(buffer, kReadBufferBytes, 0, codec.get(), &Codec::readBytes, nullptr,
                                   &Codec::seekBytes);
    if (!codec->io) {
        av_free(buffer);
        error = "out of memory";
        return false;
    }
    codec->format = avformat_alloc_context();
    if (!codec->format) {
        error = "out of memory";
        return false;
    }
    codec->format->pb = codec->io;
    codec->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The codec is the one the header names. Without this, a 16-bit PCM stream is probed again for
    // other codecs with every packet read (over all the data read so far), which costs more than the
    // decoding itself.
    codec->format->max_probe_packets = 0;
    // The container is known from the resource; nothing is guessed from the bytes. (The lookup walks
    // every demuxer by name, so it is made once.)
    static const AVInputFormat* const ogg = av_find_input_format("ogg");
    static const AVInputFormat* const wav = av_find_input_format("wav");
    const AVInputFormat* input = m_container == SoundContainer::Ogg ? ogg : wav;
    int status = avformat_open_input(&codec->format, nullptr, input, nullptr);
    if (status < 0) {
        codec->format = nullptr; // freed by the failed open
        error = "not a readable " + std::string(m_container == SoundContainer::Ogg ? "Ogg" : "WAV") +
                " file (" + DescribeFfmpegError(status) + ")";
        return false;
    }
    for (unsigned i = 0; i < codec->format->nb_streams; ++i) {
        if (codec->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            codec->stream = int(i);
            break;
        }
    }
    if (codec->stream < 0) {
        error = "no sound in the file";
        return false;
    }
    AVCodecParameters* parameters = codec->format->streams[codec->stream]->codecpar;
    // Headers normally say everything; a file whose header leaves the rate or the channels open is
    // probed for them.
    if (parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0) {
        status = avformat_find_stream_info(codec->format, nullptr);
        if (status < 0) {
            error = "the sound's format cannot be found (" + DescribeFfmpegError(status) + ")";
            return false;
        }
    }
    const AVCodec* found = avcodec_find_decoder(parameters->codec_id);
    if (!found) {
        error =
            "no decoder for the sound's codec (" + std::string(avcodec_get_name(parameters->codec_id)) + ")";
        return false;
    }
    codec->decoder = avcodec_alloc_context3(found);
    if (!codec->decoder || avcodec_parameters_to_context(codec->decoder, parameters) < 0) {
        error = "out of memory";
        return false;
    }
    codec->decoder->thread_count = 1; // the same samples on every run, and no threads of its own
    status = avcodec_open2(codec->decoder, found, nullptr);
    if (status < 0) {
        error = "the decoder refuses the sound (" + DescribeFfmpegError(status) + ")";
        return false;
    }
    const int rate = codec->decoder->sample_rate;
    const int channels = codec->decoder->ch_layout.nb_channels;
    if (rate <= 0 || rate > kMaxRate || channels <= 0) {
        error =
            "the sound claims " + std::to_string(rate) + " Hz and " + std::to_string(channels) + " channels";
        return false;
    }
    codec->packet = av_packet_alloc();
    codec->frame = av_frame_alloc();
    if (!codec->packet || !codec->frame) {
        error = "out of memory";
        return false;
    }
    // A sound that has been opened before keeps its rate and channels, so that a loop plays on.
    if (m_rate == 0) {
        m_rate = rate;
        m_channels = channels == 1 ? 1 : 2;
    }
    // The last Ogg page says how long the stream is to the sample. The decoder gives the last block
    // whole, up to a few hundred samples of padding that would otherwise play on past the end (and
    // put a gap into every turn of a looping track); the output stops at the stream's own length.
    const AVStream* stream = codec->format->streams[codec->stream];
    m_length = m_container == SoundContainer::Ogg && stream->duration > 0
                   ? av_rescale_q(stream->duration, stream->time_base, AVRational{1, m_rate})
                   : -1;
    m_produced = 0;
    m_codec = std::move(codec);
    return true;
}

bool SoundDecoder::rewind() {
    std::string error;
    if (open(error))
        return true;
    LogVerbose("sound: cannot start the sound again: %s", error.c_str());
    return false;
}

int32_t SoundDecoder::read(int16_t* out, int32_t frames) {
    if (!m_codec || frames <= 0)
        return 0;
    if (m_length >= 0)
        frames = int32_t(std::min<int64_t>(frames, m_length - m_produced));
    Codec& codec = *m_codec;
    int32_t written = 0;
    while (written < frames) {
        if (!codec.hasPending()) {
            if (codec.over || !decodeMore())
                break;
            continue;
        }
        const size_t wanted = size_t(frames - written) * size_t(m_channels);
        const size_t count = std::min(wanted, codec.pendingEnd - codec.pendingAt);
        std::memcpy(out + size_t(written) * size_t(m_channels), codec.pending.data() + codec.pendingAt,
                    count * sizeof(int16_t));
        codec.pendingAt += count;
        written += int32_t(count / size_t(m_channels));
    }
    m_produced += written;
    return written;
}

bool SoundDecoder::decodeMore() {
    Codec& codec = *m_codec;
    while (!codec.over) {
        int status = avcodec_receive_frame(codec.decoder, codec.frame);
        if (status == 0) {
            AVFrame& frame = *codec.frame;
            // The first frame, or one whose layout, format or rate changed, gets a converter made for
            // it; the output stays at the sound's own rate and channels.
            AVChannelLayout layout{};
            if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0)
                av_channel_layout_default(
                    &layout, frame.ch_layout.nb_channels > 0 ? frame.ch_layout.nb_channels : m_channels);
            else
                av_channel_layout_copy(&layout, &frame.ch_layout);
            if (!codec.converter || av_channel_layout_compare(&layout, &codec.convertedLayout) != 0 ||
                frame.format != codec.convertedFormat || frame.sample_rate != codec.convertedRate) {
                swr_free(&codec.converter);
                AVChannelLayout outLayout{};
                av_channel_layout_default(&outLayout, m_channels);
                const int made =
                    swr_alloc_set_opts2(&codec.converter, &outLayout, AV_SAMPLE_FMT_S16, m_rate, &layout,
                                        AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
                av_channel_layout_uninit(&outLayout);
                if (made < 0 || frame.sample_rate <= 0 || swr_init(codec.converter) < 0) {
                    av_channel_layout_uninit(&layout);
                    av_frame_unref(codec.frame);
                    codec.over = true;
                    return false;
                }
                av_channel_layout_uninit(&codec.convertedLayout);
                av_channel_layout_copy(&codec.convertedLayout, &layout);
                codec.convertedFormat = frame.format;
                codec.convertedRate = frame.sample_rate;
            }
            av_channel_layout_uninit(&layout);
            const bool converted =
                codec.convert(const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples, m_channels);
            av_frame_unref(codec.frame);
            if (!converted) {
                codec.over = true; // a damaged rate or length: the sound ends here
                return false;
            }
            if (codec.hasPending())
                return true;
            continue;
        }
        if (status == AVERROR_EOF) {
            // What a resampling converter still holds comes last.
            if (codec.converter)
                (void)codec.convert(nullptr, 0, m_channels);
            codec.over = true;
            return codec.hasPending();
        }
        if (status != AVERROR(EAGAIN)) {
            codec.over = true; // the decoder broke down: the sound ends here
            return false;
        }

        // The decoder wants the next packet of the sound's stream.
        if (codec.draining) {
            codec.over = true;
            return false;
        }
        status = av_read_frame(codec.format, codec.packet);
        if (status < 0) {
            // The end of the file, or bytes that cannot be read any further: what was read is the sound.
            codec.draining = true;
            avcodec_send_packet(codec.decoder, nullptr);
            continue;
        }
        if (codec.packet->stream_index == codec.stream) {
            // A damaged packet is passed over; the ones after it may still decode.
            avcodec_send_packet(codec.decoder, codec.packet);
        }
        av_packet_unref(codec.packet);
    }
    return false;
}

} // namespace qm
