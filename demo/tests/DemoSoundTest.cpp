// The demo's sounds as the sound system receives them from the archives: RIFF WAVE files the mixer
// can read, spoken lines followed by a well-formed lip-sync track, music loops holding Ogg Vorbis in
// their "data" chunk, and a subtitle for every line, effect and talk choice.

#include "DemoArchives.h"
#include "media/SubtitleTable.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace qm {
namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kOggVorbis = 0x674F;
constexpr int32_t kRate = 44100;
constexpr int32_t kStepSamples = 512; // samples of one lip-sync step

uint32_t u32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}
uint16_t u16(std::span<const uint8_t> bytes, size_t at) {
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// A sound resource taken apart the way the sound system takes it: the lip-sync track at the end
// (present exactly when the last two bytes are FF FE), the RIFF file before it, and its chunks.
struct SoundParts {
    std::span<const uint8_t> riff;
    std::span<const uint8_t> track; // empty without a track
    bool hasTrack = false;
    uint16_t format = 0, channels = 0, bitsPerSample = 0;
    uint32_t rate = 0;
    std::span<const uint8_t> data;
};

// Empty when all is well, else what is wrong.
std::string splitSound(std::span<const uint8_t> bytes, SoundParts& parts) {
    if (bytes.size() < 12)
        return "shorter than a RIFF header";
    size_t riffEnd = bytes.size();
    if (u16(bytes, bytes.size() - 2) == 0xFEFF) {
        const size_t n = u16(bytes, bytes.size() - 4);
        if (n + 4 > bytes.size())
            return "the lip-sync track is longer than the sound";
        riffEnd = bytes.size() - 4 - n;
        parts.hasTrack = true;
        parts.track = bytes.subspan(riffEnd, n);
    }
    parts.riff = bytes.first(riffEnd);
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return "no RIFF WAVE header";
    if (8 + size_t(u32(bytes, 4)) != riffEnd)
        return "the RIFF size does not end where the track begins (or the entry ends)";
    for (size_t at = 12; at + 8 <= riffEnd;) {
        const size_t length = u32(bytes, at + 4);
        if (at + 8 + length > riffEnd)
            return "a chunk runs past the RIFF file";
        const auto body = bytes.subspan(at + 8, length);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && length >= 16) {
            parts.format = u16(body, 0);
            parts.channels = u16(body, 2);
            parts.rate = u32(body, 4);
            parts.bitsPerSample = u16(body, 14);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            parts.data = body;
        }
        at += 8 + length + (length & 1);
    }
    if (parts.data.empty())
        return "no data chunk";
    return {};
}

