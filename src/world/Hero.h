#pragma once

#include "world/VisibleObject.h"
#include "world/WalkMask.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qm {

// What one frame's walk step of a hero works with.
struct HeroStepContext {
    const WalkMask& mask;
    int32_t now;          // the frame's FrameTicks, milliseconds
    int32_t speedPercent; // the player's walking speed (option 4), above 0: 200 walks twice as fast
};

// What a walk step did.
enum class WalkEvent {
    None,    // standing, waiting for its leader or for the next frame time
    Stepped, // moved along its path
    Arrived, // the walk is over (the hero stands at its end when it faces there)
};
struct WalkStepResult {
    WalkEvent event = WalkEvent::None;
    int32_t footstep = -1; // the sound index of the footstep cue that this step's frame hit, or -1
};

// A walking character (AddHero): a sprite with a walk animation for each of the eight direction
// codes and a standing one, a footprint radius, a path of one point per pixel, a place in a party
// (its leader and its follower) and the name of the level it stands on. Heroes outlive levels; the
// heroes' list keeps them for the whole game, the display draws them.
//
// The feet are at (x, y) in background pixels; the picture stands on them, scaled by the
// perspective of the walk mask, and the depth (z) is the mask's depth there. A hero's walk
// animations are "<folder>\walk<code>.mult" (the code is that of the path's grid steps, taken from
// the cell nearer the goal toward the cell nearer the start) and "<folder>\stop.mult". The first
// placement value of a walk frame is its step length in pixels; a hero part whose two placement
// values differ is placed like an ordinary sprite instead.
//
// Footstep cues are pairs (walk frame, sound index) per direction; a frame that a cue names plays
// the footstep sound of that index in the game's current set. Main thread only.
class Hero final : public VisibleObject {
public:
    static constexpr int32_t kDirections = 8;
    static constexpr int32_t kMaxCueValues = 10; // five pairs per direction
    static constexpr size_t kTextBytes = 256;    // folder-made animation names and the level name
    static constexpr int32_t kAnimationCount = 9;
    static constexpr float kFollowDistance = 200.0f; // path points between leader and follower, at scale 1
    // Bounds that keep the arithmetic of damaged values (a saved record) defined: the farthest position
    // a record may hold, the largest scaled picture, the longest frame period in milliseconds.
    static constexpr int32_t kFarthest = 1 << 24;
    static constexpr int32_t kLargestSide = 1 << 24;
    static constexpr int32_t kLongestPeriod = 1 << 29;

    // An empty hero, to read a saved record into.
    Hero();
    // AddHero: z 1, shown, at (-1, -1), on no level yet. A rate of 0 or less counts as 1 frame a
    // second.
    Hero(const char* name, const char* folder, int32_t radius, const std::array<int32_t, kDirections>& fps);

    // AddHero and ReloadBase: the animation names from the folder, the radius and each direction's
    // milliseconds per frame (1000 / fps; an fps of 0 or less counts as 1).
    void setBase(const char* folder, int32_t radius, const std::array<int32_t, kDirections>& fps);
    // The footstep cues of one direction: the values alternate walk frame and sound index; more than
    // kMaxCueValues are cut, an odd last value is ignored.
    void setCues(int32_t direction, const int32_t* values, int32_t count);

    ObjectKind Kind() const override { return ObjectKind::Hero; }
    // The hero's picture stands on its feet, scaled (placed heroes and parts with two different
    // placement values keep the sprite's own placement, at full size).
    void Refresh() override;

    // Where the hero stands for searches and blockers: the centre of its rectangle when it is
    // placed, else its feet.
    PathPoint position() const;
    // The hero stands at (x, y) with that drawing scale; a standing hero shows its standing picture;
    // its depth comes from the mask.
    void moveTo(int32_t x, int32_t y, float scale, const WalkMask& mask);
    // StopHero and every new search: no path, no queued walk, the standing picture.
    void Stop();
    // One frame of walking: waits for the leader to get ahead, keeps the frame rate of the walk
    // animation, moves by the frame's step length scaled by the perspective (slower on diagonals) and
    // shows the frame. A walk animation that is missing or has no frames cannot be walked: the walk
    // ends at once.
    WalkStepResult walk(const HeroStepContext& context);

