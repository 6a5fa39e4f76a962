#include "media/SoundDecoder.h"

#include "support/SoundFixtures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// Every frame of a decoder, in pieces of `piece` frames.
std::vector<int16_t> decodeAll(SoundDecoder& decoder, int32_t piece = 1000) {
    std::vector<int16_t> all;
    std::vector<int16_t> buffer(size_t(piece) * size_t(decoder.channels()));
    for (;;) {
        const int32_t frames = decoder.read(buffer.data(), piece);
        if (frames == 0)
            return all;
        EXPECT_LE(frames, piece);
        all.insert(all.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(frames) * decoder.channels());
    }
}

// The decoder borrows the bytes: the caller keeps them.
std::unique_ptr<SoundDecoder> open(const std::vector<uint8_t>& bytes, SoundContainer container) {
    std::string error;
    std::unique_ptr<SoundDecoder> decoder = SoundDecoder::Open(bytes, container, error);
    EXPECT_TRUE(decoder) << error;
    return decoder;
}
std::unique_ptr<SoundDecoder> open(std::vector<uint8_t>&& bytes, SoundContainer container) = delete;

TEST(SoundDecoderTest, PcmComesBackSampleForSampleAtItsOwnRateAndChannels) {
    for (const auto& [rate, channels] : {std::pair{22050, 1}, std::pair{44100, 2}, std::pair{11025, 2}}) {
        const std::vector<int16_t> samples = Tone(rate, channels, 5000, 330.0);
        const std::vector<uint8_t> wav = MakeWav(samples, rate, channels);
        auto decoder = open(wav, SoundContainer::Wav);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->rate(), rate);
        EXPECT_EQ(decoder->channels(), channels);
        EXPECT_EQ(decodeAll(*decoder, 777), samples) << rate << " Hz, " << channels << " channels";
        EXPECT_EQ(decoder->read(nullptr, 10), 0) << "over stays over";
    }
}

TEST(SoundDecoderTest, OtherCodecsAndMoreChannelsBecomeSixteenBitMonoOrStereo) {
    // 8-bit unsigned PCM, written by hand: 0x80 is silence, 0xC0 half up.
    std::vector<uint8_t> wav = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W',  'A',  'V',  'E',
                                'f',  'm',  't', ' ', 16,   0,    0, 0, 1,    0,    1,    0,
                                0x40, 0x1F, 0,   0,   0x40, 0x1F, 0, 0, 1,    0,    8,    0,
                                'd',  'a',  't', 'a', 4,    0,    0, 0, 0x80, 0xC0, 0x40, 0xFF};
    auto decoder = open(wav, SoundContainer::Wav);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->rate(), 8000);
    EXPECT_EQ(decoder->channels(), 1);
    EXPECT_EQ(decodeAll(*decoder), (std::vector<int16_t>{0, 0x4000, -0x4000, 0x7F00}));

    // Six channels are mixed down to two.
    const std::vector<uint8_t> sixChannels = MakeWav(Tone(8000, 6, 800), 8000, 6);
    auto surround = open(sixChannels, SoundContainer::Wav);
    ASSERT_TRUE(surround);
    EXPECT_EQ(surround->channels(), 2);
    EXPECT_EQ(decodeAll(*surround).size(), 800u * 2);
}

TEST(SoundDecoderTest, OggVorbisDecodesToItsLengthAndStartsAgainTheSame) {
    const int32_t frames = 22050 / 2;
    const std::vector<uint8_t> ogg = MakeOggVorbis(Tone(22050, 1, frames, 440.0), 22050, 1);
    auto decoder = open(ogg, SoundContainer::Ogg);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->rate(), 22050);
    EXPECT_EQ(decoder->channels(), 1);
    const std::vector<int16_t> first = decodeAll(*decoder, 512);
    EXPECT_EQ(first.size(), size_t(frames));
    // Lossy, but the tone is there: the middle's loudest sample is near the tone's half scale.
    int peak = 0;
    for (size_t i = first.size() / 4; i < first.size() * 3 / 4; ++i)
        peak = std::max(peak, std::abs(int(first[i])));
    EXPECT_NEAR(peak, 16384, 2000);

    ASSERT_TRUE(decoder->rewind());
    EXPECT_EQ(decodeAll(*decoder, 300), first);
}

