#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

// What a resource is follows from its extension alone: the first and third characters after the last
// '.', upper-cased, give first + 2 x third. Only the sum counts, so any extension with the same sum is
// the same kind ("SOB" is subtitles too); every other sum is no resource at all.
enum class ResourceKind : int32_t {
    None = 0,
    Subtitles = 215, // SUB: a compiled SubtitleTable
    Image = 224,     // TIF: a still picture
    Animation = 229, // MULT: a sprite animation
    Sound = 259,     // WAV: the raw bytes, with the lip-sync track appended
};

// The kind of an extension (the text after the '.'). Characters past its end count as 0, and only
// ASCII letters are upper-cased.
ResourceKind ClassifyExtension(std::string_view extension);

// The kind of a resource name by the text after its last '.'; None when it has no '.'.
ResourceKind ClassifyName(std::string_view name);

// Upper-cases the extension (the text after the last '.') of a file name in place, as names are
// stored in archives: room01.tif becomes room01.TIF.
void UpperCaseExtension(char* name, size_t length);

// "SUB", "TIF", "MULT", "WAV", or "-" for no kind.
const char* ResourceKindName(ResourceKind kind);

} // namespace qm
