#pragma once

#include <cstdint>
#include <optional>

namespace qm {

// Milliseconds since the timer started, taken once at the start of every main-loop pass before the
// game runs. Every rule that needs "now" during a frame reads this value instead of the clock, so the
// whole frame sees one time. 0 during start-up.
extern uint32_t FrameTicks;

// Number of the main-loop pass now running: 0 during start-up, 1 for the first pass.
extern uint32_t CurrentFrame;

// Where FrameTicks comes from: SDL's millisecond timer, or, for deterministic runs, a fixed step
// (frame n is n x step milliseconds).
class FrameClock {
public:
    explicit FrameClock(std::optional<uint32_t> fixedStepMs = std::nullopt) : m_fixedStep(fixedStepMs) {}
    uint32_t ticksForFrame(uint32_t frame) const;
    bool isFixed() const { return m_fixedStep.has_value(); }

private:
    std::optional<uint32_t> m_fixedStep;
};

} // namespace qm