TEST(SoundDecoderTest, DamagedSoundsAreRefusedOrEndWhereTheyBreak) {
    const std::vector<uint8_t> wav = MakeWav(Tone(8000, 1, 4000), 8000, 1);
    const std::vector<uint8_t> ogg = MakeOggVorbis(Tone(8000, 1, 32000), 8000, 1);
    std::vector<uint8_t> zeroRate = wav;
    zeroRate[24] = zeroRate[25] = 0; // the rate field of "fmt "
    std::vector<uint8_t> noise(3000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 7919 >> 3);

    struct Refused {
        const char* what;
        std::vector<uint8_t> bytes;
        SoundContainer container;
    };
    const std::vector<Refused> refused = {
        {"nothing at all", {}, SoundContainer::Wav},
        {"noise as WAV", noise, SoundContainer::Wav},
        {"noise as Ogg", noise, SoundContainer::Ogg},
        {"a WAV read as Ogg", wav, SoundContainer::Ogg},
        {"an Ogg stream read as WAV", ogg, SoundContainer::Wav},
        {"a WAV header cut short", std::vector<uint8_t>(wav.begin(), wav.begin() + 30), SoundContainer::Wav},
        {"an Ogg stream cut inside its headers", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60),
         SoundContainer::Ogg},
        {"a rate of 0", zeroRate, SoundContainer::Wav},
    };
    for (const Refused& c : refused) {
        std::string error;
        EXPECT_FALSE(SoundDecoder::Open(c.bytes, c.container, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }

    // Cut in the middle of the samples: what is there plays, then the sound ends.
    const std::vector<uint8_t> cutAt1000(wav.begin(), wav.begin() + 44 + 2000);
    auto cutWav = open(cutAt1000, SoundContainer::Wav);
    ASSERT_TRUE(cutWav);
    EXPECT_EQ(decodeAll(*cutWav).size(), 1000u);
    const std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + std::ptrdiff_t(ogg.size() * 3 / 4));
    auto cutOgg = open(cut, SoundContainer::Ogg);
    ASSERT_TRUE(cutOgg);
    const size_t played = decodeAll(*cutOgg).size();
    EXPECT_GT(played, 0u);
    EXPECT_LT(played, 32000u);

    // Garbage after the Ogg headers.
    std::vector<uint8_t> scrambled = ogg;
    for (size_t i = scrambled.size() / 3; i < scrambled.size(); i += 5)
        scrambled[i] ^= 0x5A;
    std::string error;
    if (auto decoder = SoundDecoder::Open(scrambled, SoundContainer::Ogg, error)) {
        EXPECT_LE(decodeAll(*decoder).size(), 32000u);
    }
}

// The demuxer allocates the text of a LIST's INFO entry at the length the file claims: a WAV whose
// LIST after its samples claims 4 GB, with an entry of 1.2 GB, plays its samples without the process
// growing by anything like that.
TEST(SoundDecoderTest, AChunkClaimingMoreThanTheFileHoldsTakesNoMoreMemoryThanTheFile) {
    const std::vector<int16_t> samples = Tone(8000, 1, 400);
    std::vector<uint8_t> wav = MakeWav(samples, 8000, 1);
    const uint8_t list[] = {'L', 'I', 'S', 'T', 0x04, 0x00, 0x00, 0xFE, 'I',  'N', 'F',
                            'O', 'd', 'a', 'i', 's',  0xF5, 0xF5, 0xFF, 0x46, 'F', 0x00};
    wav.insert(wav.end(), std::begin(list), std::end(list));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    auto decoder = open(wav, SoundContainer::Wav);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decodeAll(*decoder), samples);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB of peak resident memory";
}

// An Ogg stream's pages with a new serial number and, in its identification header, another rate; each
// page's checksum made again, so that the demuxer takes the pages as they are.
std::vector<uint8_t> relabelOgg(std::vector<uint8_t> ogg, uint32_t serial, uint32_t rate) {
    const auto crc = [](const uint8_t* data, size_t size) {
        uint32_t value = 0;
        for (size_t i = 0; i < size; ++i) {
            value ^= uint32_t(data[i]) << 24;
            for (int bit = 0; bit < 8; ++bit)
                value = value & 0x80000000u ? (value << 1) ^ 0x04C11DB7u : value << 1;
        }
        return value;
    };
    const auto put32 = [&ogg](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            ogg[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    for (size_t page = 0; page + 27 <= ogg.size();) {
        const size_t segments = ogg[page + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += ogg[page + 27 + i];
        const size_t header = 27 + segments;
        put32(page + 14, serial);
        if (page == 0)
            put32(page + header + 12, rate); // after "\x01vorbis" and the version
        put32(page + 22, 0);
        put32(page + 22, crc(ogg.data() + page, header + body));
        page += header + body;
    }
    return ogg;
}

// Chained Ogg streams play one after the other at the first one's rate. A link whose rate is absurd
// (1 Hz: each of its samples would become a second of sound) ends the sound where it begins, instead of
// taking memory and time without bound. (The sound's length is what the last page says, 2400 frames
// here, so the second link plays only in part.)
TEST(SoundDecoderTest, ALaterOggLinkIsResampledUnlessItsRateIsAbsurd) {
    const std::vector<uint8_t> first = MakeOggVorbis(Tone(48000, 1, 1200), 48000, 1);
    const std::vector<uint8_t> second = MakeOggVorbis(Tone(8000, 1, 2400), 8000, 1);
    for (const auto& [rate, frames] : {std::pair{8000u, 2400u}, std::pair{1u, 1200u}}) {
        std::vector<uint8_t> chained = first;
        const std::vector<uint8_t> link = relabelOgg(second, 0x51AB1E, rate);
        chained.insert(chained.end(), link.begin(), link.end());
        auto decoder = open(chained, SoundContainer::Ogg);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->rate(), 48000);
        // The first link's last block may be cut where the second begins.
        EXPECT_NEAR(double(decodeAll(*decoder, 4096).size()), double(frames), 200.0)
            << "a second link at " << rate << " Hz";
    }
}

} // namespace
} // namespace qm::test
