#pragma once

#include "world/TextLabel.h"

#include <string>

namespace qm {

// The panel of dialogue lines ("Dialog"): lines are appended to a pending text and shown together
// when committed. It is anchored at its bottom-left corner, so it grows upward, and the line under
// the pointer is tinted green.
class ChoiceList : public TextLabel {
public:
    ChoiceList() = default;
    // (x, y): the screen position of the bottom-left corner.
    ChoiceList(const char* name, int32_t x, int32_t y, int32_t z);

    // Appends a line to the pending text ('\n' between lines) and counts a change.
    void append(std::u16string_view line);
    // Shows the pending text; nothing while it is empty.
    void commit();
    // Empties the pending text and the surface.
    void clear();
    const std::u16string& pendingText() const { return m_pending; }

    // The line under the background point (x, y) becomes the hovered line (-1 for none). When it
    // changes, the old line's band is drawn plain again and the new one tinted (green and alpha
    // kept), and a change is counted. Returns whether a line is hovered.
    bool HitTest(int32_t x, int32_t y) override;
    void ClearSprite() override { clear(); }
    ObjectKind Kind() const override { return ObjectKind::ChoiceList; }
    SDL_Surface* TextArea(int32_t& counter, Rect& destination, Rect& source) const override;

    static constexpr uint32_t kTintMask = 0xFF00FF00;

private:
    // The rows of the surface that line k covers: height / lineCount each.
    void bandRows(int32_t line, int32_t& first, int32_t& end) const;

    std::u16string m_pending;
    std::u16string m_shown; // the committed text the surface shows
};

} // namespace qm
