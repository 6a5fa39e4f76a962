#pragma once

#include <cstdint>

namespace qm {

// The scripted brightness fade (AnimGamma): the gamma factor moves in a straight line from where it
// is to a target over a given time, applied to the screen every frame while it moves.
class GammaFade {
public:
    // Starts a fade from the current value to `target` over 10 x `time` milliseconds from `now`.
    void set(float target, int32_t time, uint32_t now);
    // The frame's step: sets the screen's gamma while the fade runs (SetGamma).
    void step(uint32_t now);

    float current() const { return m_current; }
    float target() const { return m_target; }
    bool running() const { return m_start != m_target; }

private:
    float m_start = 1.0f;
    float m_target = 1.0f;
    float m_current = 1.0f;
    uint32_t m_startTime = 0; // milliseconds of the frame clock
    int32_t m_duration = 0;   // milliseconds
};

} // namespace qm
