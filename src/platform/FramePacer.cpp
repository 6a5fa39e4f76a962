/*
 * Paces the main loop on the wall clock. FramePeriodUs turns vsync, the display's rate and the
 * MaxFps setting into a period, and NextFrameWait turns the previous due time and the current time
 * into the next due time. FramePacer keeps that due time and the screen's present count between
 * frames, and waitForNextFrame sleeps or waits for window events until the due time arrives. The
 * constructor reads MaxFps once, so a later change to the setting is not seen by an existing
 * pacer.
 */
#include "platform/FramePacer.h"

#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/Settings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>

#include <SDL.h>

namespace qm {
namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int32_t kDefaultFps = 60;

int64_t periodOfRate(int64_t framesPerSecond) {
    // Integer division: 60 frames a second give 16666 us and 144 give 6944; a rate of 0 or less
    // gives 0, which means no wait.
    return framesPerSecond > 0 ? kMicrosecondsPerSecond / framesPerSecond : 0;
}

} // namespace

int64_t FramePeriodUs(bool vsync, int refreshHz, std::optional<int32_t> maxFps) {
    const int64_t cap = maxFps ? periodOfRate(*maxFps) : 0;
    // Without vsync a MaxFps of 0 gives a period of 0, so the loop runs as fast as it can.
    if (!vsync)
        return maxFps ? cap : periodOfRate(kDefaultFps);
    const int64_t retrace = periodOfRate(refreshHz > 0 ? refreshHz : kDefaultFps);
    // The slower of the two wins: at 60 Hz with MaxFps 30 the period is max(16666, 33333) = 33333,
    // while MaxFps 0 makes the cap 0 and leaves the retrace alone.
    return std::max(retrace, cap);
}

FrameWait NextFrameWait(int64_t dueUs, int64_t nowUs, int64_t periodUs, bool retraceWaited) {
    if (periodUs <= 0)
        return {0, nowUs};
    if (retraceWaited) {
        // Example: due 0 and period 16666 give early = 16666 - 2083 = 14583, so a present that
        // came back at 5000 waits 9583 us.
        const int64_t early = dueUs + periodUs - periodUs / 8;
        return nowUs >= early ? FrameWait{0, nowUs} : FrameWait{early - nowUs, early};
    }
    const int64_t next = dueUs + periodUs;
    // With due 0 and period 16666 the next frame is due at 16666; a frame that ends at 40000 is
    // 23334 past that, a whole period or more, so the count restarts at 40000.
    if (nowUs - next >= periodUs)
        return {0, nowUs};
    if (nowUs >= next)
        return {0, next};
    return {next - nowUs, next};
}

std::optional<int32_t> ParseMaxFps(std::string_view text) {
    int32_t fps = 0;
    // The whole text must be a number: "30fps" stops early and fails, and from_chars takes no '+'
    // sign; "-5" parses but fails the check below.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fps);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || fps < 0)
        return std::nullopt;
    return fps;
}

std::optional<int32_t> MaxFpsSetting() {
    std::optional<std::string> text = InstallSettings().get("MaxFps");
    if (!text)
        return std::nullopt;
    std::optional<int32_t> fps = ParseMaxFps(*text);
    if (!fps)
        LogVerbose("MaxFps=%s is not a number of frames a second; the default pace holds", text->c_str());
    return fps;
}

FramePacer::FramePacer(const Screen& screen) : m_screen(screen), m_maxFps(MaxFpsSetting()) {
    const int64_t period = FramePeriodUs(screen.waitsForRetrace(), screen.refreshRate(), m_maxFps);
    LogVerbose("frames: %s, %s", screen.waitsForRetrace() ? "presents wait for the retrace" : "no vsync",
               period > 0 ? (std::to_string(kMicrosecondsPerSecond / period) + " a second at most").c_str()
                          : "as fast as they come");
}

int64_t FramePacer::NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool FramePacer::waitForNextFrame(const std::function<bool()>& route) {
    const bool vsync = m_screen.waitsForRetrace();
    const uint64_t presents = m_screen.presentCount();
    // A changed present count means a present ran since the last wait, and with vsync that present
    // has already waited for the retrace.
    const bool retraceWaited = vsync && presents != m_presentsSeen;
    m_presentsSeen = presents;

    const int64_t period = FramePeriodUs(vsync, m_screen.refreshRate(), m_maxFps);
    int64_t now = NowUs();
    // The first wait counts from now, so the first frame is taken as due when it ended.
    if (m_dueUs < 0)
        m_dueUs = now;
    m_dueUs = NextFrameWait(m_dueUs, now, period, retraceWaited).nextDueUs;

    // Only a real window can deliver events; headless runs, or runs without a window, just sleep.
    const bool eventsCanArrive = m_screen.window() && m_screen.mode() != PresentationMode::Headless;
    for (;;) {
        now = NowUs();
        const int64_t left = m_dueUs - now;
        if (left <= 0)
            return false;
        // Whole milliseconds, rounded up: waking a little late is made up by the next frame's due
        // time, which counts from this one's, not from when the wait ended.
        const int timeoutMs = int(std::min<int64_t>((left + 999) / 1000, 1000));
        if (!eventsCanArrive) {
            // After the sleep the loop reads the clock again, so a sleep that was cut short or ran
            // long is corrected.
            SDL_Delay(Uint32(timeoutMs));
            continue;
        }
        // With a null event SDL_WaitEventTimeout only reports that an event is waiting; route then
        // takes the queued events. When route does not ask to end, the wait goes on until the due
        // time.
        if (SDL_WaitEventTimeout(nullptr, timeoutMs) == 1 && route())
            return true;
    }
}

} // namespace qm
