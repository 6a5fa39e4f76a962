#pragma once

#include "world/SceneObject.h"

#include <array>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace qm {

// A text panel fixed to the screen: the display's subtitles ("Titres"). Its text (UTF-16 with '\n'
// between lines) is rendered line by line with its font into one 32-bit surface with per-pixel alpha:
// a box of black at half opacity, with each line copied in at the line pitch. The composition draws
// that surface where TextArea says; the panel is never hit by HitTest.
class TextLabel : public SceneObject {
public:
    static constexpr int32_t kMaxLines = 50;           // lines after the 50th are not shown
    static constexpr int32_t kMinWidth = 400;          // pixels
    static constexpr uint32_t kBoxColour = 0x80000000; // black, half opaque

    TextLabel() = default;
    // (x, y): the screen position of the panel's anchor corner.
    TextLabel(const char* name, int32_t x, int32_t y, int32_t z);
    ~TextLabel() override;

    // The font (a file name of the game, opened through the font cache) and the text colour.
    void setFont(const char* fontName, int32_t size, uint8_t red, uint8_t green, uint8_t blue);
    // Shows `text` (borrowed: it must stay valid while shown; null shows nothing). Setting the text
    // that is shown again does nothing; any other renders it anew and counts a change.
    void setText(const char16_t* text);

    // The panel's surface (null when it shows nothing), with where the composition draws it:
    // `destination` in background pixels (the screen position moved by the scroll offset) and
    // `source` inside the surface. `counter` changes whenever the picture does (0 without one).
    virtual SDL_Surface* TextArea(int32_t& counter, Rect& destination, Rect& source) const;

    ObjectKind Kind() const override { return ObjectKind::TextLabel; }

    const char16_t* text() const { return m_text; }
    int32_t lineCount() const { return m_lineCount; }
    int32_t hoveredLine() const { return m_hoveredLine; }
    int32_t changeCounter() const { return m_changeCounter; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t linePitch() const { return m_pitch; }
    int32_t x() const { return m_x; }
    int32_t y() const { return m_y; }
    SDL_Surface* surface() const { return m_surface; }
    TTF_Font* font() const { return m_font; }

protected:
    bool writesKindCode() const override { return false; }
    // Renders `text` into new line surfaces and the combined surface (the old ones are freed).
    void render(const char16_t* text);
    void freeSurfaces();
    // Copies line `line` into the combined surface at its pitch, replacing what is there.
    void copyLine(int32_t line);

    const char16_t* m_text = nullptr;
    int32_t m_lineCount = 0;
    TTF_Font* m_font = nullptr;
    int32_t m_hoveredLine = -1;
    uint8_t m_red = 255;
    uint8_t m_green = 255;
    uint8_t m_blue = 255;
    int32_t m_changeCounter = 0;
    std::array<SDL_Surface*, kMaxLines> m_lineSurfaces{};
    SDL_Surface* m_surface = nullptr;
    int32_t m_x = 0; // screen pixels
    int32_t m_y = 0;
    int32_t m_width = 0; // of the combined surface
    int32_t m_height = 0;
    int32_t m_pitch = 0; // rows from one line to the next
};

} // namespace qm
