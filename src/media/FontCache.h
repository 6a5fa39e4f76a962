#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace qm {

// The fonts of the run, opened once per (name, size) and kept open until the process ends. A font
// name is a file of the game folder ("arial.ttf"); when the game has no such file, Liberation Sans
// (same metrics) from the system's fonts stands in, and standard error says so once.
class FontCache {
public:
    static constexpr const char* kFallbackPath =
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

    // The process's cache.
    static FontCache& Get();

    // The font of that name and point size; the same font for the same name and size. Null when
    // neither the game's file nor the stand-in can be opened.
    TTF_Font* open(const std::string& name, int32_t size);

private:
    struct Entry {
        std::string name;
        int32_t size;
        TTF_Font* font;
    };
    std::vector<Entry> m_fonts;
    bool m_toldFallback = false;
};

} // namespace qm
