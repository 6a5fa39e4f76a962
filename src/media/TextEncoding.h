#pragma once

#include <string>
#include <string_view>

namespace qm {

// Shown text is UTF-16 (subtitles, talk lines, choices); the font engine takes UTF-8. Surrogate pairs
// become the one character they encode, so characters beyond the first plane still show; a surrogate
// without its partner becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace qm
