#pragma once

#include <condition_variable>
#include <mutex>

namespace qm {

// Whose turn it is between the main thread and the script thread. Exactly one side owns the turn at
// any time; a side that gives the turn away blocks until it is given back. The hand-over is a mutex
// with one condition variable per side, so a waiting thread sleeps in the kernel until its turn
// comes: no polling, no spinning.
class TurnBaton {
public:
    enum class Side { Main, Worker };

    // Gives the turn to `other` and blocks until it comes back to `self`.
    void passAndWait(Side self, Side other);

    // Blocks until the turn belongs to `self` (the script thread's first wait).
    void waitFor(Side self);

    Side owner() const;

private:
    std::condition_variable& wakeOf(Side side) { return side == Side::Main ? m_mainWake : m_workerWake; }

    mutable std::mutex m_mutex;
    std::condition_variable m_mainWake;
    std::condition_variable m_workerWake;
    Side m_owner = Side::Main;
};

} // namespace qm