    // The nine animation names, the standing one first; fetched and loaded whole when the hero is
    // placed, released by ReloadBase.
    std::array<const char*, kAnimationCount> animationNames() const;
    void fetchAnimations() const;
    void releaseAnimations() const;

    int32_t x() const { return m_x; }
    int32_t y() const { return m_y; }
    int32_t goalX() const { return m_goalX; }
    int32_t goalY() const { return m_goalY; }
    void setGoal(int32_t x, int32_t y) {
        m_goalX = x;
        m_goalY = y;
    }
    int32_t radius() const { return m_radius; }
    void setRadius(int32_t radius) { m_radius = radius; }
    const char* stopName() const { return m_stopName; }
    const char* walkName(int32_t direction) const { return m_walkNames[size_t(direction)].data(); }
    int32_t frameTime(int32_t direction) const { return m_frameTime[size_t(direction)]; }
    int32_t frameCounter() const { return m_frameCounter; }
    int32_t cueCount(int32_t direction) const { return m_cueCount[size_t(direction)]; }
    int32_t cue(int32_t direction, int32_t index) const { return m_cues[size_t(direction)][size_t(index)]; }

    WalkPath& path() { return m_path; }
    const WalkPath& path() const { return m_path; }
    int32_t pathLength() const { return m_path.length(); }
    int32_t pathIndex() const { return m_pathIndex; }
    bool isWalking() const { return m_path.length() != 0; }
    // Drops the last `count` points of the walk (a follower stops short of its leader); a walk left
    // with no point is no walk.
    void dropWalkEnd(int32_t count);

    // A walk to start when this one ends (a hero that steps aside for another).
    void queueWalk(const char* heroName, int32_t x, int32_t y);
    const char* pendingName() const { return m_pendingName; }
    int32_t pendingX() const { return m_pendingX; }
    int32_t pendingY() const { return m_pendingY; }
    void clearPending() { m_pendingName[0] = '\0'; }

    const char* levelName() const { return m_levelName; }
    void setLevelName(const char* level);
    Hero* leader() const { return m_leader; }
    Hero* follower() const { return m_follower; }
    void setLeader(Hero* hero) { m_leader = hero; }
    void setFollower(Hero* hero) { m_follower = hero; }
    bool faceAtEnd() const { return m_faceAtEnd != 0; }
    void setFaceAtEnd(bool face) { m_faceAtEnd = face ? 1 : 0; }
    float stepRemainder() const { return m_stepRemainder; }

protected:
    // The sprite record without a kind code, then radius, the nine animation names, the frame times,
    // the level name, x, y and the footstep cues.
    void transfer(RecordIo& io) override;
    bool writesKindCode() const override { return false; }

private:
    int32_t m_x = -1; // feet, background pixels
    int32_t m_y = -1;
    int32_t m_goalX = 0; // target of the present walk
    int32_t m_goalY = 0;
    int32_t m_radius = 0;       // footprint, pixels at full size
    int32_t m_frameCounter = 0; // walk frame shown, from 1
    char m_stopName[kTextBytes] = {};
    std::array<std::array<char, kTextBytes>, kDirections> m_walkNames{};
    std::array<int32_t, kDirections> m_frameTime{}; // milliseconds per walk frame
    WalkPath m_path;
    int32_t m_lastFrameTick = 0;
    std::array<int32_t, kDirections> m_cueCount{}; // pairs
    std::array<std::array<int32_t, kMaxCueValues>, kDirections> m_cues{};
    char m_pendingName[kNameBytes] = {};
    int32_t m_pendingX = 0;
    int32_t m_pendingY = 0;
    int32_t m_pathIndex = 0; // next point; counts down; 0 before the walk starts
    char m_levelName[kTextBytes] = {};
    Hero* m_leader = nullptr;     // the hero before this one in its party
    Hero* m_follower = nullptr;   // the hero after it
    uint8_t m_faceAtEnd = 0;      // stand on the last point when the walk ends
    float m_stepRemainder = 0.0f; // path points carried to the next frame
};

} // namespace qm
