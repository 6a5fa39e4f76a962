#pragma once

#include <cstdint>

namespace qm {

// The local date and time, as the thumbnails of saved games print it.
struct LocalTime {
    int32_t hour = 12;  // 0-23
    int32_t minute = 0; // 0-59
    int32_t day = 1;    // of the month, 1-31
    int32_t month = 1;  // 1-12
};

// The wall clock now. Under a fixed frame step every reading is 12:00 on 1 January, so runs repeat
// exactly.
LocalTime LocalTimeNow();

// Start-up's choice: true under a fixed frame step.
void UseFixedWallClock(bool fixed);

} // namespace qm
