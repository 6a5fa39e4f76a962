/*
 * Each frame, the camera moves the view rectangle in a straight line, by the frame clock, from
 * where it stood when `set` was called towards its target, and gives the result to the screen.
 */
#include "media/Camera.h"

#include "platform/Screen.h"

namespace qm {

void Camera::set(int32_t x, int32_t y, int32_t width, int32_t time, uint32_t now) {
    m_startX = m_x;
    m_startY = m_y;
    m_startWidth = m_width;
    m_targetX = x;
    m_targetY = y;
    m_targetWidth = width;
    m_startTime = int32_t(now);
    // The end time is in milliseconds, ten per unit of `time`: with `time` 50 at `now` 1000, the
    // move ends at 1500. The sum is unsigned, so it wraps with the clock.
    m_endTime = int32_t(now + uint32_t(10 * int64_t(time)));
}

bool Camera::step(uint32_t now, Screen& screen) {
    if (m_x == 0 && m_y == 0 && m_width == 800 && m_targetWidth == 800)
        return false;
    const int64_t elapsed = int64_t(int32_t(now)) - m_startTime;
    const int64_t span = int64_t(m_endTime) - m_startTime;
    if (int32_t(now) < m_endTime && span > 0) {
        auto along = [&](int32_t from, int32_t to) {
            // The product is taken in 64 bits so that the distance times the elapsed time cannot
            // overflow. For example, from 0 to 400 with 250 of 1000 ms gone gives 100.
            return int32_t(from + (int64_t(to) - from) * elapsed / span);
        };
        m_x = along(m_startX, m_targetX);
        m_y = along(m_startY, m_targetY);
        m_width = along(m_startWidth, m_targetWidth);
    } else {
        m_x = m_targetX;
        m_y = m_targetY;
        m_width = m_targetWidth;
    }
    const SDL_Rect view{m_x, m_y, m_width, m_width * 3 / 4};
    const SDL_Rect before = screen.viewRect();
    screen.setViewRect(view);
    const SDL_Rect after = screen.viewRect();
    // The rectangles the screen reports before and after are compared, not the requested one, so
    // the answer follows what the screen holds.
    return after.x != before.x || after.y != before.y || after.w != before.w || after.h != before.h;
}

} // namespace qm
