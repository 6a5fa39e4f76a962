#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm {

// What the game and the engine functions ask of the scripts' timers: SetTimer and KillTimer append
// requests, the timers' step once a frame (after the level's animations, before a level request)
// applies them and fires the timers that are due, and a new game clears them. The timers implement
// this; while the game has none, no timer exists. Main thread only (the engine functions reach it
// while the main thread waits for the script).
class ScriptTimers {
public:
    // Timer names longer than this do not fit a script function's name ("Click_" + name in 256 bytes).
    static constexpr size_t kMaxNameLength = 249;

    virtual ~ScriptTimers() = default;

    // SetTimer: a request to run "Click_" + name every `intervalMs` milliseconds (IntervalOf of the
    // script's hundredths). A negative interval removes the timer; an empty name clears every timer.
    virtual void set(const std::string& name, int32_t intervalMs) = 0;
    // KillTimer(name): a request to remove the timer.
    virtual void kill(const std::string& name) = 0;
    virtual void step() = 0;
    virtual void clear() = 0;

    // The interval of SetTimer's n hundredths of a second: the product n x 10 formed in single
    // precision and truncated, as the scripts have always had it (so a large n loses its last digits).
    // Products beyond the 32-bit range stop at its ends.
    static int32_t IntervalOf(int32_t hundredths) {
        const float product = float(hundredths) * 10.0f;
        if (product >= 2147483648.0f)
            return INT32_MAX;
        if (product < -2147483648.0f)
            return INT32_MIN;
        return int32_t(product);
    }
};

} // namespace qm
