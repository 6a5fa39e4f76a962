#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The game's 8-bit texts are in a Windows code page. Those that leave the program (the window
// caption) go to the desktop as UTF-8.

// `text` in the code page `codePage` ("1252", "1251", ... or any name iconv knows) as UTF-8. A byte
// that the code page leaves undefined becomes U+FFFD. Nothing when iconv does not know the code page.
std::optional<std::string> CodePageToUtf8(std::string_view text, std::string_view codePage);

// The game's text as UTF-8, in the code page of setting CodePage (default 1252). A code page that
// iconv does not know is read as 1252 instead (said with --verbose).
std::string GameTextToUtf8(std::string_view text);

} // namespace qm
