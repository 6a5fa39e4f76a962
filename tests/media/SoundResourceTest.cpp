/*
 * Checks SoundResource::Parse, which locates the encoded sound and an optional lip-sync track
 * inside a resource's bytes, against a table of plain WAV, Ogg-in-RIFF, damaged and non-RIFF
 * inputs. It also checks SoundResource::MouthAt, which reads a 2-bit mouth position from a
 * lip-sync track for a sample count and rate. The helpers build RIFF files byte by byte, so the
 * offsets the cases expect can be counted by hand.
 */
#include "media/SoundResource.h"

#include "support/SoundFixtures.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// Returns a with b appended; a is a copy, so the caller's vector is untouched.
std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    for (uint8_t byte : b)
        a.push_back(byte);
    return a;
}

// A RIFF file of one chunk that claims `claimed` bytes but holds `body`.
std::vector<uint8_t> riffWithData(const std::string& body, uint32_t claimed, const char* tag = "data") {
    // The RIFF size field is left 0, and with the chunk header there are 20 bytes before the body,
    // which is why the cut-short cases below expect the sound at offset 20.
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(tag[i]));
    // The claimed size is stored little-endian, so 1000 becomes E8 03 00 00, whatever number of
    // body bytes follows.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(claimed >> (8 * i)));
    for (char c : body)
        bytes.push_back(uint8_t(c));
    return bytes;
}

TEST(SoundResourceTest, FindsTheSoundTheOggStreamAndTheLipSyncTrack) {
    const std::vector<uint8_t> wav = MakeWav(Tone(8000, 1, 100), 8000, 1);
    // Only the "OggS" signature is meaningful; the cases check where the stream lies, not its
    // contents.
    const std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5};
    const std::vector<uint8_t> wrapped = WrapOggInRiff(ogg);
    // WrapOggInRiff leaves the stream at the end of the wrapper, so its offset is the wrapper's
    // size minus the stream's.
    const size_t oggAt = wrapped.size() - ogg.size();
    const std::vector<uint8_t> track = {0xE4, 0x1B, 0x00};
    // It starts with 'M', 'Z' rather than "RIFF", so it stands for bytes that are no RIFF file.
    const std::vector<uint8_t> junk = {'M', 'Z', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        SoundContainer container;
        size_t soundOffset, soundLength;
        bool lipSync;
        size_t trackOffset, trackLength;
    };
    // In the chunk-past-the-end case, the LIST file is 12 + 8 + 1 = 21 bytes plus 12 appended
    // bytes, 33 in all; the data chunk inside those 12 bytes is never reached, so the whole file
    // is taken as WAV. In "the track cuts the data chunk", the 28-byte file gets a one-byte track
    // at offset 28.
    const std::vector<Case> cases = {
        {"a plain WAV is decoded whole", wav, SoundContainer::Wav, 0, wav.size(), false, 0, 0},
        {"a track comes off the end", WithLipSync(wav, track), SoundContainer::Wav, 0, wav.size(), true,
         wav.size(), 3},
        {"Ogg in the data chunk is decoded from that chunk only", wrapped, SoundContainer::Ogg, oggAt,
         ogg.size(), false, 0, 0},
        {"Ogg with a track", WithLipSync(wrapped, track), SoundContainer::Ogg, oggAt, ogg.size(), true,
         wrapped.size(), 3},
        {"an empty track is a track", WithLipSync(wav, {}), SoundContainer::Wav, 0, wav.size(), true,
         wav.size(), 0},
        {"bytes that are no RIFF file go whole", junk, SoundContainer::Wav, 0, junk.size(), false, 0, 0},
        {"a trailer that claims more than there is is sample data", concat(wav, {0xF0, 0xFF, 0xFF, 0xFE}),
         SoundContainer::Wav, 0, wav.size() + 4, false, 0, 0},
        {"a data chunk cut short holds what is left", riffWithData("OggS..", 1000), SoundContainer::Ogg, 20,
         6, false, 0, 0},
        {"the track cuts the data chunk", WithLipSync(riffWithData("OggS....", 8), {7}), SoundContainer::Ogg,
         20, 8, true, 28, 1},
        {"a chunk that runs past the end stops the search",
         concat(riffWithData("x", 0xFFFFFFF0, "LIST"), {'d', 'a', 't', 'a', 4, 0, 0, 0, 'O', 'g', 'g', 'S'}),
         SoundContainer::Wav, 0, 33, false, 0, 0},
        {"three bytes", {0xFF, 0xFE, 0xFF}, SoundContainer::Wav, 0, 3, false, 0, 0},
        {"a bare trailer", {0x00, 0x00, 0xFF, 0xFE}, SoundContainer::Wav, 0, 0, true, 0, 0},
        {"nothing", {}, SoundContainer::Wav, 0, 0, false, 0, 0},
    };
    // Track offset and length are compared only where a track is expected, so their values in the
    // other cases go unchecked.
    for (const Case& c : cases) {
        const SoundResource sound = SoundResource::Parse(c.bytes);
        EXPECT_EQ(sound.container, c.container) << c.what;
        EXPECT_EQ(sound.soundOffset, c.soundOffset) << c.what;
        EXPECT_EQ(sound.soundLength, c.soundLength) << c.what;
        EXPECT_EQ(sound.hasLipSync, c.lipSync) << c.what;
        if (c.lipSync) {
            EXPECT_EQ(sound.lipSyncOffset, c.trackOffset) << c.what;
            EXPECT_EQ(sound.lipSyncLength, c.trackLength) << c.what;
        }
    }
}

TEST(SoundResourceTest, MouthPositionsStepEvery512SamplesAt44100HzWhateverTheRate) {
    // Steps 0..3 of the first byte are 0, 1, 2, 3; of the second 3, 2, 1, 0.
    const std::vector<uint8_t> track = {0xE4, 0x1B};
    struct Case {
        int64_t samples;
        int32_t rate;
        int32_t mouth;
    };
    // Per these cases, the sample count is scaled to 44100 Hz and divided by 512 to pick a 2-bit
    // step. 1115 at 48000 Hz scales to about 1024.4, which is step 2. 3583 gives step 6, the
    // second byte's third step, which is 1. Step 8 and beyond lies past the two-byte track and
    // gives 0.
    const Case cases[] = {
        {0, 44100, 0},    {511, 44100, 0},  {512, 44100, 1},
        {1027, 44100, 2}, // 23.3 ms: bits 4-5 of the first byte, though 23 whole ms would give step 1
        {1536, 44100, 3}, {2048, 44100, 3}, {3583, 44100, 1},
        {3584, 44100, 0}, {4096, 44100, 0}, // past the track
        {514, 22050, 2},                    // 23.3 ms at half the rate
        {256, 22050, 1},  {1115, 48000, 2}, // 23.2 ms at 48000 Hz
        {100, 0, 0},      {-5, 44100, 0},
    };
    // A rate of 0, a negative sample count and, below, an empty track all give mouth position 0.
    for (const Case& c : cases)
        EXPECT_EQ(SoundResource::MouthAt(track, c.samples, c.rate), c.mouth)
            << c.samples << " samples at " << c.rate << " Hz";
    EXPECT_EQ(SoundResource::MouthAt({}, 0, 44100), 0);
}

} // namespace
} // namespace qm::test
