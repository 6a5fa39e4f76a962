/*
 * Builds sound resources as byte vectors in memory for tests. Tone makes interleaved 16-bit sine
 * samples, and MakeWav writes them little-endian into a RIFF WAVE through the put16, put32, chunk
 * and riff helpers, each of which appends to a growing vector. MakeOggVorbis drives libavcodec's
 * Vorbis encoder and libavformat's Ogg muxer through an OggWriter. The writer's IO callback
 * appends every muxed byte to its vector, and its destructor frees whichever FFmpeg objects were
 * made, even when a step throws. WrapOggInRiff and WithLipSync add framing around an existing
 * sound: a RIFF wrapper with the Ogg stream as its data chunk, or a trailing lip-sync track.
 */
#include "support/SoundFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace qm::test {
namespace {

// Writes the low byte first, so 0x1234 appends 0x34 then 0x12, the little-endian order RIFF uses.
void put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Also little-endian: 0x12345678 appends 78 56 34 12.
void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Grows the vector first and copies into the new tail; the count check skips memcpy when nothing
// is appended, because the source of an empty vector may be null.
void append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count) {
    const size_t at = out.size();
    out.resize(at + count);
    if (count > 0)
        std::memcpy(out.data() + at, bytes, count);
}

// Copies exactly four bytes and not the terminating zero, so every tag passed must be four
// characters long, as "fmt " is with its trailing space.
void putTag(std::vector<uint8_t>& out, const char* tag) {
    append(out, reinterpret_cast<const uint8_t*>(tag), 4);
}

// A RIFF chunk: the four-byte tag, the body length as a little-endian 32-bit value, then the body.
void chunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body) {
    putTag(out, tag);
    put32(out, uint32_t(body.size()));
    append(out, body.data(), body.size());
}

// The RIFF size counts the "WAVE" tag plus all chunks, that is, the whole file minus its 8-byte
// "RIFF" and size header; 16 bytes of chunks give a size of 20.
std::vector<uint8_t> riff(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    put32(out, uint32_t(chunks.size() + 4));
    putTag(out, "WAVE");
    append(out, chunks.data(), chunks.size());
    return out;
}

// Write callback for avio_alloc_context: opaque is the writer's byte vector, and returning size
// reports every byte as taken.
int collect(void* opaque, uint8_t* bytes, int size) {
    append(*static_cast<std::vector<uint8_t>*>(opaque), bytes, size_t(size));
    return size;
}

// The encoder's output, muxed into Ogg pages in memory.
struct OggWriter {
    std::vector<uint8_t> bytes;
    // Each pointer starts null so that the destructor can free exactly the objects made before an
    // exception.
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    // The IO context was made by hand for custom IO, so it and its buffer are freed here before
    // the format context; the buffer is freed through pb->buffer because avio may have replaced
    // the one first given.
    ~OggWriter() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
        if (format) {
            if (format->pb) {
                av_freep(&format->pb->buffer);
                avio_context_free(&format->pb);
            }
            avformat_free_context(format);
        }
    }

    // Sends the current frame, or null when flush is true to make the encoder emit what it holds,
    // then writes every packet it has ready. Timestamps are rescaled from the encoder's 1/rate
    // time base to the stream's, which the muxer may change when it writes the header.
    void drain(bool flush) {
        if (avcodec_send_frame(encoder, flush ? nullptr : frame) < 0)
            throw std::runtime_error("the Vorbis encoder refused a frame");
        while (avcodec_receive_packet(encoder, packet) == 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = 0;
            if (av_interleaved_write_frame(format, packet) < 0)
                throw std::runtime_error("the Ogg muxer refused a packet");
        }
    }
};

} // namespace

// Each frame's value is amplitude·sin(2π·hz·i/rate), scaled by 32767, rounded and copied to every
// channel. At rate 8000, hz 2000 and amplitude 0.5, frame 1 is 0.5·32767 = 16383.5, which lround
// takes away from zero to 16384.
std::vector<int16_t> Tone(int32_t rate, int32_t channels, int32_t frames, double hz, double amplitude) {
    std::vector<int16_t> samples(size_t(frames) * size_t(channels));
    for (int32_t i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate);
        for (int32_t c = 0; c < channels; ++c)
            samples[size_t(i) * size_t(channels) + size_t(c)] = int16_t(std::lround(value * 32767.0));
    }
    return samples;
}

