#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// The text file that `qm-mult export` writes beside the frames' pictures and `qm-mult build` reads
// back: every record of every chunk, in file order, with everything but its pixels.
//
//   # comment
//   chunk 1
//     0 picture "body" "5" type 0 size 120 200 place 1.5 -2 file "c0001-r000.png"
//     1 alias "hat" "7" target 3 0 place 9 10
//
// Names and numbers are quoted, with \" \\ and \xHH for other bytes outside printable ASCII.
// Placement values are written so that they read back bit for bit (a NaN as nan:0xBITS). Pictures of
// width or height 0 have no file.
struct SidecarRecord {
    bool isAlias = false;
    std::string name;
    std::string number;
    int32_t type = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t aliasChunk = 0;
    int32_t aliasRecord = 0;
    std::array<float, 2> placement{0.0f, 0.0f};
    std::string file; // pictures with pixels: the PNG file, relative to the sidecar's folder
};

using SidecarChunk = std::vector<SidecarRecord>;

// A name or number as the sidecar writes it: quoted, with escapes.
std::string QuoteSidecarText(const std::string& text);

std::string WriteSidecar(const std::vector<SidecarChunk>& chunks, const std::string& title);

// Parses a sidecar; on error returns false with "line N: reason" in `error`.
bool ParseSidecar(const std::string& text, std::vector<SidecarChunk>& chunks, std::string& error);

} // namespace qm
