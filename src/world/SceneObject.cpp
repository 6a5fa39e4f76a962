/*
 * Holds the behaviour every scene object shares: its name, its saved record, the on-screen test
 * and the display's background size and scroll offset. Save and Load both run the one transfer
 * field list through a RecordIo, and Save writes the kind code first when the class writes one.
 * TakeSavedFields copies fields between two objects of the same kind by writing one object's list
 * into a memory stream and reading that stream back into this object. The scene queries read the
 * global display and give zeros when there is none.
 */
#include "world/SceneObject.h"

#include "app/Runtime.h"
#include "media/Display.h"
#include "world/RecordIo.h"

#include <cstdlib>
#include <cstring>

namespace qm {

SceneObject::SceneObject(const char* name, int32_t cursorKind, int32_t z, bool shown) : m_z(z) {
    setName(name);
    setCursorKind(cursorKind);
    m_shown = shown ? 1 : 0;
}

void SceneObject::setName(const char* name) {
    // Zeroing the whole field before the bounded copy keeps the name NUL-terminated: a 25-byte
    // name keeps its first 19 bytes, and byte 19 stays 0.
    std::memset(m_name, 0, sizeof m_name);
    if (name)
        std::strncpy(m_name, name, kNameBytes - 1);
}

bool SceneObject::Save(std::FILE* file) {
    RecordIo io(file, RecordDirection::Write);
    if (writesKindCode()) {
        int32_t code = int32_t(Kind());
        io.i32(code);
    }
    transfer(io);
    return io.ok();
}

bool SceneObject::Load(std::FILE* file) {
    RecordIo io(file, RecordDirection::Read);
    transfer(io);
    return io.ok();
}

bool SceneObject::TakeSavedFields(SceneObject& saved) {
    if (saved.Kind() != Kind())
        return false;
    char* bytes = nullptr;
    size_t size = 0;
    // The round trip goes through the same field list that files use, so each derived class's
    // transfer override is used without any copy code for each class.
    std::FILE* out = open_memstream(&bytes, &size);
    if (!out)
        return false;
    RecordIo writer(out, RecordDirection::Write);
    saved.transfer(writer);
    bool ok = std::fclose(out) == 0 && writer.ok() && size > 0;
    if (ok) {
        std::FILE* in = fmemopen(bytes, size, "rb");
        RecordIo reader(in, RecordDirection::Read);
        if (in) {
            transfer(reader);
            std::fclose(in);
        }
        ok = in && reader.ok();
    }
    std::free(bytes);
    return ok;
}

void SceneObject::transfer(RecordIo& io) {
    io.text(m_name, kNameBytes);
    io.i32(m_rect.x0);
    io.i32(m_rect.y0);
    io.i32(m_rect.x1);
    io.i32(m_rect.y1);
    io.i32(m_z);
    io.i32(m_cursorKind);
    io.u8(m_shown);
    io.u8(m_cursorFlag);
}

void SceneObject::SetSprite(const char*, int32_t, int32_t) {}

bool SceneObject::SetPosition(int32_t, int32_t) {
    return false;
}

bool SceneObject::HitTest(int32_t, int32_t) {
    return false;
}

void SceneObject::updateOnScreen() {
    const int32_t cameraX = CameraX();
    const int32_t cameraY = CameraY();
    // The comparisons are strict: a rectangle whose right edge equals the camera x, just touching
    // the view's left border, counts as off screen.
    m_onScreen = (m_rect.x0 - cameraX < 800 && m_rect.y0 - cameraY < 600 && m_rect.x1 - cameraX > 0 &&
                  m_rect.y1 - cameraY > 0)
                     ? 1
                     : 0;
}

void SceneObject::BackgroundSize(int32_t& width, int32_t& height) {
    if (!g_display || !g_display->backgroundSize(width, height)) {
        width = 0;
        height = 0;
    }
}

int32_t SceneObject::CameraX() {
    return g_display ? g_display->scrollX() : 0;
}

int32_t SceneObject::CameraY() {
    return g_display ? g_display->scrollY() : 0;
}

} // namespace qm
