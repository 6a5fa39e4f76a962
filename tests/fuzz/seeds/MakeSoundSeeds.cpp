// Writes the seed corpus of the SoundResource fuzz target: small sounds of every kind the runtime plays
// (PCM WAV, Ogg Vorbis in a RIFF "data" chunk, each with and without a lip-sync track) and a few
// damaged ones. Run it from the repository's root after a change to the format:
//   build/tests/fuzz/MakeSoundSeeds tests/fuzz/corpus
#include "support/MediaFixtures.h"
#include "support/SoundFixtures.h"

#include <cstdio>
#include <filesystem>
#include <vector>

using namespace qm::test;

namespace {

void writeSoundSeeds(const std::filesystem::path& folder) {
    const std::vector<uint8_t> track = {0xE4, 0x1B, 0x55};
    const std::vector<uint8_t> mono = MakeWav(Tone(8000, 1, 200), 8000, 1);
    const std::vector<uint8_t> stereo = MakeWav(Tone(11025, 2, 150), 11025, 2);
    const std::vector<uint8_t> ogg = WrapOggInRiff(MakeOggVorbis(Tone(8000, 1, 400), 8000, 1));
    WriteFileBytes(folder / "wav-mono", mono);
    WriteFileBytes(folder / "wav-stereo-lipsync", WithLipSync(stereo, track));
    WriteFileBytes(folder / "ogg-in-riff", ogg);
    WriteFileBytes(folder / "ogg-in-riff-lipsync", WithLipSync(ogg, track));
    WriteFileBytes(folder / "wav-cut", std::vector<uint8_t>(mono.begin(), mono.begin() + 60));
    WriteFileBytes(folder / "ogg-cut",
                   std::vector<uint8_t>(ogg.begin(), ogg.begin() + std::ptrdiff_t(ogg.size() / 2)));
    WriteFileBytes(folder / "bare-trailer", {0x00, 0x00, 0xFF, 0xFE});
    WriteFileBytes(folder / "riff-stub-lipsync", WithLipSync({'R', 'I', 'F', 'F'}, std::vector<uint8_t>(9)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeSoundSeeds CORPUS_FOLDER (tests/fuzz/corpus)\n");
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    std::filesystem::create_directories(corpus / "SoundResource");
    writeSoundSeeds(corpus / "SoundResource");
    return 0;
}
