#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qm {

class Screen;

// The frame rate of the loop on the wall clock, as microseconds per frame (0: no waiting at all).
// Without a MaxFps setting: the display's refresh period when presents wait for the retrace (60 Hz
// when the display does not say), else 60 frames a second. A MaxFps of N > 0 caps either; MaxFps 0
// lifts the cap (presents that wait for the retrace still pace the loop).
int64_t FramePeriodUs(bool vsync, int refreshHz, std::optional<int32_t> maxFps);

struct FrameWait {
    int64_t waitUs = 0;    // how long to wait before the next frame starts; 0: start it at once
    int64_t nextDueUs = 0; // when the next frame is due, which the frame after it counts from
};

// The wait after a frame that was due at `dueUs` and ended at `nowUs` (microseconds of one clock).
// - A period of 0 never waits.
// - A present that waited for the retrace has paced the frame already: no wait, unless the present
//   came back well before the frame's time was up (a driver that does not really wait); then the wait
//   runs to that time, less an eighth of a period, so that the next present meets the next retrace.
// - Otherwise the next frame is due one period after this one was. A frame that ran late does not
//   wait; one late by a whole period or more restarts the count from now, instead of rushing frames to
//   catch up (the game's own timing reads the clock, so no game time is lost either way).
FrameWait NextFrameWait(int64_t dueUs, int64_t nowUs, int64_t periodUs, bool retraceWaited);

// The MaxFps setting: frames a second, 0 for no cap; nothing when it is not set. A value that is not
// a number of 0 or more reads as not set (said with --verbose).
std::optional<int32_t> MaxFpsSetting();
std::optional<int32_t> ParseMaxFps(std::string_view text);

// Keeps the main loop from spinning while it runs on the wall clock: after each frame it waits until
// the next one is due. With a window the wait is a wait for window events, and each event is routed
// the moment it arrives, so input is taken at once even while the loop waits; headless, no event can
// arrive between frames (scripted input is queued by the loop itself), and the wait is a sleep.
// FrameTicks is not touched: the game's clock stays the frame's reading of the timer.
class FramePacer {
public:
    // Reads MaxFps. The screen says whether presents wait for the retrace and at what rate.
    explicit FramePacer(const Screen& screen);

    // Waits until the next frame is due. `route` takes the events that arrived (the event poll);
    // when it asks to end the program the wait stops and this returns true.
    bool waitForNextFrame(const std::function<bool()>& route);

    // Microseconds of the pacing clock (monotonic).
    static int64_t NowUs();

private:
    const Screen& m_screen;
    std::optional<int32_t> m_maxFps;
    int64_t m_dueUs = -1;        // when the frame that just ran was due; -1 before the first
    uint64_t m_presentsSeen = 0; // the screen's present count at the last wait
};

} // namespace qm
