/*
 * Maps a resource name to its kind by its extension, and upper-cases extensions in place.
 * ClassifyName takes the text after the last '.' and hands it to ClassifyExtension, which reduces
 * it to one checksum compared against the enum's values.
 */
#include "media/ResourceKind.h"

namespace qm {
namespace {

// Only a-z are folded; every other byte, including bytes above 127, comes back unchanged.
int upperAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

} // namespace

ResourceKind ClassifyExtension(std::string_view extension) {
    int first = extension.size() > 0 ? upperAscii(static_cast<unsigned char>(extension[0])) : 0;
    int third = extension.size() > 2 ? upperAscii(static_cast<unsigned char>(extension[2])) : 0;
    // For "wav": 'W' (87) + 2 x 'V' (86) = 259, Sound. A one-letter extension counts its missing
    // third character as 0.
    switch (first + 2 * third) {
    case int(ResourceKind::Subtitles):
        return ResourceKind::Subtitles;
    case int(ResourceKind::Image):
        return ResourceKind::Image;
    case int(ResourceKind::Animation):
        return ResourceKind::Animation;
    case int(ResourceKind::Sound):
        return ResourceKind::Sound;
    default:
        return ResourceKind::None;
    }
}

ResourceKind ClassifyName(std::string_view name) {
    // The last '.', so "a.b.tif" is classified by "tif".
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return ResourceKind::None;
    return ClassifyExtension(name.substr(dot + 1));
}

void UpperCaseExtension(char* name, size_t length) {
    std::string_view view(name, length);
    size_t dot = view.rfind('.');
    if (dot == std::string_view::npos)
        return;
    for (size_t i = dot + 1; i < length; ++i)
        name[i] = char(upperAscii(static_cast<unsigned char>(name[i])));
}

const char* ResourceKindName(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Subtitles:
        return "SUB";
    case ResourceKind::Image:
        return "TIF";
    case ResourceKind::Animation:
        return "MULT";
    case ResourceKind::Sound:
        return "WAV";
    case ResourceKind::None:
        break;
    }
    // Reached by None and by any value outside the enum.
    return "-";
}

} // namespace qm
