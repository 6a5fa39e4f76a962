#pragma once

#include "media/ColourTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// One record to write into an animation file.
struct MultRecordSource {
    std::string name;   // the name area holds name, NUL, number, NUL (a NUL that no longer fits
    std::string number; // the 48 bytes is left out)
    bool isAlias = false;
    int32_t type = 0;  // picture records: any value but the alias type
    int32_t width = 0; // picture records; alias records: the real record's chunk and record numbers
    int32_t height = 0;
    int32_t aliasChunk = 0;
    int32_t aliasRecord = 0;
    std::vector<uint16_t> codes; // picture records with a picture: the pixel codes
    std::array<float, 2> placement{0.0f, 0.0f};
};

using MultChunkSource = std::vector<MultRecordSource>;

struct MultWriteResult {
    std::vector<uint8_t> bytes; // the whole file; empty on error
    std::string error;
    // Where each chunk's length field and each record begin in the file (for tools and tests that
    // need to point at a field).
    std::vector<size_t> chunkOffsets;
    std::vector<std::vector<size_t>> recordOffsets;
};

// Writes an animation file: the header with `colours`, then every chunk with its records, each
// picture's codes compressed with zlib. Fails when a name area does not fit its 48 bytes.
MultWriteResult WriteMult(const ColourTable& colours, const std::vector<MultChunkSource>& chunks);

} // namespace qm
