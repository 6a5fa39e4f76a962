#pragma once

#include "media/Rect.h"
#include "world/ObjectKind.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qm {

class RecordIo;

// Everything that a level shows or that a click can hit. Three coordinate systems meet here:
// - background coordinates: pixels of the current background, origin top left, y down; rectangles and
//   hit tests use them;
// - centre coordinates (sprites placed by the scripts): origin at the background's centre, y up;
//   background x = W/2 + x, background y = H/2 - y;
// - screen-centre coordinates (objects fixed to the screen): screen x = x + 400, screen y = 300 - y,
//   moved by the scroll offset so that the object stays put while the background scrolls.
// Every conversion takes integer halves truncated toward zero. Screen position = background position
// minus the scroll offset of the display.
//
// The eleven virtual operations, in slot order, are the ones that kinds of object answer differently.
class SceneObject {
public:
    static constexpr size_t kNameBytes = 20; // names longer than 19 bytes are cut

    // A kind-0 object (only made when a saved object of that kind is read back).
    SceneObject() = default;
    SceneObject(const char* name, int32_t cursorKind, int32_t z, bool shown);
    virtual ~SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Slot 0: writes the object's saved record (its kind code first, for the classes that write one).
    virtual bool Save(std::FILE* file);
    // Slot 1: reads the same record, without the code, which the caller read to choose the class.
    // False when the file ends early or holds a value the record cannot take.
    virtual bool Load(std::FILE* file);
    // Takes every saved field of `saved`, an object of the same class read back from a saved game
    // (its record passes through the one field list of the class, as Save and Load pass it).
    bool TakeSavedFields(SceneObject& saved);
    // Slot 2: whether the composition draws the object's sprite.
    virtual bool IsDrawn() const { return false; }
    // Slot 3: shows part `part` of frame `frame` (from 1) of the animation resource `name`.
    virtual void SetSprite(const char* name, int32_t frame, int32_t part);
    // Slot 4: places the object; what (x, y) means depends on the class.
    virtual bool SetPosition(int32_t x, int32_t y);
    // Slot 5: brings the picture and the rectangle up to date (the composition calls it every frame).
    virtual void Refresh() {}
    // Slot 6: whether the background point (x, y) hits the object.
    virtual bool HitTest(int32_t x, int32_t y);
    // Slots 7 and 8.
    virtual void Show() { m_shown = 1; }
    virtual void Hide() { m_shown = 0; }
    // Slot 9.
    virtual void ClearSprite() { SetSprite("", 0, 0); }
    // Slot 10.
    virtual ObjectKind Kind() const { return ObjectKind::Base; }

    const char* name() const { return m_name; }
    const Rect& rect() const { return m_rect; }
    int32_t z() const { return m_z; }
    void setZ(int32_t z) { m_z = z; }
    int32_t cursorKind() const { return m_cursorKind; }
    // The highlight flag follows the cursor kind: kinds above 4 highlight the tool cursor.
    void setCursorKind(int32_t kind) {
        m_cursorKind = kind;
        m_cursorFlag = kind > 4 ? 1 : 0;
    }
    bool shown() const { return m_shown != 0; }
    bool onScreen() const { return m_onScreen != 0; }
    bool cursorFlag() const { return m_cursorFlag != 0; }
    bool placed() const { return m_placed != 0; }
    void setPlaced(bool placed) { m_placed = placed ? 1 : 0; }

protected:
    // The object's saved fields, in order, without the kind code; each class lists its own after
    // its base's. The same list writes and reads.
    virtual void transfer(RecordIo& io);
    // Whether the record starts with the kind code (heroes and the text panels write none).
    virtual bool writesKindCode() const { return true; }

    void setName(const char* name);
    // The on-screen test: whether the rectangle meets the 800 x 600 view at the scroll offset.
    void updateOnScreen();

    // The scene the object lives in: the display's background size (0 x 0 without one) and its
    // scroll offset (0, 0 without a display).
    static void BackgroundSize(int32_t& width, int32_t& height);
    static int32_t CameraX();
    static int32_t CameraY();

    char m_name[kNameBytes] = {};
    Rect m_rect;     // left, top, right, bottom in background pixels
    int32_t m_z = 0; // depth: larger is further back
    int32_t m_cursorKind = 0;
    uint8_t m_shown = 0;
    uint8_t m_onScreen = 0;
    uint8_t m_cursorFlag = 0; // cursorKind > 4
    uint8_t m_placed = 0;     // centred on the anchor instead of the part's offsets
};

} // namespace qm
