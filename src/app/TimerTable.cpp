/*
 * Queues timer requests from set and kill. In step, it applies them to the name-ordered table and
 * then fires the timers that are due, each at most once per frame.
 */
#include "app/TimerTable.h"

#include "app/Runtime.h"
#include "script/ScriptHost.h"

namespace qm {

void TimerTable::set(const std::string& name, int32_t intervalMs) {
    m_requests.push_back({name, intervalMs});
}

void TimerTable::kill(const std::string& name) {
    // An interval of -1 is a removal request, which step recognises by its negative sign.
    m_requests.push_back({name, -1});
}

void TimerTable::clear() {
    m_timers.clear();
    m_requests.clear();
}

bool TimerTable::requestedDuringWalk(const std::string& name) const {
    for (const Request& request : m_requests) {
        if (request.name == name)
            return true;
    }
    return false;
}

void TimerTable::step() {
    for (const Request& request : m_requests) {
        // The break skips the remaining requests, and the clear after the loop drops them.
        if (request.name.empty()) {
            m_timers.clear();
            break;
        }
        if (request.intervalMs >= 0)
            m_timers[request.name] = Timer{request.intervalMs, FrameTicks + uint32_t(request.intervalMs)};
        else
            m_timers.erase(request.name);
    }
    m_requests.clear();

    // The script functions called below only append requests: the table keeps its entries while it
    // is walked.
    for (auto& [name, timer] : m_timers) {
        // Reading the unsigned difference as signed stays correct when FrameTicks wraps: with due
        // at 900, tick 1000 gives 100 (late), and with due at 1100 it gives -100 (not yet due).
        const auto late = int32_t(FrameTicks - timer.due);
        if (late <= 0)
            continue;
        if (late > kRestartAfterMs) {
            timer.due = FrameTicks;
            continue;
        }
        // The requests were cleared before the walk, so any found here came from a script that
        // fired earlier in the same walk.
        if (requestedDuringWalk(name))
            continue;
        if (g_scripts)
            g_scripts->CallScript(("Click_" + name).c_str());
        // The next due time counts from this frame, not from the old due time.
        timer.due = FrameTicks + uint32_t(timer.intervalMs);
    }
}

} // namespace qm
