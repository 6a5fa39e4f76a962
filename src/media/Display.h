#pragma once

#include "media/Camera.h"
#include "media/FrameCache.h"
#include "media/FrameComposer.h"
#include "media/GammaFade.h"
#include "world/ObjectKind.h"
#include "world/SceneObject.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <SDL.h>

typedef struct _TTF_Font TTF_Font;

namespace qm {

class Animation; // a named frame player (world/Animation.h)
class ChoiceList;
class PrimaryHeroView;
class Screen;
class StableObject;
class TextLabel;
class Toolbar;
struct ImageResource;

// The display's block of a saved game, read back but not yet restored: the records of the own
// screen-fixed objects and toolbars, each read into a new object of its class, and the name of the
// toolbar that was current.
struct DisplaySavedBlock {
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::string currentToolbar;
};

// What the display asks of the animations in its cursor and toolbar lists. The animation code
// installs it; while a hook is missing, the display does without that step.
struct AnimationDriver {
    const char* (*name)(const Animation& animation) = nullptr;
    // One frame's step: timing, cues, and the parts handed back through showAnimationPart.
    void (*step)(Animation& animation) = nullptr;
    // The tool of that animation becomes the pointer (SetCursor with its name), and stops being it.
    void (*startAsCursor)(Animation& animation) = nullptr;
    void (*stopAsCursor)(Animation& animation) = nullptr;
    // Frees an animation of the lists (the level reset).
    void (*destroy)(Animation* animation) = nullptr;
};

// Everything between the scene objects and the screen: the level background, the list of objects to
// draw, the cursor and the hover callbacks, the subtitle and dialogue panels, scrolling, the camera,
// the gamma fade and the thumbnails of saved games. One instance, made by start-up right after the
// screen; Game calls render() once a frame. Main thread only (the engine functions reach it while the
// main thread waits for the script).
//
// The object list holds the display's own objects (the three fixed ones, then heroes, screen-fixed
// objects, toolbars and tools, which the display owns) followed by the current level's objects
// (borrowed from the level). An object's place in the list is its identity for the composition.
class Display {
public:
    static constexpr int32_t kMaxObjects = FrameComposer::kCapacity;
    static constexpr int32_t kFixedObjects = 3; // "Cursor", "Titres", "Dialog"
    static constexpr int32_t kMaxCursors = 100;
    static constexpr int32_t kMaxToolbarAnimations = 400;
    static constexpr int32_t kMaxToolbars = 50;
    static constexpr int32_t kThumbnailWidth = 200;
    static constexpr int32_t kThumbnailHeight = 150;
    static constexpr size_t kThumbnailBytes = size_t(kThumbnailWidth) * kThumbnailHeight * 4;
    static constexpr size_t kNameBytes = 256; // background and tool-cursor names
    static constexpr const char* kFontName = "arial.ttf";

    // Makes the fixed objects and tests the screen's buffer count (which presents one frame).
    explicit Display(Screen& screen);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // --- The object list ---
    // The object of that name among all objects (exact bytes; a name longer than the 19 bytes that
    // object names keep is compared as far as they keep), or null / -1.
    SceneObject* findObject(const char* name) const;
    int32_t findObjectIndex(const char* name) const;
    // Appends an own object; the display owns it from then on. False (the caller keeps it) when the
    // list is full.
    bool addObject(SceneObject* object);
    // Takes an object out of the list, closing the gap. An own object is deleted (and forgotten by
    // the toolbars); a level object stays its level's. The fixed objects cannot be removed.
    void removeObject(const char* name);
    // The same for an own object given by its address (a hero that leaves the game): true when the
    // list held it and it is deleted, false (nothing done) otherwise.
    bool removeOwnObject(SceneObject* object);
    // The current level's objects, copied in after the own objects (replacing the previous level's).
    void setLevelObjects(SceneObject* const* objects, int32_t count);
    int32_t ownCount() const { return m_ownCount; }
    int32_t totalCount() const { return m_ownCount + m_levelCount; }
    SceneObject* object(int32_t index) const { return m_objects[size_t(index)]; }
    StableObject& cursorObject() const { return *m_cursorObject; }
    TextLabel& titres() const { return *m_titres; }
    ChoiceList& dialog() const { return *m_dialog; }

    // --- Background ---
    // Shows the background picture of that name (a TIF resource); the old one is released. The same
    // name again (in any case) does nothing. Every buffer is then redrawn whole.
    void SetBackground(const char* name);
    const char* backgroundName() const { return m_backgroundName; }
    // The background's size in pixels; false without a background.
    bool backgroundSize(int32_t& width, int32_t& height) const;
    SDL_Surface* backgroundSurface() const { return m_background; }