std::string fileName(std::string_view name) {
    const size_t slash = name.rfind('\\');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

bool inFolder(std::string_view name, std::string_view folder) {
    return lower(name).starts_with(folder);
}

// libavformat over bytes in memory, as the sound system hands it an Ogg stream.
class MemoryInput {
public:
    explicit MemoryInput(std::span<const uint8_t> bytes) : m_bytes(bytes) {
        constexpr int kBuffer = 4096;
        m_io = avio_alloc_context(static_cast<uint8_t*>(av_malloc(kBuffer)), kBuffer, 0, this, &read, nullptr,
                                  &seek);
        m_format = avformat_alloc_context();
        m_format->pb = m_io;
        if (avformat_open_input(&m_format, nullptr, nullptr, nullptr) < 0)
            m_format = nullptr; // freed by the failed open
        else if (avformat_find_stream_info(m_format, nullptr) < 0)
            avformat_close_input(&m_format);
    }
    ~MemoryInput() {
        avformat_close_input(&m_format);
        if (m_io)
            av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    const AVFormatContext* format() const { return m_format; }

private:
    static int read(void* opaque, uint8_t* out, int size) {
        auto* self = static_cast<MemoryInput*>(opaque);
        const size_t left = self->m_bytes.size() - self->m_position;
        if (left == 0)
            return AVERROR_EOF;
        const size_t count = std::min(left, size_t(size));
        std::memcpy(out, self->m_bytes.data() + self->m_position, count);
        self->m_position += count;
        return int(count);
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<MemoryInput*>(opaque);
        const auto size = int64_t(self->m_bytes.size());
        if (whence == AVSEEK_SIZE)
            return size;
        const int64_t base = (whence & ~AVSEEK_FORCE) == SEEK_CUR   ? int64_t(self->m_position)
                             : (whence & ~AVSEEK_FORCE) == SEEK_END ? size
                                                                    : 0;
        const int64_t target = base + offset;
        if (target < 0 || target > size)
            return -1;
        self->m_position = size_t(target);
        return target;
    }

    std::span<const uint8_t> m_bytes;
    size_t m_position = 0;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
};

using DemoSounds = DemoArchives;

// The sounds the scripts name: the footstep sets of SetSurfaces, the music, the movie's sound.
TEST_F(DemoSounds, EverySoundIsARiffWaveInTheMixersFormat) {
    for (const char* name :
         {"sound\\steps\\cobble_a.WAV", "sound\\steps\\cobble_b.WAV", "sound\\steps\\cobble_paw.WAV",
          "sound\\steps\\wood_a.WAV", "sound\\steps\\wood_b.WAV", "sound\\steps\\wood_paw.WAV",
          "sound\\music\\harbour.WAV", "sound\\music\\tower.WAV", "sound\\intro.WAV", "sound\\efdoor.WAV",
          "sound\\efgull.WAV", "sound\\efunlock.WAV", "sound\\eflamp.WAV"})
        EXPECT_GE(s_store->find(name), 0) << name;

    int32_t sounds = 0;
    for (const std::string& name : namesOfKind(ResourceKind::Sound)) {
        SCOPED_TRACE(name);
        SoundParts parts;
        const std::string fault = splitSound(soundBytes(name), parts);
        ASSERT_EQ(fault, "");
        // Only speech moves a mouth; any other sound ending in FF FE would lose its last bytes to a
        // track that is not there.
        EXPECT_EQ(parts.hasTrack, inFolder(name, "sound\\speech\\"));
        EXPECT_EQ(parts.channels, 1);
        EXPECT_EQ(parts.rate, uint32_t(kRate));
        if (inFolder(name, "sound\\music\\")) {
            EXPECT_EQ(parts.format, kOggVorbis);
        } else {
            EXPECT_EQ(parts.format, kPcm);
            EXPECT_EQ(parts.bitsPerSample, 16);
            EXPECT_EQ(parts.data.size() % 2, 0u);
        }
        ++sounds;
        s_store->Release(name);
    }
    EXPECT_GT(sounds, 0);
}

// The track: one 2-bit mouth code per 512 samples, four to a byte with the first in the lowest bits,
// exactly as many bytes as the line needs (the rest of the last byte zero). The mouth is closed in
// the silence before the first word and opens wide on the loudest syllables.
TEST_F(DemoSounds, SpeechCarriesAWellFormedLipSyncTrack) {
    int32_t lines = 0;
    for (const std::string& name : namesOfKind(ResourceKind::Sound)) {
        if (!inFolder(name, "sound\\speech\\"))
            continue;
        SCOPED_TRACE(name);
        SoundParts parts;
        ASSERT_EQ(splitSound(soundBytes(name), parts), "");
        ASSERT_TRUE(parts.hasTrack);
        const size_t steps = (parts.data.size() / 2 + kStepSamples - 1) / kStepSamples;
        ASSERT_EQ(parts.track.size(), (steps + 3) / 4);
        int32_t counts[4] = {};
        for (size_t step = 0; step < parts.track.size() * 4; ++step) {
            const int32_t code = (parts.track[step / 4] >> (2 * (step % 4))) & 3;
            if (step >= steps)
                EXPECT_EQ(code, 0) << "step " << step << " past the end of the line";
            else
                ++counts[code];
        }
        EXPECT_EQ(parts.track[0] & 3, 0);
        EXPECT_GT(counts[2], 0) << "the mouth never opens wide";
        EXPECT_GT(counts[0], 0) << "the mouth never closes";
        ++lines;
        s_store->Release(name);
    }
    EXPECT_GE(lines, 10);
}

// Starting a sound shows the subtitle of its file name; a talk's choice lines are subtitle keys
// without a '.'. Every spoken line, effect and choice of the demo has its text.
TEST_F(DemoSounds, SubtitlesNameEveryLineEffectAndChoice) {
    auto* table = static_cast<SubtitleTable*>(s_store->Get("sound\\subtitres.sub"));
    ASSERT_NE(table, nullptr);
    std::vector<std::string> keys = {"c_where", "c_key", "c_bye", "intro.WAV"};
    for (const std::string& name : namesOfKind(ResourceKind::Sound)) {
        const std::string file = fileName(name);
        if (inFolder(name, "sound\\speech\\") || lower(file).starts_with("ef"))
            keys.push_back(file);
    }
    EXPECT_GE(keys.size(), 18u);
    for (const std::string& key : keys) {
        const char16_t* text = table->find(key);
        ASSERT_NE(text, nullptr) << key;
        EXPECT_NE(text[0], u'\0') << key;
    }
    s_store->Release("sound\\subtitres.sub");
}

// A music track is a RIFF WAVE file whose "data" chunk is a whole Ogg Vorbis stream, which the sound
// system hands to the decoder as it is.
TEST_F(DemoSounds, MusicIsOggVorbisInsideRiff) {
    for (const char* name : {"sound\\music\\harbour.WAV", "sound\\music\\tower.WAV"}) {
        SCOPED_TRACE(name);
        SoundParts parts;
        ASSERT_EQ(splitSound(soundBytes(name), parts), "");
        ASSERT_GE(parts.data.size(), 4u);
        ASSERT_EQ(std::memcmp(parts.data.data(), "OggS", 4), 0);
        MemoryInput input(parts.data);
        const AVFormatContext* format = input.format();
        ASSERT_NE(format, nullptr);
        ASSERT_EQ(format->nb_streams, 1u);
        const AVCodecParameters* codec = format->streams[0]->codecpar;
        EXPECT_EQ(codec->codec_type, AVMEDIA_TYPE_AUDIO);
        EXPECT_EQ(codec->codec_id, AV_CODEC_ID_VORBIS);
        EXPECT_EQ(codec->sample_rate, kRate);
        EXPECT_EQ(codec->ch_layout.nb_channels, 1);
        // Loops of a quarter of a minute or so: long enough not to tire, short enough to stay small.
        EXPECT_GT(format->duration, 10 * int64_t(AV_TIME_BASE));
        EXPECT_LT(format->duration, 30 * int64_t(AV_TIME_BASE));
        s_store->Release(name);
    }
}

} // namespace
} // namespace qm
