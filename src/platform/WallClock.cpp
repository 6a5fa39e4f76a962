/*
 * Reads the local time through localtime_r unless start-up fixed the clock, in which case
 * LocalTime's defaults (12:00, 1 January) are returned.
 */
#include "platform/WallClock.h"

#include <ctime>

namespace qm {
namespace {

bool g_fixed = false;

} // namespace

void UseFixedWallClock(bool fixed) {
    g_fixed = fixed;
}

LocalTime LocalTimeNow() {
    if (g_fixed)
        return LocalTime{};
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (!localtime_r(&now, &parts))
        return LocalTime{};
    // tm_mon counts months from 0, hence the +1.
    return LocalTime{parts.tm_hour, parts.tm_min, parts.tm_mday, parts.tm_mon + 1};
}

} // namespace qm
