#pragma once

#include <cstdint>

namespace qm {

// Where PollEvents delivers the events it routes: the game's input handlers and the display's
// pointer position.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void KeyDown(uint16_t unicode, int32_t sym) = 0;
    virtual void KeyUp(uint16_t unicode, int32_t sym) = 0;
    virtual void ButtonDown(int32_t x, int32_t y, int button) = 0;
    virtual void ButtonUp(int32_t x, int32_t y, int button) = 0;
    virtual void MouseMoved(int32_t x, int32_t y) = 0;
};

} // namespace qm
