#include "world/Hero.h"

#include "app/Runtime.h"
#include "media/MultStream.h"
#include "media/ResourceKind.h"
#include "media/ResourceManager.h"
#include "platform/FixedText.h"
#include "world/FrameTiming.h"
#include "world/RecordIo.h"
#include "world/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qm {
namespace {

MultStream* animationNamed(const char* name) {
    if (!g_resources || ClassifyName(name) != ResourceKind::Animation)
        return nullptr;
    return static_cast<MultStream*>(g_resources->Get(name));
}

} // namespace

Hero::Hero() {
    m_z = 1;
    m_shown = 1;
}

Hero::Hero(const char* name, const char* folder, int32_t radius, const std::array<int32_t, kDirections>& fps)
    : VisibleObject(name, 0, 1, true) {
    setBase(folder, radius, fps);
}

void Hero::setBase(const char* folder, int32_t radius, const std::array<int32_t, kDirections>& fps) {
    const std::string base = folder ? folder : "";
    CopyToField(m_stopName, sizeof m_stopName, base + "\\stop.mult");
    for (int32_t d = 0; d < kDirections; ++d) {
        CopyToField(m_walkNames[size_t(d)].data(), kTextBytes, base + "\\walk" + std::to_string(d) + ".mult");
        m_frameTime[size_t(d)] = 1000 / std::max(fps[size_t(d)], 1);
    }
    m_radius = radius;
}

void Hero::setCues(int32_t direction, const int32_t* values, int32_t count) {
    if (direction < 0 || direction >= kDirections)
        return;
    count = std::clamp(count, 0, kMaxCueValues);
    auto& cues = m_cues[size_t(direction)];
    cues.fill(0);
    std::copy_n(values, count, cues.begin());
    m_cueCount[size_t(direction)] = count / 2;
}

void Hero::setLevelName(const char* level) {
    CopyToField(m_levelName, sizeof m_levelName, level ? level : "");
}

void Hero::queueWalk(const char* heroName, int32_t x, int32_t y) {
    CopyToField(m_pendingName, sizeof m_pendingName, heroName ? heroName : "");
    m_pendingX = x;
    m_pendingY = y;
}

std::array<const char*, Hero::kAnimationCount> Hero::animationNames() const {
    std::array<const char*, kAnimationCount> names{};
    names[0] = m_stopName;
    for (int32_t d = 0; d < kDirections; ++d)
        names[size_t(d) + 1] = m_walkNames[size_t(d)].data();
    return names;
}

void Hero::fetchAnimations() const {
    for (const char* name : animationNames()) {
        if (MultStream* stream = animationNamed(name))
            stream->loadAll();
    }
}

void Hero::releaseAnimations() const {
    if (!g_resources)
        return;
    for (const char* name : animationNames())
        g_resources->Release(name);
}

// --- Position ---

PathPoint Hero::position() const {
    if (m_placed)
        return PathPoint{(m_rect.x0 + m_rect.x1) / 2, (m_rect.y0 + m_rect.y1) / 2};
    return PathPoint{m_x, m_y};
}

void Hero::moveTo(int32_t x, int32_t y, float scale, const WalkMask& mask) {
    m_scale = scale;
    m_x = x;
    m_y = y;
    if (m_path.length() == 0)
        SetSprite(m_stopName, 1, 0);
    m_z = RoundHalfUp(double(mask.depthAt(x, y)));
}

void Hero::Stop() {
    m_pendingName[0] = '\0';
    m_pathIndex = 0;
    m_path.clear();
    SetSprite(m_stopName, 1, 0);
    m_stepRemainder = 0.0f;
}

void Hero::dropWalkEnd(int32_t count) {
    if (count <= 0)
        return;
    if (count >= m_path.length()) {
        m_path.clear();
        return;
    }
    m_path.points.erase(m_path.points.begin(), m_path.points.begin() + count);
    m_path.directions.erase(m_path.directions.begin(), m_path.directions.begin() + count);
}

void Hero::Refresh() {
    dropPicture();
    m_onScreen = 0;
    if (!m_shown)
        return;
    PartLookup found;
    if (!lookUpPart(found))
        return;
    // A part that places itself (two different placement values) is drawn like a background sprite,
    // at full size; a walk frame's two equal values are only its step length.
    if (found.offsetX != found.offsetY) {
        m_scale = 1.0f;
        VisibleObject::Refresh();
        return;
    }
    if (found.height == 0)
        return;
    takePicture(found);
    m_hasOffsets = true;
    m_offsetX = found.offsetX;
    m_offsetY = found.offsetY;
    if (m_placed) {
        m_scale = 1.0f;
    } else {
        // The feet are the bottom centre of the scaled picture (of a sane size whatever the scale).
        const int32_t w = std::clamp(ToInt32(double(FloorF(float(m_frameWidth) * m_scale))), 0, kLargestSide);
        const int32_t h =
            std::clamp(ToInt32(double(FloorF(float(m_frameHeight) * m_scale))), 0, kLargestSide);
        m_rect.y1 = m_y;
        m_rect.y0 = m_y - h;
        m_rect.x0 = m_x - Half(w);
        m_rect.x1 = m_rect.x0 + w;
    }
    updateOnScreen();
}