// The "fmt " body is format 1, the channel count, the rate, a byte rate of rate·channels·2, a
// block align of channels·2 and 16 bits per sample; 22050 Hz stereo gives 88200 bytes a second and
// 4-byte frames.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int32_t rate, int32_t channels) {
    std::vector<uint8_t> format;
    put16(format, 1); // PCM
    put16(format, uint16_t(channels));
    put32(format, uint32_t(rate));
    put32(format, uint32_t(rate * channels * 2));
    put16(format, uint16_t(channels * 2));
    put16(format, 16);
    // Samples are stored low byte first through their unsigned bits, so -2 (0xFFFE) becomes FE FF.
    std::vector<uint8_t> data(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        data[2 * i] = uint8_t(uint16_t(samples[i]));
        data[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    std::vector<uint8_t> chunks;
    chunk(chunks, "fmt ", format);
    chunk(chunks, "data", data);
    return riff(chunks);
}

std::vector<uint8_t> MakeOggVorbis(const std::vector<int16_t>& samples, int32_t rate, int32_t channels) {
    OggWriter writer;
    // Prefers the libvorbis encoder and falls back to whichever encoder is registered for the
    // Vorbis codec id.
    const AVCodec* codec = avcodec_find_encoder_by_name("libvorbis");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_VORBIS);
    if (!codec || avformat_alloc_output_context2(&writer.format, nullptr, "ogg", nullptr) < 0)
        throw std::runtime_error("no Vorbis encoder or Ogg muxer");
    // The muxer writes through a 4096-byte buffer that collect empties into writer.bytes; the
    // context is write-only, with no read or seek callback.
    auto* buffer = static_cast<uint8_t*>(av_malloc(4096));
    writer.format->pb = avio_alloc_context(buffer, 4096, 1, &writer.bytes, nullptr, &collect, nullptr);
    // Tells libavformat the IO belongs to the caller, so it neither opens nor closes it.
    writer.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    writer.stream = avformat_new_stream(writer.format, nullptr);
    writer.encoder = avcodec_alloc_context3(codec);
    writer.encoder->sample_rate = rate;
    av_channel_layout_default(&writer.encoder->ch_layout, channels);
    // Planar float, one plane per channel, which the fill loop below relies on when it indexes
    // extended_data by channel.
    writer.encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    writer.encoder->time_base = AVRational{1, rate};
    writer.encoder->flags |= AV_CODEC_FLAG_QSCALE;
    // With AV_CODEC_FLAG_QSCALE set, the encoder runs at constant quality, here 3 in units of
    // FF_QP2LAMBDA.
    writer.encoder->global_quality = 3 * FF_QP2LAMBDA;
    writer.encoder->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL; // the native encoder, if that is all
    // The stream's parameters, including the Vorbis headers the muxer needs, are copied from the
    // encoder only after it is opened, because opening is what produces them.
    if (avcodec_open2(writer.encoder, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(writer.stream->codecpar, writer.encoder) < 0)
        throw std::runtime_error("the Vorbis encoder cannot be opened");
    writer.stream->time_base = writer.encoder->time_base;
    if (avformat_write_header(writer.format, nullptr) < 0)
        throw std::runtime_error("the Ogg header cannot be written");

    writer.packet = av_packet_alloc();
    writer.frame = av_frame_alloc();
    // Every frame but the last must hold the encoder's frame_size samples; an encoder that reports
    // 0 gets 1024.
    const int32_t frameSize = writer.encoder->frame_size > 0 ? writer.encoder->frame_size : 1024;
    const int32_t total = int32_t(samples.size() / size_t(channels));
    // The samples go in slices of frameSize frames and the last may be shorter: 2500 frames at
    // 1024 go as 1024, 1024 and 452.
    for (int32_t at = 0; at < total; at += frameSize) {
        const int32_t count = std::min(frameSize, total - at);
        // av_frame_get_buffer needs a frame without buffers, and the encoder may still hold a
        // reference to the previous one, so each pass starts from an unreferenced frame.
        av_frame_unref(writer.frame);
        writer.frame->nb_samples = count;
        writer.frame->format = AV_SAMPLE_FMT_FLTP;
        writer.frame->sample_rate = rate;
        av_channel_layout_copy(&writer.frame->ch_layout, &writer.encoder->ch_layout);
        if (av_frame_get_buffer(writer.frame, 0) < 0)
            throw std::runtime_error("out of memory");
        for (int32_t c = 0; c < channels; ++c) {
            // De-interleaves: sample (at + i, c) goes to plane c at index i, divided by 32768 so
            // -32768 maps to -1.0 and 32767 to just below 1.0.
            auto* plane = reinterpret_cast<float*>(writer.frame->extended_data[c]);
            for (int32_t i = 0; i < count; ++i)
                plane[i] = float(samples[size_t(at + i) * size_t(channels) + size_t(c)]) / 32768.0f;
        }
        // The pts counts frames from the start, in the encoder's 1/rate time base.
        writer.frame->pts = at;
        writer.drain(false);
    }
    writer.drain(true);
    if (av_write_trailer(writer.format) < 0)
        throw std::runtime_error("the Ogg trailer cannot be written");
    // Pushes what remains in the 4096-byte IO buffer through collect; without it the end of the
    // last page would be missing from the returned bytes.
    avio_flush(writer.format->pb);
    return writer.bytes;
}

// The "fmt " body keeps the standard field order, with tag 0x6771, 2 channels and 44100 Hz
// whatever the stream holds, and zero byte rate, block align and bits. The "LIST" chunk holds only
// its "INFO" type.
std::vector<uint8_t> WrapOggInRiff(const std::vector<uint8_t>& ogg) {
    std::vector<uint8_t> format;
    put16(format, 0x6771); // a Vorbis format tag; the runtime goes by the data chunk alone
    put16(format, 2);
    put32(format, 44100);
    put32(format, 0);
    put16(format, 0);
    put16(format, 0);
    std::vector<uint8_t> list = {'I', 'N', 'F', 'O'};
    std::vector<uint8_t> chunks;
    chunk(chunks, "fmt ", format);
    chunk(chunks, "LIST", list);
    chunk(chunks, "data", ogg);
    return riff(chunks);
}

// Appends the track after the sound's own bytes, then its length as a 16-bit little-endian value,
// then 0xFEFF stored as FF FE, so the mark ends the file and the length sits just before it. A
// 3-byte track adds 3 + 2 + 2 = 7 bytes.
std::vector<uint8_t> WithLipSync(std::vector<uint8_t> sound, const std::vector<uint8_t>& track) {
    append(sound, track.data(), track.size());
    put16(sound, uint16_t(track.size()));
    put16(sound, 0xFEFF);
    return sound;
}

} // namespace qm::test