    // --- Scrolling ---
    // A fixed horizontal scroll (BShift); -1 (or any negative value) lets the view follow the
    // primary hero.
    void setFixedScroll(int32_t x) { m_fixedScroll = x < 0 ? -1 : x; }
    int32_t fixedScroll() const { return m_fixedScroll; }
    int32_t scrollX() const { return m_scrollX; } // background pixels
    int32_t scrollY() const { return m_scrollY; } // always 0
    int32_t GetShift() const { return m_scrollX; }
    int32_t scrollVelocity() const { return m_velocity; }
    // Where the primary hero stands, for the following scroll; null for none.
    void setPrimaryHeroView(const PrimaryHeroView* view) { m_heroView = view; }
    // The following scroll's speed for the next frame, from the hero's distance d to the view's left
    // edge: a sixth of how far it is inside the 200-pixel margins (toward zero), else 0.
    static int32_t ScrollVelocity(int32_t distance);

    // --- Levels and hover ---
    // The level reset: deletes the own objects after the fixed three, every cursor and toolbar
    // animation and the toolbars; drops the level's objects; empties the frame cache; resets hover.
    void resetLevel();
    // After a level is loaded or restored: empties the frame cache, forgets the hovered objects and
    // tests the pointer again in the next frame.
    void resetHover();
    // The name of the object under the pointer, as the last frame found it; null for none.
    const char* hoveredObjectName() const;
    int32_t hoveredIndex() const { return m_hovered; }
    int32_t previousHoveredIndex() const { return m_previousHovered; }
    // The line of the "Dialog" panel under the pointer (-1 for none).
    int32_t dialogChoice() const;

    // --- Pointer ---
    void setMousePosition(int32_t x, int32_t y) {
        m_mouseX = x;
        m_mouseY = y;
    }
    int32_t mouseX() const { return m_mouseX; }
    int32_t mouseY() const { return m_mouseY; }

    // --- The frame ---
    // Every buffer's next frame is drawn whole.
    void requestFullRedraw() { m_composer.requestFullRedraw(); }
    // The frame: the per-frame steps (animations, gamma, scroll, hover, subtitles, toolbar), then the
    // composition and the present.
    void render();

    // --- Saved games ---
    // The display's block: the thumbnail taken last, the saved records of the own screen-fixed
    // objects and toolbars (kinds 2 and 5, in list order), the current toolbar's name.
    bool save(std::FILE* file);
    // The kinds of the own objects whose records the block holds, in list order. A block can only be
    // read back for objects of the same kinds: the records carry no count.
    std::vector<ObjectKind> savedObjectKinds() const;
    // Reads a block (written for own objects of `kinds`) into `block`, touching no display: the
    // thumbnail is skipped, each record is read into a new object of its kind. False, with the reason
    // in `error`, when the block ends early, a record is damaged or its kind code is not the one
    // expected (the block was written with other objects).
    static bool ReadSaved(std::FILE* file, std::span<const ObjectKind> kinds, DisplaySavedBlock& block,
                          std::string& error);
    // Restores a block that ReadSaved read for this display's savedObjectKinds(): each own object
    // takes the fields of its record, the toolbars among them become the toolbar list, and the
    // toolbar of the saved name (none when absent) the current one.
    void restoreSaved(DisplaySavedBlock& block);
    // ReadSaved and restoreSaved: nothing changes unless the whole block reads.
    bool load(std::FILE* file);

    // --- Text panels ---
    // The subtitle shown (borrowed; null hides it).
    void setSubtitleText(const char16_t* text);
    // Appends the subtitle text of `key` to the dialogue panel's pending lines; null clears the
    // panel. A key that the subtitles lack (or a game without subtitles) shows the key itself.
    void dialogLine(const char* key);
    // Shows the pending dialogue lines.
    void showDialog();

    // --- Animations ---
    void setAnimationDriver(const AnimationDriver& driver) { m_driver = driver; }
    // Cursor animations (AddCursor), in order: index 0 is the standard cursor. False when full.
    bool addCursorAnimation(Animation* animation);
    int32_t cursorAnimationCount() const { return m_cursorCount; }
    Animation* cursorAnimation(int32_t index) const { return m_cursors[size_t(index)]; }
    // The cursor shown: an index of the cursor list, or -1 while a tool is the cursor.
    int32_t cursorIndex() const { return m_cursorIndex; }
    // The animations of toolbars and tools, found by name. False when full.
    bool addToolbarAnimation(Animation* animation);
    int32_t toolbarAnimationCount() const { return m_toolbarAnimationCount; }
    Animation* toolbarAnimation(int32_t index) const { return m_toolbarAnimations[size_t(index)]; }
    Animation* findToolbarAnimation(const char* name) const;
    // An animation shows one part of its frame: the object named like the part takes that part.
    void showAnimationPart(const char* partName, const char* resourceName, int32_t frame, int32_t part);

