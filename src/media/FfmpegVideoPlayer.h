#pragma once

#include "media/VideoPlayer.h"

#include <cstdint>
#include <functional>
#include <memory>

#include <SDL.h>

namespace qm {

// The movie player: a video-only file from the movie folder (the install setting "CDDir"), decoded
// with FFmpeg and shown through the screen's YV12 overlay, with a sound resource of the game as its
// clock. The picture shown is the one that belongs to the sound's position, 100 ms ahead of it; a
// picture that falls behind skips the late frames (decoded unseen) up to the next key frame; the
// movie ends when its sound is gone (played out, or stopped by a skip) or its file has no more to
// read. Main thread only; one instance, created last at start-up and reached through g_video.
class FfmpegVideoPlayer final : public VideoPlayer {
public:
    static constexpr int32_t kWaitMs = 10;      // the pause of a step whose picture is not yet due
    static constexpr int32_t kLeadMs = 100;     // the picture runs this far ahead of the sound
    static constexpr size_t kNameBytes = 256;   // movie path and sound name, NUL included
    static constexpr int32_t kRateUnit = 10000; // frame rates are counted in 1/10000 frame a second

    struct Options {
        // "HWAccel": the overlay fills the screen; without it the movie shows at its own size in the
        // middle of a black screen.
        bool hardwareOverlay = true;
        // The pause of a step whose picture is not yet due (kWaitMs): SDL_Delay on the wall clock.
        // Empty under a fixed step, where the frame clock, not the wall clock, moves the sound.
        std::function<void(uint32_t ms)> wait = SDL_Delay;
    };

    explicit FfmpegVideoPlayer(Options options);
    ~FfmpegVideoPlayer() override;
    FfmpegVideoPlayer(const FfmpegVideoPlayer&) = delete;
    FfmpegVideoPlayer& operator=(const FfmpegVideoPlayer&) = delete;

    // Opens the movie "CDDir\movie", clears the screen, makes the overlay (again, for a movie of
    // another size) and plays the sound once at full volume. False, with nothing played and the
    // screen untouched, without a "CDDir" setting, for a file that cannot be opened, a movie with an
    // audio stream (its sound comes only from the sound resource), a first stream that is no video
    // with a decoder, a movie without a frame rate, and an overlay that cannot be made.
    bool start(const char* movie, const char* sound, Screen& screen) override;
    // One step of the main loop while the movie plays: true while it goes on, false at its end.
    bool showNextFrame() override;
    // Skip: stops the movie's sound; the next step ends the movie.
    void stop() override;
    // Whether the overlay exists (from the first start until freeOverlay).
    bool isOpen() const override;
    // With an overlay: black screen, flip, black again (both buffers of a flipping screen).
    void clearScreen() override;
    void freeOverlay() override;

    // What the steps go by, for tests: 0 while the movie plays, -1 after its end; the packets read
    // and counted as frames, -1 before the first; the frame rate in kRateUnit; the rectangle the
    // overlay fills.
    int32_t status() const { return m_status; }
    int32_t framesShown() const { return m_framesShown; }
    int32_t frameRate() const { return m_frameRate; }
    double framePeriodMs() const { return m_framePeriodMs; }
    SDL_Rect displayRect() const { return m_displayRect; }

private:
    struct Movie;
    enum class Showing { Every, None, FromKeyFrame };

    bool refuse(const char* reason);
    bool end();
    void closeMovie();
    bool readPacket();
    // Decodes the packet just read; returns whether a picture was shown.
    bool decodePacket(Showing showing);
    void showPicture();

    Options m_options;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_frameRate = 0;
    double m_framePeriodMs = 0.0;
    SDL_Rect m_displayRect{0, 0, 0, 0};
    Screen* m_screen = nullptr; // the screen of the last start; it owns the overlay
    char m_moviePath[kNameBytes] = {};
    char m_soundName[kNameBytes] = {};
    std::unique_ptr<Movie> m_movie; // the open file and its decoder; null when none is open
    int32_t m_status = -1;
    int32_t m_framesShown = -1;
};

} // namespace qm
