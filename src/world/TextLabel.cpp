/*
 * Renders subtitle text for a screen-fixed panel. setText passes the text to render, which makes
 * one SDL_ttf surface per line and then copies them into a single translucent box; TextArea gives
 * that box to the composition along with where to draw it. The line surfaces are kept beside the
 * combined one, and freeSurfaces releases both on every new text and on destruction. The change
 * counter lets the composition tell when it must fetch the picture again.
 */
#include "world/TextLabel.h"

#include "media/FontCache.h"
#include "media/TextEncoding.h"

#include <algorithm>
#include <string_view>

#include <SDL.h>
#include <SDL_ttf.h>

namespace qm {

TextLabel::TextLabel(const char* name, int32_t x, int32_t y, int32_t z)
    : SceneObject(name, 0, z, true), m_x(x), m_y(y) {}

TextLabel::~TextLabel() {
    freeSurfaces();
}

void TextLabel::setFont(const char* fontName, int32_t size, uint8_t red, uint8_t green, uint8_t blue) {
    m_font = FontCache::Get().open(fontName, size);
    m_red = red;
    m_green = green;
    m_blue = blue;
}

void TextLabel::setText(const char16_t* text) {
    // Only the pointer is compared, so new contents written into the same buffer are not rendered
    // again.
    if (text == m_text)
        return;
    ++m_changeCounter;
    m_text = text;
    render(text);
}

void TextLabel::freeSurfaces() {
    for (SDL_Surface*& line : m_lineSurfaces) {
        SDL_FreeSurface(line);
        line = nullptr;
    }
    SDL_FreeSurface(m_surface);
    m_surface = nullptr;
    m_lineCount = 0;
    m_width = 0;
    m_height = 0;
    m_pitch = 0;
}

void TextLabel::render(const char16_t* text) {
    freeSurfaces();
    // A new surface carries no highlight.
    m_hoveredLine = -1;
    if (!text || !m_font)
        return;

    const SDL_Color colour{m_red, m_green, m_blue, 255};
    std::u16string_view rest(text);
    int32_t widest = 0;
    // Each pass takes the text up to the next newline: "A\n\nB" yields three lines, the middle one
    // a single blank.
    while (m_lineCount < kMaxLines) {
        const size_t end = rest.find(u'\n');
        std::string line = Utf16ToUtf8(rest.substr(0, end));
        // An empty line is a blank, so that it keeps its height.
        if (line.empty())
            line.push_back(' ');
        SDL_Surface* surface = TTF_RenderUTF8_Blended(m_font, line.c_str(), colour);
        if (!surface)
            break;
        m_lineSurfaces[size_t(m_lineCount++)] = surface;
        widest = std::max(widest, surface->w);
        if (end == std::u16string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    if (m_lineCount == 0)
        return;

    // The pitch is 80% of the first line's height, so lines overlap a little. The box is at least
    // two pitches tall, even for one line, and at least kMinWidth wide.
    m_pitch = int32_t(m_lineSurfaces[0]->h * 0.8);
    m_width = std::max(widest, kMinWidth);
    m_height = std::max(m_lineCount * m_pitch, 2 * m_pitch);
    m_surface = SDL_CreateRGBSurface(0, std::max(m_width, 1), std::max(m_height, 1), 32, 0x00FF0000,
                                     0x0000FF00, 0x000000FF, 0xFF000000);
    if (!m_surface) {
        freeSurfaces();
        return;
    }
    SDL_SetSurfaceBlendMode(m_surface, SDL_BLENDMODE_BLEND);
    SDL_FillRect(m_surface, nullptr, kBoxColour);
    for (int32_t i = 0; i < m_lineCount; ++i)
        copyLine(i);
}

void TextLabel::copyLine(int32_t line) {
    SDL_Surface* source = m_lineSurfaces[size_t(line)];
    if (!source || !m_surface)
        return;
    // The line's own alpha replaces the box's: the copy does not blend.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect from{0, (source->h - m_pitch) / 2, source->w, m_pitch};
    SDL_Rect to{0, line * m_pitch, 0, 0};
    SDL_BlitSurface(source, &from, m_surface, &to);
}

SDL_Surface* TextLabel::TextArea(int32_t& counter, Rect& destination, Rect& source) const {
    destination.x0 = CameraX() + m_x;
    destination.y0 = CameraY() + m_y;
    destination.x1 = destination.x0 + m_width;
    destination.y1 = destination.y0 + m_height;
    source = Rect{0, 0, m_width, m_height};
    counter = m_surface ? m_changeCounter : 0;
    return m_surface;
}

} // namespace qm