// --- Walking ---

WalkStepResult Hero::walk(const HeroStepContext& context) {
    WalkStepResult result;
    if (m_path.length() == 0)
        return result;

    // 1. A walk starts once the leader is on its way and far enough ahead.
    if (m_pathIndex == 0) {
        if (m_leader && m_leader->pathLength() != 0) {
            if (m_leader->m_pathIndex <= 0)
                return result;
            if (double(kFollowDistance * m_scale) >= double(m_path.length() - m_leader->m_pathIndex))
                return result;
        }
        m_frameCounter = 0;
        m_pathIndex = m_path.length() - 1;
    }

    // 2. The point, its direction and the scale there; diagonal steps are longer.
    const PathPoint point = m_path.points[size_t(m_pathIndex)];
    const int32_t direction = m_path.directions[size_t(m_pathIndex)] & 7;
    const float scale = context.mask.scaleAt(point.x, point.y);
    const double diagonal = (direction & 1) ? 1.4 : 1.0;

    // 3. The walk animation's own rate, at the player's speed. A damaged frame time (a saved record) is
    // kept within what the timing rule can double.
    const int64_t period = int64_t(m_frameTime[size_t(direction)]) * 100 / std::max(context.speedPercent, 1);
    if (!FrameStepDue(m_lastFrameTick, context.now, int32_t(std::clamp<int64_t>(period, 0, kLongestPeriod))))
        return result;

    // 4. The next frame and its step length.
    const char* walkName = m_walkNames[size_t(direction)].data();
    MultStream* stream = animationNamed(walkName);
    const int32_t frames = stream ? stream->chunkCount() : -1;
    if (frames > 0) {
        m_frameCounter = m_frameCounter % frames + 1;
        const PlacementValues* placement = stream->placementValues(m_frameCounter, 0);
        const float stepLength = placement ? placement->x() : 0.0f;

        // 5. Advance by the step at this scale; the fractions add up from frame to frame. A step that
        // is not a number or goes backwards moves nothing.
        double step = double(scale) / diagonal * double(stepLength);
        if (!std::isfinite(step) || step < 0.0)
            step = step > 0.0 ? double(m_path.length()) : 0.0;
        m_stepRemainder += float(step - std::floor(step));
        const double advance = std::floor(step) + std::floor(double(m_stepRemainder));
        m_pathIndex = ToInt32(std::trunc(double(m_pathIndex) - advance));
        m_stepRemainder -= std::floor(m_stepRemainder);
    } else {
        m_pathIndex = 0;
    }

    if (m_pathIndex > 0) {
        // 6. Still on the way: the frame, the new place, and the footstep of this frame.
        SetSprite(walkName, m_frameCounter, 0);
        const PathPoint next = m_path.points[size_t(m_pathIndex)];
        moveTo(next.x, next.y, scale, context.mask);
        const auto& cues = m_cues[size_t(direction)];
        const int32_t pairs = std::clamp(m_cueCount[size_t(direction)], 0, kMaxCueValues / 2);
        for (int32_t i = 0; i < pairs; ++i) {
            if (cues[size_t(2 * i)] == m_frameCounter) {
                result.footstep = cues[size_t(2 * i + 1)];
                break;
            }
        }
        result.event = WalkEvent::Stepped;
        return result;
    }

    // 7. The walk is over.
    const PathPoint end = m_path.points[0];
    m_pathIndex = 0;
    m_path.clear();
    if (m_faceAtEnd)
        moveTo(end.x, end.y, scale, context.mask);
    result.event = WalkEvent::Arrived;
    return result;
}

// --- Saved record ---

void Hero::transfer(RecordIo& io) {
    VisibleObject::transfer(io);
    io.i32(m_radius);
    io.text(m_stopName, kTextBytes);
    for (auto& name : m_walkNames)
        io.text(name.data(), kTextBytes);
    for (int32_t& time : m_frameTime)
        io.i32(time);
    io.text(m_levelName, kTextBytes);
    io.i32(m_x);
    io.i32(m_y);
    for (int32_t& count : m_cueCount)
        io.i32(count);
    for (auto& cues : m_cues)
        for (int32_t& value : cues)
            io.i32(value);
    if (io.reading()) {
        // A position far beyond any picture is damage, as is a count of cues that does not fit.
        if (std::abs(int64_t(m_x)) > kFarthest || std::abs(int64_t(m_y)) > kFarthest) {
            m_x = -1;
            m_y = -1;
            io.fail();
        }
        // Five pairs fit a direction: a larger or negative count is damage.
        for (int32_t& count : m_cueCount) {
            if (count < 0 || count > kMaxCueValues / 2) {
                count = 0;
                io.fail();
            }
        }
    }
}

} // namespace qm
