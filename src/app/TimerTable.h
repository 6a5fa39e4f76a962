#pragma once

#include "app/ScriptTimers.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qm {

// The scripts' named repeating timers. Each fires by calling the script function "Click_" + its name
// without arguments, at most once a frame, measured in FrameTicks: so a minimised window (whose frames
// do nothing) fires nothing.
//
// Script calls never change the table: SetTimer and KillTimer only append requests, which the next
// step applies in order before it walks the table. So the table stays as it is while it is walked,
// even when a timer's own script function sets or kills timers.
//
// A timer fires in the first frame whose time is past its due time, and is then due again one
// interval after that frame: its period is never shorter than its interval, and drifts by the
// lateness of each frame. A timer more than 10 seconds late (after the window was minimised) does not
// fire but starts again from that frame. Loading a saved game leaves the timers alone; a new game
// clears them. Main thread only.
class TimerTable final : public ScriptTimers {
public:
    // Lateness beyond which a timer restarts instead of firing, in milliseconds.
    static constexpr int32_t kRestartAfterMs = 10000;

    void set(const std::string& name, int32_t intervalMs) override;
    void kill(const std::string& name) override;
    // 1. The requests are applied in order: an empty name empties the table and drops the requests
    //    after it; an interval of 0 or more (re)starts the timer, due one interval from now; a
    //    negative one removes it. 2. The table is walked in ascending name order (bytes compared as
    //    unsigned), firing the timers that are due. A timer for which a request was made during this
    //    walk (by a timer that fired before it) waits for the next frame.
    void step() override;
    void clear() override;

    struct Timer {
        int32_t intervalMs = 0;
        uint32_t due = 0; // FrameTicks
    };
    const std::map<std::string, Timer>& timers() const { return m_timers; }
    size_t pendingRequests() const { return m_requests.size(); }

private:
    struct Request {
        std::string name;
        int32_t intervalMs; // negative: remove
    };
    bool requestedDuringWalk(const std::string& name) const;

    std::map<std::string, Timer> m_timers;
    std::vector<Request> m_requests;
};

} // namespace qm
