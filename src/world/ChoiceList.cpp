/*
 * Runs the dialogue panel: append gathers lines in m_pending, commit copies them to m_shown and
 * renders them through TextLabel, and clear drops both texts and the surfaces. TextArea shifts the
 * label's rectangle up by its height, so the stored y is the panel's bottom edge. HitTest maps a
 * point to a line band and repaints the rendered surface in place rather than re-rendering.
 */
#include "world/ChoiceList.h"

#include <algorithm>

#include <SDL.h>

namespace qm {

ChoiceList::ChoiceList(const char* name, int32_t x, int32_t y, int32_t z) : TextLabel(name, x, y, z) {}

void ChoiceList::append(std::u16string_view line) {
    if (!m_pending.empty())
        m_pending += u'\n';
    m_pending += line;
    ++m_changeCounter;
}

void ChoiceList::commit() {
    if (m_pending.empty())
        return;
    ++m_changeCounter;
    // m_text points into m_shown's buffer, so later appends change only m_pending and never the
    // text being drawn.
    m_shown = m_pending;
    m_text = m_shown.c_str();
    render(m_text);
}

void ChoiceList::clear() {
    m_pending.clear();
    m_shown.clear();
    m_text = nullptr;
    freeSurfaces();
    m_hoveredLine = -1;
    ++m_changeCounter;
}

SDL_Surface* ChoiceList::TextArea(int32_t& counter, Rect& destination, Rect& source) const {
    SDL_Surface* surface = TextLabel::TextArea(counter, destination, source);
    destination.y0 -= m_height;
    destination.y1 -= m_height;
    return surface;
}

void ChoiceList::bandRows(int32_t line, int32_t& first, int32_t& end) const {
    const int32_t band = m_lineCount > 0 ? m_height / m_lineCount : 0;
    first = std::min(line * band, m_height);
    end = std::min(first + band, m_height);
}

bool ChoiceList::HitTest(int32_t x, int32_t y) {
    int32_t counter = 0;
    Rect area;
    Rect source;
    SDL_Surface* surface = TextArea(counter, area, source);
    int32_t line = -1;
    if (surface && m_lineCount > 0 && m_height > 0 && area.contains(x, y))
        line = int32_t(int64_t(y - area.y0) * m_lineCount / m_height);
    // An unchanged hover repaints nothing and counts no change.
    if (line == m_hoveredLine)
        return line != -1;

    if (surface) {
        auto rowAt = [surface](int32_t row) {
            return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + row * surface->pitch);
        };
        int32_t first = 0;
        int32_t end = 0;
        // The old line first: its band back to the plain box, then the line itself.
        if (m_hoveredLine >= 0 && m_hoveredLine < m_lineCount && SDL_LockSurface(surface) == 0) {
            bandRows(m_hoveredLine, first, end);
            for (int32_t row = first; row < end; ++row)
                std::fill_n(rowAt(row), surface->w, kBoxColour);
            SDL_UnlockSurface(surface);
            copyLine(m_hoveredLine);
        }
        // A failed lock skips this repaint, but m_hoveredLine still takes the new line.
        if (line >= 0 && SDL_LockSurface(surface) == 0) {
            bandRows(line, first, end);
            for (int32_t row = first; row < end; ++row) {
                uint32_t* pixels = rowAt(row);
                for (int32_t column = 0; column < surface->w; ++column)
                    pixels[column] &= kTintMask;
            }
            SDL_UnlockSurface(surface);
        }
    }
    m_hoveredLine = line;
    ++m_changeCounter;
    return line != -1;
}

} // namespace qm
