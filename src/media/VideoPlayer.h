#pragma once

namespace qm {

class Screen;

// What the game asks of the movie that a script started: its frames while it plays, and its end. The
// movie player implements this and is reached through g_video; while there is none, no movie plays
// and the game's video-playing flag never becomes true. Main thread only.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;

    // A script starts the movie file `movie` with the sound resource `sound` as its clock, shown on
    // `screen`. True when the movie plays; false, and nothing plays, when it cannot be played.
    virtual bool start(const char* movie, const char* sound, Screen& screen) = 0;

    // Shows the movie's next frame when it is due; false once the movie has ended.
    virtual bool showNextFrame() = 0;
    // The player cut the movie short (a click while it plays).
    virtual void stop() = 0;
    // Whether a movie is open (it may be over already while its overlay is still up).
    virtual bool isOpen() const = 0;
    // The window came back while a movie was open: the screen under the overlay is cleared.
    virtual void clearScreen() = 0;
    // The movie has ended and the frame after it is drawn: the overlay goes away.
    virtual void freeOverlay() = 0;
};

} // namespace qm
