#pragma once

#include "world/StableObject.h"

#include <vector>

namespace qm {

// A grid of tools fixed to the screen (AddToolbar). Its own sprite is the toolbar's picture; its items
// are the display's tool objects, which it lays out in cells of columns x rows from the sprite's
// offsets, skipping the first scrollFirst enabled items. Items are borrowed: the display owns them.
class Toolbar : public StableObject {
public:
    // The saved record holds one enabled flag per item, and never fewer than this many: records of
    // toolbars of up to 200 items all have the same 200-byte flag array. A toolbar may hold more
    // items; its flag array is then as long as its item list.
    static constexpr int32_t kRecordFlags = 200;

    struct ItemPosition {
        int32_t x = 0; // screen-centre coordinates of the item's cell
        int32_t y = 0;
    };

    Toolbar() = default;
    Toolbar(int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight, int32_t offsetX,
            int32_t offsetY, const char* name);

    void Refresh() override { refreshScreenSprite(); }
    // Rectangle test, as for background sprites.
    bool HitTest(int32_t x, int32_t y) override { return VisibleObject::HitTest(x, y); }
    // Shows the toolbar and every enabled item, then lays them out.
    void Show() override;
    // Hides the toolbar and every item.
    void Hide() override;
    ObjectKind Kind() const override { return ObjectKind::Toolbar; }

    // Appends an item (disabled). False, and nothing added, when the item is there already.
    bool addItem(StableObject* item);
    // Forgets an item (the display deletes it).
    void removeItem(const SceneObject* item);
    // Enables or disables the item of that exact name (Addtol, Remtol); unknown names do nothing. A
    // disabled item is hidden at once, an enabled one shown while the toolbar is; then the layout.
    void setItemEnabled(const char* name, bool enabled);

    // Places the shown items in the grid. True when every enabled item after the skipped ones found a
    // cell (or the toolbar has no picture yet); false when the grid is full, which hides the items
    // after the last cell.
    bool layout();
    // IncTool: skips `step` more enabled items (never fewer than none), then lays out.
    void scroll(int32_t step);
    // GetToolBound: lays out; for a negative direction whether the list can scroll back, otherwise
    // whether the grid is full (more items may lie beyond).
    bool bound(int32_t direction);
    // GetTool: the name of the first enabled, drawn item whose cell holds the screen point (mx, my);
    // null when there is none.
    const char* itemAt(int32_t mx, int32_t my) const;

    int32_t columns() const { return m_columns; }
    int32_t rows() const { return m_rows; }
    int32_t cellWidth() const { return m_cellWidth; }
    int32_t cellHeight() const { return m_cellHeight; }
    int32_t scrollFirst() const { return m_scrollFirst; }
    int32_t itemCount() const { return int32_t(m_items.size()); }
    StableObject* item(int32_t index) const { return m_items[size_t(index)]; }
    bool itemEnabled(int32_t index) const { return m_itemEnabled[size_t(index)] != 0; }
    const ItemPosition& itemPosition(int32_t index) const { return m_itemPos[size_t(index)]; }

protected:
    // The sprite record, then the flag array: max(kRecordFlags, itemCount) bytes. Its length follows
    // from the toolbar's items, which the display's own saved tools restore in the same number.
    void transfer(RecordIo& io) override;

private:
    // Keeps the flag array at max(kRecordFlags, item count) entries.
    void fitFlags();

    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t m_cellWidth = 0;
    int32_t m_cellHeight = 0;
    int32_t m_gridOffsetX = 0; // screen pixels from the sprite's offsets to the grid
    int32_t m_gridOffsetY = 0;
    int32_t m_scrollFirst = 0;
    std::vector<StableObject*> m_items;
    std::vector<ItemPosition> m_itemPos; // one per item
    // One per item, and at least kRecordFlags: the flags past the items are kept as loaded, so that a
    // record reads and writes back unchanged.
    std::vector<uint8_t> m_itemEnabled = std::vector<uint8_t>(size_t(kRecordFlags), 0);
};

} // namespace qm
