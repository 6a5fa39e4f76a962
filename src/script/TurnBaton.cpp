/*
 * Each call reads or changes the shared owner under the one mutex, and a waiter sleeps on its own
 * side's condition variable. The wait predicate rechecks the owner, so a wake sent before the wait
 * began is not lost.
 */
#include "script/TurnBaton.h"

namespace qm {

void TurnBaton::passAndWait(Side self, Side other) {
    std::unique_lock lock(m_mutex);
    m_owner = other;
    wakeOf(other).notify_one();
    wakeOf(self).wait(lock, [&] { return m_owner == self; });
}

void TurnBaton::waitFor(Side self) {
    std::unique_lock lock(m_mutex);
    wakeOf(self).wait(lock, [&] { return m_owner == self; });
}

TurnBaton::Side TurnBaton::owner() const {
    std::lock_guard lock(m_mutex);
    return m_owner;
}

} // namespace qm
