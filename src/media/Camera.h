#pragma once

#include <cstdint>

namespace qm {

class Screen;

// The scripted camera (SetCamera): a move of the view rectangle over the finished frame, from where
// it is to a target (x, y, width; the height is three quarters of the width), in a given time. The
// screen shows the view stretched over the whole picture. At (0, 0, 800) with a target width of 800
// there is no camera and nothing happens.
class Camera {
public:
    // Starts a move from the current view to (x, y, width) over 10 x `time` milliseconds from `now`.
    void set(int32_t x, int32_t y, int32_t width, int32_t time, uint32_t now);

    // Moves the view for the frame at `now` (straight-line, integer arithmetic; the target once the
    // time is up) and hands it to the screen. True when the view rectangle changed, which makes the
    // composition redraw every buffer.
    bool step(uint32_t now, Screen& screen);

    int32_t x() const { return m_x; }
    int32_t y() const { return m_y; }
    int32_t width() const { return m_width; }
    int32_t targetWidth() const { return m_targetWidth; }

private:
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 800;
    int32_t m_startX = 0;
    int32_t m_startY = 0;
    int32_t m_startWidth = 800;
    int32_t m_targetX = 0;
    int32_t m_targetY = 0;
    int32_t m_targetWidth = 800;
    int32_t m_endTime = 0;   // milliseconds of the frame clock
    int32_t m_startTime = 0; // milliseconds of the frame clock
};

} // namespace qm
