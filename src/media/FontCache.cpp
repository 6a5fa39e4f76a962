/*
 * Looks a font up by name and size among those already opened; otherwise it starts SDL_ttf if
 * needed and opens the game folder's file or else the fallback. Whatever opens is added to the
 * list.
 */
#include "media/FontCache.h"

#include "platform/GamePaths.h"

#include <cstdio>
#include <filesystem>

#include <SDL_ttf.h>

namespace qm {

FontCache& FontCache::Get() {
    static FontCache* cache = new FontCache; // fonts stay open for the whole run
    return *cache;
}

TTF_Font* FontCache::open(const std::string& name, int32_t size) {
    for (const Entry& entry : m_fonts) {
        if (entry.name == name && entry.size == size)
            return entry.font;
    }
    if (!TTF_WasInit() && TTF_Init() != 0)
        return nullptr;
    TTF_Font* font = nullptr;
    const std::string path = ResolveGamePath(name);
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        font = TTF_OpenFont(path.c_str(), size);
    // Reached both when the game has no such file and when TTF_OpenFont fails on it. The fallback
    // is cached under the game's name, so later calls for that pair find it in the list.
    if (!font) {
        if (!m_toldFallback) {
            std::fprintf(stderr, "quillmark: no font %s in the game folder; using Liberation Sans\n",
                         name.c_str());
            m_toldFallback = true;
        }
        font = TTF_OpenFont(kFallbackPath, size);
    }
    // A failed open is not recorded, so the next call for that pair tries both files again.
    if (font)
        m_fonts.push_back({name, size, font});
    return font;
}

} // namespace qm
