/*
 * Lays out a screen-fixed toolbar's borrowed tool sprites in a grid and keeps one enabled flag per
 * item in the saved record. Items, cell positions and flags share indices, and addItem and
 * removeItem keep them in step. Show, setItemEnabled and scroll all end in layout, which refreshes
 * the toolbar's own picture to learn its part offsets and then walks the items, hiding the
 * disabled, scrolled-past and overflowing ones.
 */
#include "world/Toolbar.h"

#include "world/RecordIo.h"
#include "world/Rounding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qm {

Toolbar::Toolbar(int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight, int32_t offsetX,
                 int32_t offsetY, const char* name)
    : StableObject(name, 0, 3, false), m_columns(columns), m_rows(rows), m_cellWidth(cellWidth),
      m_cellHeight(cellHeight), m_gridOffsetX(offsetX), m_gridOffsetY(offsetY) {}

void Toolbar::fitFlags() {
    m_itemEnabled.resize(std::max(size_t(kRecordFlags), m_items.size()), 0);
}

bool Toolbar::addItem(StableObject* item) {
    if (!item || std::find(m_items.begin(), m_items.end(), item) != m_items.end())
        return false;
    m_items.push_back(item);
    m_itemPos.push_back({});
    fitFlags();
    // resize only pads, so a flag kept from a loaded record at this index is cleared here: a new
    // item always starts disabled.
    m_itemEnabled[m_items.size() - 1] = 0;
    return true;
}

void Toolbar::removeItem(const SceneObject* item) {
    auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found == m_items.end())
        return;
    const size_t i = size_t(found - m_items.begin());
    m_items.erase(found);
    m_itemPos.erase(m_itemPos.begin() + ptrdiff_t(i));
    // The flags of the items after it move down with them; the ones past the items stay.
    std::copy(m_itemEnabled.begin() + ptrdiff_t(i) + 1, m_itemEnabled.begin() + ptrdiff_t(m_items.size()) + 1,
              m_itemEnabled.begin() + ptrdiff_t(i));
    fitFlags();
}

void Toolbar::setItemEnabled(const char* name, bool enabled) {
    for (int32_t i = 0; i < itemCount(); ++i) {
        StableObject* item = m_items[size_t(i)];
        if (std::strcmp(item->name(), name) != 0)
            continue;
        m_itemEnabled[size_t(i)] = enabled ? 1 : 0;
        if (!enabled)
            item->Hide();
        else if (m_shown)
            item->Show();
        layout();
        return;
    }
}

void Toolbar::Show() {
    m_shown = 1;
    for (int32_t i = 0; i < itemCount(); ++i) {
        if (m_itemEnabled[size_t(i)])
            m_items[size_t(i)]->Show();
    }
    layout();
}

void Toolbar::Hide() {
    m_shown = 0;
    for (int32_t i = 0; i < itemCount(); ++i)
        m_items[size_t(i)]->Hide();
}

bool Toolbar::layout() {
    Refresh();
    if (!hasFrame() || !m_hasOffsets)
        return true; // hidden, or no picture yet: the items stay as they are
    if (m_columns <= 0 || m_rows <= 0) {
        // A grid without cells holds nothing.
        for (int32_t i = 0; i < itemCount(); ++i)
            m_items[size_t(i)]->Hide();
        return false;
    }
    // The first cell's centre, in screen-centre coordinates, from the toolbar's own part.
    const int32_t x0 = RoundHalfUp(float(Half(m_cellWidth) + m_gridOffsetX - Half(m_frameWidth)) + m_offsetX);
    int32_t x = x0;
    int32_t y = RoundHalfUp(float(Half(m_frameHeight) - Half(m_cellHeight) - m_gridOffsetY) + m_offsetY);
    int32_t enabledSeen = 0;
    int32_t inRow = 0;
    int32_t rowsPlaced = 0;
    bool full = false;
    for (int32_t i = 0; i < itemCount(); ++i) {
        StableObject* item = m_items[size_t(i)];
        const bool enabled = m_itemEnabled[size_t(i)] != 0;
        if (enabled)
            ++enabledSeen;
        // enabledSeen counts the enabled items up to and including this one, so with scrollFirst 2
        // the first two enabled items are skipped; disabled items never count.
        if (full || !enabled || enabledSeen <= m_scrollFirst) {
            item->Hide();
            continue;
        }
        m_itemPos[size_t(i)] = {x, y};
        item->Show();
        item->Refresh();
        item->SetPosition(x, y);
        x += m_cellWidth;
        if (++inRow == m_columns) {
            inRow = 0;
            x = x0;
            y -= m_cellHeight;
            // Each new row lies lower on the screen, which is a smaller y in screen-centre
            // coordinates. Once the last row is full, every later item is hidden.
            full = ++rowsPlaced == m_rows;
        }
    }
    return !full;
}

void Toolbar::scroll(int32_t step) {
    m_scrollFirst = std::max(m_scrollFirst + step, 0);
    layout();
}

bool Toolbar::bound(int32_t direction) {
    const bool roomLeft = layout();
    return direction < 0 ? m_scrollFirst > 0 : !roomLeft;
}

const char* Toolbar::itemAt(int32_t mx, int32_t my) const {
    for (int32_t i = 0; i < itemCount(); ++i) {
        const StableObject* item = m_items[size_t(i)];
        if (!m_itemEnabled[size_t(i)] || !item->IsDrawn())
            continue;
        const ItemPosition& at = m_itemPos[size_t(i)];
        // (mx - 400, 300 - my) is the screen point in screen-centre coordinates, and it must lie
        // strictly within half a cell of the centre on both axes.
        if (std::abs(at.x - mx + 400) < Half(m_cellWidth) && std::abs(at.y + my - 300) < Half(m_cellHeight))
            return item->name();
    }
    return nullptr;
}

void Toolbar::transfer(RecordIo& io) {
    VisibleObject::transfer(io);
    // Sizing the array before the bytes pass makes the record's length follow the current item
    // count, both when writing and when reading.
    fitFlags();
    io.bytes(m_itemEnabled.data(), m_itemEnabled.size());
}

} // namespace qm
