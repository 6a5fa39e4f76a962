#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// Scripted input for headless runs (`--input FILE`): one event per line, `FRAME EVENT ARGS`, `#` starts
// a comment, frame numbers start at 1 and never decrease. The events of frame N are pushed onto SDL's
// event queue, as the window system would deliver them, just before that frame's event poll.
class InputScript {
public:
    struct Event {
        enum class Kind { Move, Down, Up, KeyDown, KeyUp, Minimize, Restore, Quit };
        uint32_t frame = 0;
        Kind kind = Kind::Move;
        int32_t x = 0;
        int32_t y = 0;
        int button = 1;
        int32_t sym = 0;
        uint16_t unicode = 0;
    };

    // Reads and checks the whole file. On failure returns false with "FILE:LINE: reason" in `error`.
    bool load(const std::string& path, std::string& error);
    // Parses input text; `name` is used in error messages.
    bool parse(const std::string& text, const std::string& name, std::string& error);

    // Pushes the events of `frame` onto SDL's queue, in file order.
    void queueFrame(uint32_t frame);

    const std::vector<Event>& events() const { return m_events; }

private:
    // Pushes a pointer motion to (x, y) and keeps it as the pointer's position.
    void pushMotion(int32_t x, int32_t y, uint32_t now);

    std::vector<Event> m_events;
    size_t m_next = 0;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    uint32_t m_buttons = 0;
};

} // namespace qm
