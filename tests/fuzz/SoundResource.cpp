// Fuzz target: a sound resource split into its sound and lip-sync track, the mouth positions read
// along the track, and the sound decoded (a bounded stretch of it, and once more after a rewind). Every
// range must lie inside the bytes, the sound must end where the track starts, mouth positions must be
// 0 to 3, and a decoder must give what it says it gives.
#include "media/SoundResource.h"

#include "media/SoundDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMostFrames = 200000; // a few seconds: enough to meet what a damaged stream does

void decode(qm::SoundDecoder& decoder) {
    if (decoder.rate() <= 0 || decoder.rate() > qm::SoundDecoder::kMaxRate ||
        (decoder.channels() != 1 && decoder.channels() != 2))
        std::abort();
    std::vector<int16_t> buffer(size_t(1024) * size_t(decoder.channels()));
    for (int32_t total = 0; total < kMostFrames;) {
        const int32_t frames = decoder.read(buffer.data(), 1024);
        if (frames < 0 || frames > 1024)
            std::abort();
        if (frames == 0)
            break;
        total += frames;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm;
    const std::span<const uint8_t> bytes(data, size);
    const SoundResource sound = SoundResource::Parse(bytes);
    if (sound.soundOffset > size || sound.soundLength > size - sound.soundOffset)
        std::abort();
    if (sound.hasLipSync) {
        if (sound.lipSyncOffset + sound.lipSyncLength + 4 != size ||
            sound.soundOffset + sound.soundLength > sound.lipSyncOffset)
            std::abort();
        const std::span<const uint8_t> track = bytes.subspan(sound.lipSyncOffset, sound.lipSyncLength);
        for (int64_t samples = 0; samples < int64_t(track.size() + 1) * 4 * 512; samples += 173)
            for (int32_t rate : {8000, 22050, 44100, 96000})
                if (const int32_t mouth = SoundResource::MouthAt(track, samples, rate);
                    mouth < 0 || mouth > 3)
                    std::abort();
    }

    std::string error;
    auto decoder =
        SoundDecoder::Open(bytes.subspan(sound.soundOffset, sound.soundLength), sound.container, error);
    if (!decoder) {
        if (error.empty())
            std::abort();
        return 0;
    }
    decode(*decoder);
    if (decoder->rewind())
        decode(*decoder);
    return 0;
}
