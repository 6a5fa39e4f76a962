#pragma once

#include "media/DirtyRectList.h"
#include "media/FrameDrawing.h"
#include "media/MultStream.h"
#include "media/Rect.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <SDL.h>

namespace qm {

class Camera;
class ColourTable;
class FrameCache;
class Screen;
class SceneObject;

// What one object showed, or shows now, in one screen buffer. Rectangles are in background pixels.
struct ObjectState {
    Rect destination;                     // where the picture goes
    Rect clipped;                         // the destination cut to the view's columns
    Rect source;                          // the part of the picture that `clipped` shows
    FrameRef frame;                       // the picture: an animation frame...
    SDL_Surface* panel = nullptr;         // ...or a text panel's surface
    const ColourTable* colours = nullptr; // of the frame
    int32_t panelValue = 0;               // the panel's change counter
    float scale = 1.0f;                   // of the frame; -1 for a panel
    int32_t depth = 0;                    // z: larger is further back
    bool drawn = false;                   // drawn whole this frame

    bool hasPicture() const { return !frame.empty() || panel != nullptr; }
    bool samePicture(const ObjectState& other) const {
        return frame == other.frame && panel == other.panel && panelValue == other.panelValue;
    }
};

// One piece to draw: (part of) an object's picture into a destination of background pixels.
struct DrawCommand {
    Rect destination;
    Rect source;
    FrameRef frame;
    SDL_Surface* panel = nullptr;
    const ColourTable* colours = nullptr;
    int32_t panelValue = 0;
    float scale = 1.0f; // of a frame: finite and above 0; -1 for a panel surface
    int32_t depth = 0;
    int32_t index = 0; // the object's place in the display's list

    bool samePicture(const DrawCommand& other) const {
        return frame == other.frame && panel == other.panel && panelValue == other.panelValue;
    }
};

// The display's scene for one frame, as the composition reads it.
struct CompositionInput {
    SceneObject* const* objects = nullptr; // the display's list: its own objects, then the level's
    int32_t count = 0;
    int32_t scrollX = 0; // background pixels
    int32_t scrollY = 0;
    SDL_Surface* background = nullptr; // 16-bit, in the screen's layout; null without one
    const char* backgroundName = "";   // to decode the background again when its surface is lost
    int32_t mouseX = 0;                // screen pixels
    int32_t mouseY = 0;
    bool toolCursorShown = false; // a tool is the cursor (no cursor animation is current)
    int32_t previousHovered = -1; // the object hovered before this frame
    Camera* camera = nullptr;
    uint32_t now = 0; // the frame's ticks
};

// What the last frame did, for tests and benchmarks.
struct FrameStats {
    bool fullRedraw = false;
    bool fellBack = false;     // a table overflowed and the frame was redrawn whole
    int32_t shift = 0;         // columns the screen moved (positive: the view scrolled right)
    int32_t copiedColumns = 0; // columns kept by the shift
    int32_t drawCommands = 0;
    int32_t presentedRects = 0; // single buffer: rectangles presented (0 after a flip)
    bool flipped = false;
};

// Puts the scene on the screen once per frame while redrawing as little as possible. It remembers,
// for each screen buffer, the state of every object last drawn into that buffer; compares each object
// with it; collects the changed areas as non-overlapping dirty rectangles (background pixels);
// repaints the background there; draws the objects that touch them from back to front through a
// 32-bit composition surface; finds the object under the pointer from the drawn pixels; and presents
// the frame: the dirty rectangles with one buffer, a flip with two. A horizontal scroll moves the
// screen's own pixels and repaints only the strip it exposes.
class FrameComposer {
public:
    static constexpr int32_t kCapacity = 1200; // dirty rectangles, draw commands, object states
    static constexpr int32_t kViewWidth = 800;
    static constexpr int32_t kViewHeight = 600;
    // The pointer passes through pixels this transparent or more.
    static constexpr uint32_t kHitAlpha = 10;

    FrameComposer(Screen& screen, FrameCache& cache, int32_t bufferCount);
    ~FrameComposer();
    FrameComposer(const FrameComposer&) = delete;
    FrameComposer& operator=(const FrameComposer&) = delete;

    // Composes and presents one frame. When the frame tested the pointer (a full redraw, the cursor
    // moving, ...), returns the object now under it (-1 for none); otherwise nothing, and the hovered
    // object stays what it was.
    std::optional<int32_t> compose(const CompositionInput& input);

    // The next frame on every buffer is drawn whole (a new background, a lost surface, a new view).
    void requestFullRedraw();
    // The next frame tests the pointer whatever changes.
    void requestHoverRecheck() { m_forceRecheck = true; }
    void setShrinkPath(ShrinkPath path) { m_shrinkPath = path; }
    ShrinkPath shrinkPath() const { return m_shrinkPath; }

    int32_t bufferCount() const { return m_bufferCount; }
    int32_t fullRedrawCounter(int32_t buffer) const { return m_buffers[size_t(buffer)].fullRedraw; }
    const FrameStats& lastFrame() const { return m_stats; }
    const DirtyRectList& dirtyList() const { return m_dirty; }
    SDL_Surface* compositionSurface() const { return m_surface; }

    // Replaces the copy of the background onto the screen, so tests can make it report a lost surface
    // (SDL's -2). Null restores SDL's blit.
    using BackgroundCopy = int (*)(SDL_Surface* source, const SDL_Rect* from, SDL_Surface* target,
                                   SDL_Rect* to);
    void setBackgroundCopy(BackgroundCopy copy);

private:
    struct Buffer {
        std::vector<ObjectState> states; // last drawn into this buffer, by object index
        int32_t stateCount = 0;
        int32_t fullRedraw = 1;
        int32_t lastScrollX = 0;
        int32_t lastScrollY = 0;
    };

    void recordState(SceneObject& object, const Rect& view, ObjectState& state) const;
    void shiftScreen(int32_t shift, const Rect& view);
    bool addDirty(const Rect& rect);
    bool addCommand(const ObjectState& state, Rect destination, const Rect& source, int32_t index);
    void buildFullRedraw(const Rect& view, int32_t count);
    // `pointer` is the mouse position in background pixels.
    bool buildChanges(const Buffer& buffer, int32_t count, int32_t pointerX, int32_t pointerY);
    void repaintBackground(const CompositionInput& input);
    int32_t drawCommands(const CompositionInput& input, bool highlight);
    int32_t resolveHover(const CompositionInput& input, int32_t hitCommand) const;
    void present(const CompositionInput& input);

    Screen& m_screen;
    FrameCache& m_cache;
    int32_t m_bufferCount;
    int32_t m_buffer;
    std::array<Buffer, 2> m_buffers;
    std::vector<ObjectState> m_current;
    DirtyRectList m_dirty;
    std::vector<DrawCommand> m_commands;
    int32_t m_commandCount = 0;
    bool m_overflow = false;
    bool m_recheck = false;
    bool m_forceRecheck = false;
    bool m_shifted = false;
    ShrinkPath m_shrinkPath = ShrinkPath::Average;
    SDL_Surface* m_surface = nullptr; // 800 x 600 ARGB, blended onto the screen
    BackgroundCopy m_backgroundCopy;
    std::vector<SDL_Rect> m_presentRects;
    FrameStats m_stats;
};

} // namespace qm