    // --- Toolbars ---
    // A new toolbar becomes an own object and the current toolbar. False (the caller keeps it) when
    // the lists are full.
    bool addToolbar(Toolbar* toolbar);
    // A new tool becomes an own object and an item of every toolbar, current or not (a toolbar's
    // item list grows as needed). False (the caller keeps it, and nothing changes) without any
    // toolbar or when the object list is full.
    bool addTool(StableObject* tool);
    Toolbar* currentToolbar() const { return m_currentToolbar; }
    int32_t toolbarCount() const { return m_toolbarCount; }
    void SetToolbar(const char* name);
    // Without a current toolbar these do nothing (GetTool answers "").
    void Addtol(const char* name);
    void Remtol(const char* name);
    const char* GetTool(int32_t x, int32_t y) const;
    void IncTool(int32_t step);
    // Nothing without a current toolbar.
    std::optional<bool> GetToolBound(int32_t direction);

    // --- Script functions on objects by name (unknown names do nothing) ---
    void AddStable(const char* name, int32_t cursorKind, int32_t z, int32_t shown);
    void ChangeCursor(const char* name, int32_t kind);
    void SetStable(const char* name, const char* sprite, int32_t frame, int32_t part);
    // x >= 0: placed with its anchor at the background pixel (x, y); x < 0: no longer placed.
    void DirectSetxy(const char* name, int32_t x, int32_t y);
    void ObjZ(const char* name, int32_t z);
    void Show(const char* name);
    void Hide(const char* name);
    void Clear(const char* name);
    // A tool of that name becomes the cursor, and a tool that was the cursor stops being it; "",
    // while a tool is the cursor, stops that tool and returns to the standard cursor (index 0).
    void SetCursor(const char* name);
    void SetCursorPos(int32_t x, int32_t y) { setMousePosition(x, y); }
    // Camera move to (x, y, width) and gamma fade to `target`, over `time` hundredths of a second.
    void SetCamera(int32_t x, int32_t y, int32_t width, int32_t time);
    void AnimGamma(float target, int32_t time);
    // "" takes a thumbnail of the screen with the time stamp (0). A file name shows the thumbnail
    // that begins that saved game on the background at (x, y) (1), or does nothing (0) when the file
    // cannot be read.
    int32_t DoScreenshot(const char* file, int32_t x, int32_t y);

    // --- State ---
    int32_t bufferCount() const { return m_bufferCount; }
    FrameCache& frameCache() { return m_cache; }
    FrameComposer& composer() { return m_composer; }
    const Camera& camera() const { return m_camera; }
    const GammaFade& gammaFade() const { return m_gamma; }
    SDL_Surface* takenThumbnail() const { return m_takenThumbnail; }
    SDL_Surface* shownThumbnail() const { return m_shownThumbnail; }
    Screen& screen() const { return m_screen; }
    // The frame-shrinking path: the settings' `Shrink` (plain or average), else averaging where the
    // processor has MMX. Tests may force one.
    ShrinkPath shrinkPath() const;
    void forceShrinkPath(std::optional<ShrinkPath> path) { m_forcedShrink = path; }

private:
    static int32_t DetectBufferCount(Screen& screen);
    void stepAnimations();
    void stepScroll();
    void stepHover();
    void callHover(const char* prefix, const char* name) const;
    void compose();
    void takeThumbnail();
    void forgetOwnObject(SceneObject* object);
    void removeAt(int32_t index);
    void shiftHover(int32_t from, int32_t by);

    Screen& m_screen;
    int32_t m_bufferCount;
    FrameCache m_cache;
    FrameComposer m_composer;

    std::array<SceneObject*, kMaxObjects> m_objects{};
    int32_t m_ownCount = 0;
    int32_t m_levelCount = 0;
    StableObject* m_cursorObject = nullptr;
    TextLabel* m_titres = nullptr;
    ChoiceList* m_dialog = nullptr;

    ImageResource* m_backgroundImage = nullptr;
    SDL_Surface* m_background = nullptr; // the picture's surface, owned by the resource store
    char m_backgroundName[kNameBytes] = {};

    AnimationDriver m_driver;
    std::array<Animation*, kMaxCursors> m_cursors{};
    int32_t m_cursorCount = 0;
    int32_t m_cursorIndex = 0;
    char m_toolCursorName[kNameBytes] = {};
    std::array<Animation*, kMaxToolbarAnimations> m_toolbarAnimations{};
    int32_t m_toolbarAnimationCount = 0;

    std::array<Toolbar*, kMaxToolbars> m_toolbars{};
    int32_t m_toolbarCount = 0;
    Toolbar* m_currentToolbar = nullptr;

    int32_t m_mouseX = 0; // screen pixels
    int32_t m_mouseY = 0;
    int32_t m_hovered = -1;
    int32_t m_previousHovered = -1;

    int32_t m_scrollX = 0; // background pixels
    int32_t m_scrollY = 0;
    int32_t m_fixedScroll = -1;
    int32_t m_velocity = 0; // pixels per frame
    const PrimaryHeroView* m_heroView = nullptr;

    Camera m_camera;
    GammaFade m_gamma;
    TTF_Font* m_font = nullptr;
    SDL_Surface* m_shownThumbnail = nullptr;
    SDL_Surface* m_takenThumbnail = nullptr;
    std::optional<ShrinkPath> m_settingShrink;
    std::optional<ShrinkPath> m_forcedShrink;
};

} // namespace qm
