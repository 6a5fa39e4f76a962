#include "platform/CodePage.h"

#include "platform/Log.h"
#include "platform/Settings.h"

#include <cerrno>
#include <iconv.h>

namespace qm {
namespace {

constexpr const char* kDefaultCodePage = "1252";
constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// A bare number names a Windows code page; anything else is taken as iconv's name for a character set.
std::string iconvName(std::string_view codePage) {
    const bool number =
        !codePage.empty() && codePage.find_first_not_of("0123456789") == std::string_view::npos;
    return number ? "CP" + std::string(codePage) : std::string(codePage);
}

} // namespace

std::optional<std::string> CodePageToUtf8(std::string_view text, std::string_view codePage) {
    if (codePage.empty())
        return std::nullopt; // iconv would take the locale's character set, which is not the game's
    iconv_t converter = iconv_open("UTF-8", iconvName(codePage).c_str());
    if (converter == iconv_t(-1))
        return std::nullopt;
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* next = buffer;
        size_t room = sizeof buffer;
        const size_t result = iconv(converter, &in, &inLeft, &next, &room);
        out.append(buffer, size_t(next - buffer));
        if (result != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        // A byte the code page does not define (EILSEQ; EINVAL cannot occur in a one-byte code page,
        // but is treated the same): it shows as the replacement character, and the rest goes on.
        out += kReplacement;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    return out;
}

std::string GameTextToUtf8(std::string_view text) {
    const std::string codePage = InstallSettings().get("CodePage").value_or(kDefaultCodePage);
    if (std::optional<std::string> converted = CodePageToUtf8(text, codePage))
        return *converted;
    LogVerbose("CodePage=%s is no code page known here; the game's text is read as %s", codePage.c_str(),
               kDefaultCodePage);
    return CodePageToUtf8(text, kDefaultCodePage).value_or(std::string(text));
}

} // namespace qm
