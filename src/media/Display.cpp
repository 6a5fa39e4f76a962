/*
 * The display keeps one ordered list of screen objects: first the fixed objects (cursor,
 * subtitles, dialog), then the further objects that scripts add, which it also owns, then the
 * level's objects, which it only points to. Script functions find objects by name in that list.
 * Cursor and toolbar animations run through the callbacks of `m_driver`. Each frame, `render`
 * steps the animations, gamma, scroll and hover in that order, then hands a snapshot of the state
 * to the composer, which reports the hovered index for the next frame. A saved game holds the
 * thumbnail, the records of the own toolbars and stable objects, and the current toolbar's name;
 * loading reads all of it into a separate block before anything on screen changes.
 */
#include "media/Display.h"

#include "app/Runtime.h"
#include "media/FontCache.h"
#include "media/ImageResource.h"
#include "media/ResourceKind.h"
#include "media/ResourceManager.h"
#include "media/SubtitleTable.h"
#include "platform/FrameClock.h"
#include "platform/GamePaths.h"
#include "platform/PlayerFiles.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/WallClock.h"
#include "script/ScriptHost.h"
#include "world/ChoiceList.h"
#include "world/PrimaryHeroView.h"
#include "world/RecordIo.h"
#include "world/StableObject.h"
#include "world/TextLabel.h"
#include "world/Toolbar.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <SDL_ttf.h>

namespace qm {
namespace {

// `DetectBufferCount` writes this value into the first pixel; only equality with it is tested.
constexpr uint32_t kBufferTestValue = 0x25173564;

// Alpha sits in the top byte, and the fill with 0 leaves every pixel fully transparent. The result
// is null when creation fails, and callers check for that.
SDL_Surface* makeArgbSurface(int32_t width, int32_t height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurface(0, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (surface) {
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
        SDL_FillRect(surface, nullptr, 0);
    }
    return surface;
}

// "plain" or "average" are accepted in any case. A failed read or any other value gives no
// preference, so `shrinkPath` falls back to its default.
std::optional<ShrinkPath> shrinkSetting() {
    char value[kInstallSettingCapacity];
    if (ReadInstallSetting("Shrink", value) != kSettingOk)
        return std::nullopt;
    if (EqualsNoCase(value, "plain"))
        return ShrinkPath::Plain;
    if (EqualsNoCase(value, "average"))
        return ShrinkPath::Average;
    return std::nullopt;
}

// Names are compared as far as an object's name field keeps them.
bool sameName(const char* objectName, const char* name) {
    // Only the first kNameBytes-1 characters are compared, so a longer name still finds the object
    // whose stored name was cut at that length.
    return std::strncmp(objectName, name, SceneObject::kNameBytes - 1) == 0;
}

// Copies a text into a field of `size` bytes, cut to fit and zero-filled.
void copyText(char* field, size_t size, const char* text) {
    // Zero-filling first keeps the field NUL-terminated even when the text takes all size-1 bytes,
    // and leaves no old bytes behind it.
    std::memset(field, 0, size);
    if (text)
        std::memcpy(field, text, strnlen(text, size - 1));
}

void copyName(char* field, const char* name) {
    copyText(field, Display::kNameBytes, name);
}

} // namespace

// The fixed objects fill the first slots, and `m_ownCount` starts at kFixedObjects, which
// `removeAt`, `removeOwnObject` and `resetLevel` never go below.
Display::Display(Screen& screen)
    : m_screen(screen), m_bufferCount(DetectBufferCount(screen)), m_composer(screen, m_cache, m_bufferCount) {
    m_cursorObject = new StableObject("Cursor", 0, 0, true);
    m_titres = new TextLabel("Titres", 20, 10, 4);
    m_titres->setFont(kFontName, 16, 255, 255, 255);
    m_dialog = new ChoiceList("Dialog", 20, 580, 4);
    m_dialog->setFont(kFontName, 18, 255, 255, 255);
    m_objects[0] = m_cursorObject;
    m_objects[1] = m_titres;
    m_objects[2] = m_dialog;
    m_ownCount = kFixedObjects;

    // The font is used only for the thumbnail's time stamp; when it is null, the stamp is left
    // out.
    m_font = FontCache::Get().open(kFontName, 18);
    m_shownThumbnail = makeArgbSurface(kThumbnailWidth, kThumbnailHeight);
    m_takenThumbnail = makeArgbSurface(kThumbnailWidth, kThumbnailHeight);
    // The install setting is read once here; `shrinkPath` uses the stored answer from then on.
    m_settingShrink = shrinkSetting();
}

// Only objects below `m_ownCount` are deleted; the level's objects belong elsewhere. Animations
// are destroyed only when the driver has a destroy callback.
Display::~Display() {
    for (int32_t i = 0; i < m_ownCount; ++i)
        delete m_objects[size_t(i)];
    if (m_driver.destroy) {
        for (int32_t i = 0; i < m_cursorCount; ++i)
            m_driver.destroy(m_cursors[size_t(i)]);
        for (int32_t i = 0; i < m_toolbarAnimationCount; ++i)
            m_driver.destroy(m_toolbarAnimations[size_t(i)]);
    }
    SDL_FreeSurface(m_shownThumbnail);
    SDL_FreeSurface(m_takenThumbnail);
}

// Writes a test value into the screen's first pixels, flips, and reads them back: with one buffer the
// value is still there; with two the other buffer is drawn now.
int32_t Display::DetectBufferCount(Screen& screen) {
    SDL_Surface* surface = screen.surface();
    // A failed lock answers two buffers without flipping.
    if (SDL_LockSurface(surface) != 0)
        return 2;
    uint32_t saved = 0;
    std::memcpy(&saved, surface->pixels, 4);
    std::memcpy(surface->pixels, &kBufferTestValue, 4);
    SDL_UnlockSurface(surface);
    screen.flip();
    surface = screen.surface();
    if (SDL_LockSurface(surface) != 0)
        return 2;
    uint32_t found = 0;
    std::memcpy(&found, surface->pixels, 4);
    const bool single = found == kBufferTestValue;
    // Only with one buffer does the test value sit in the pixel now shown, so only then is the
    // saved pixel put back.
    if (single)
        std::memcpy(surface->pixels, &saved, 4);
    SDL_UnlockSurface(surface);
    return single ? 1 : 2;
}

// A forced path wins, then the install setting, then the platform default.
ShrinkPath Display::shrinkPath() const {
    if (m_forcedShrink)
        return *m_forcedShrink;
    if (m_settingShrink)
        return *m_settingShrink;
    return MmxAvailable ? ShrinkPath::Average : ShrinkPath::Plain;
}

// --- The object list ---

int32_t Display::findObjectIndex(const char* name) const {
    if (!name)
        return -1;
    // The first match in list order wins, so an own object hides a level object of the same name.
    for (int32_t i = 0; i < totalCount(); ++i) {
        if (sameName(m_objects[size_t(i)]->name(), name))
            return i;
    }
    return -1;
}

SceneObject* Display::findObject(const char* name) const {
    const int32_t index = findObjectIndex(name);
    return index >= 0 ? m_objects[size_t(index)] : nullptr;
}

// This keeps both hover indices on the same objects after an insert or removal at `from`.
// Inserting at 5 moves 5 to 6. Removing at 5 moves 7 to 6 and turns 5 into -1.
void Display::shiftHover(int32_t from, int32_t by) {
    for (int32_t* index : {&m_hovered, &m_previousHovered}) {
        if (*index < from)
            continue;
        *index = by < 0 && *index == from ? -1 : *index + by;
    }
}

bool Display::addObject(SceneObject* object) {
    if (!object || totalCount() >= kMaxObjects)
        return false;
    // The level's objects follow the own ones: they move up by one.
    std::copy_backward(m_objects.begin() + m_ownCount, m_objects.begin() + totalCount(),
                       m_objects.begin() + totalCount() + 1);
    m_objects[size_t(m_ownCount)] = object;
    shiftHover(m_ownCount, 1);
    ++m_ownCount;
    return true;
}

void Display::forgetOwnObject(SceneObject* object) {
    // A removed toolbar leaves the list, and `--i` revisits the slot that the following toolbar
    // shifted into. For every other toolbar, the object is dropped as an item.
    for (int32_t i = 0; i < m_toolbarCount; ++i) {
        if (m_toolbars[size_t(i)] == object) {
            std::copy(m_toolbars.begin() + i + 1, m_toolbars.begin() + m_toolbarCount,
                      m_toolbars.begin() + i);
            m_toolbars[size_t(--m_toolbarCount)] = nullptr;
            --i;
        } else {
            m_toolbars[size_t(i)]->removeItem(object);
        }
    }
    if (m_currentToolbar == object)
        m_currentToolbar = nullptr;
}

void Display::removeObject(const char* name) {
    removeAt(findObjectIndex(name));
}

bool Display::removeOwnObject(SceneObject* object) {
    for (int32_t i = kFixedObjects; i < m_ownCount; ++i) {
        if (m_objects[size_t(i)] == object) {
            removeAt(i);
            return true;
        }
    }
    return false;
}

void Display::removeAt(int32_t index) {
    // This also catches -1 from a failed lookup, and it keeps the fixed objects.
    if (index < kFixedObjects)
        return;
    SceneObject* object = m_objects[size_t(index)];
    const int32_t total = totalCount();
    std::copy(m_objects.begin() + index + 1, m_objects.begin() + total, m_objects.begin() + index);
    m_objects[size_t(total - 1)] = nullptr;
    shiftHover(index, -1);
    if (index < m_ownCount) {
        --m_ownCount;
        // The toolbars forget the object before it is deleted, so none of them keeps its pointer.
        forgetOwnObject(object);
        delete object;
    } else {
        --m_levelCount;
    }
}

// The old level objects are only unlinked, never deleted. The count is clamped to the free slots,
// and a null array gives none. Hover indices are not adjusted here.
void Display::setLevelObjects(SceneObject* const* objects, int32_t count) {
    std::fill(m_objects.begin() + m_ownCount, m_objects.begin() + totalCount(), nullptr);
    m_levelCount = std::clamp(count, 0, kMaxObjects - m_ownCount);
    if (objects)
        std::copy_n(objects, m_levelCount, m_objects.begin() + m_ownCount);
    else
        m_levelCount = 0;
}

// --- Background ---

void Display::SetBackground(const char* name) {
    // A null name means no background. The same name in any case keeps the current image and its
    // reference. The old image is released before the new one is fetched. A name that is not a
    // surface image is still stored, but leaves no background, which stops scrolling and sizing.
    if (!name)
        name = "";
    if (EqualsNoCase(name, m_backgroundName))
        return;
    if (g_resources && m_backgroundName[0])
        g_resources->Release(m_backgroundName);
    m_backgroundImage = nullptr;
    m_background = nullptr;
    copyName(m_backgroundName, name);
    if (g_resources && ClassifyName(m_backgroundName) == ResourceKind::Image) {
        auto* image = static_cast<ImageResource*>(g_resources->Get(m_backgroundName));
        if (image && image->kind == ImageKind::Surface && image->surface) {
            m_backgroundImage = image;
            m_background = image->surface.get();
        }
    }
    m_composer.requestFullRedraw();
}

// Without a background, this returns false and leaves `width` and `height` untouched.
bool Display::backgroundSize(int32_t& width, int32_t& height) const {
    if (!m_backgroundImage)
        return false;
    width = m_backgroundImage->width;
    height = m_backgroundImage->height;
    return true;
}

// --- Scrolling ---

int32_t Display::ScrollVelocity(int32_t distance) {
    if (distance < 200)
        return (distance - 200) / 6;
    if (distance <= 600)
        return 0;
    return (distance - 600) / 6;
}

void Display::stepScroll() {
    if (!m_background)
        return;
    // A fixed scroll position other than -1 overrides the hero.
    if (m_fixedScroll != -1) {
        m_scrollX = m_fixedScroll;
        return;
    }
    const std::optional<int32_t> heroX = m_heroView ? m_heroView->primaryHeroX() : std::nullopt;
    if (!heroX)
        return;
    int32_t width = 0;
    int32_t height = 0;
    backgroundSize(width, height);
    // The velocity from the previous frame is applied first and only then recomputed. The position
    // is clamped to [0, width-800]: width 1600, scroll 780 and velocity 50 give 800. A background
    // narrower than 800 gives 0.
    m_scrollX = std::max(std::min(m_scrollX + m_velocity, width - 800), 0);
    m_velocity = ScrollVelocity(*heroX - m_scrollX);
}

// --- Hover ---

void Display::callHover(const char* prefix, const char* name) const {
    // The called script's name is the prefix followed by the object's name, for example
    // "Enter_Door".
    if (!g_scripts)
        return;
    const std::string function = std::string(prefix) + name;
    g_scripts->CallScript(function.c_str());
}

void Display::stepHover() {
    // The list may have shrunk since the last frame, so out-of-range indices are dropped.
    if (m_hovered >= totalCount())
        m_hovered = -1;
    if (m_previousHovered >= totalCount())
        m_previousHovered = -1;
    // The calls below run scripts, which may change the list: names are copied first.
    char previousName[SceneObject::kNameBytes] = {};
    if (m_previousHovered >= 0)
        copyText(previousName, sizeof previousName, m_objects[size_t(m_previousHovered)]->name());
    if (m_hovered < 0) {
        if (m_previousHovered >= 0) {
            m_previousHovered = -1;
            callHover("Leave_", previousName);
        }
        // A positive cursor falls back to 0; -1, the tool cursor, stays.
        if (m_cursorIndex > 0)
            m_cursorIndex = 0;
    } else {
        SceneObject* object = m_objects[size_t(m_hovered)];
        const int32_t kind = object->cursorKind();
        // A hovered object's cursor kind selects the animation added at that position, but never
        // while the tool cursor (-1) is shown. The animation is stepped once on the switch.
        if (m_cursorIndex >= 0 && kind >= 0 && kind != m_cursorIndex && kind < m_cursorCount) {
            if (m_driver.step)
                m_driver.step(*m_cursors[size_t(kind)]);
            m_cursorIndex = kind;
        }
        if (m_hovered != m_previousHovered) {
            char name[SceneObject::kNameBytes] = {};
            copyText(name, sizeof name, object->name());
            const bool hadPrevious = m_previousHovered >= 0;
            // The new state is stored before the scripts run. Leave always comes before Enter,
            // using the name copied earlier.
            m_previousHovered = m_hovered;
            if (hadPrevious)
                callHover("Leave_", previousName);
            callHover("Enter_", name);
        }
    }
    // The cursor object uses a centred origin with y pointing up: a mouse at (500, 100) gives
    // (100, 200).
    m_cursorObject->SetPosition(m_mouseX - 400, 300 - m_mouseY);
}

void Display::resetHover() {
    m_cache.clear();
    m_hovered = -1;
    m_previousHovered = -1;
    // The composer is asked to find the hovered object again on the next frame.
    m_composer.requestHoverRecheck();
}

const char* Display::hoveredObjectName() const {
    if (m_hovered < 0 || m_hovered >= totalCount())
        return nullptr;
    return m_objects[size_t(m_hovered)]->name();
}

int32_t Display::dialogChoice() const {
    return m_dialog->hoveredLine();
}

// --- Level reset ---

void Display::resetLevel() {
    // Own objects past the fixed ones are deleted. The toolbars were among them, so their list is
    // cleared without touching them.
    for (int32_t i = kFixedObjects; i < m_ownCount; ++i) {
        delete m_objects[size_t(i)];
        m_objects[size_t(i)] = nullptr;
    }
    std::fill(m_objects.begin() + m_ownCount, m_objects.begin() + totalCount(), nullptr);
    m_ownCount = kFixedObjects;
    m_levelCount = 0;
    if (m_driver.destroy) {
        for (int32_t i = 0; i < m_cursorCount; ++i)
            m_driver.destroy(m_cursors[size_t(i)]);
        for (int32_t i = 0; i < m_toolbarAnimationCount; ++i)
            m_driver.destroy(m_toolbarAnimations[size_t(i)]);
    }
    m_cursors.fill(nullptr);
    m_cursorCount = 0;
    m_cursorIndex = 0;
    copyName(m_toolCursorName, "");
    m_toolbarAnimations.fill(nullptr);
    m_toolbarAnimationCount = 0;
    m_toolbars.fill(nullptr);
    m_toolbarCount = 0;
    m_currentToolbar = nullptr;
    resetHover();
}

// --- The frame ---

void Display::stepAnimations() {
    if (!m_driver.step)
        return;
    // Only the current cursor animation is stepped, and none while the tool cursor (-1) is shown.
    // Every toolbar animation is stepped.
    if (m_cursorIndex >= 0 && m_cursorIndex < m_cursorCount)
        m_driver.step(*m_cursors[size_t(m_cursorIndex)]);
    for (int32_t i = 0; i < m_toolbarAnimationCount; ++i)
        m_driver.step(*m_toolbarAnimations[size_t(i)]);
}

// `stepHover` works on the index from the previous composition. The subtitle text is set before
// composing, so it shows in the same frame.
void Display::render() {
    stepAnimations();
    m_gamma.step(FrameTicks);
    stepScroll();
    stepHover();
    if (g_subtitles)
        m_titres->setText(g_subtitles->shownText());
    if (m_currentToolbar)
        m_currentToolbar->layout();
    compose();
}

void Display::compose() {
    CompositionInput input;
    input.objects = m_objects.data();
    input.count = totalCount();
    input.scrollX = m_scrollX;
    input.scrollY = m_scrollY;
    input.background = m_background;
    input.backgroundName = m_backgroundName;
    input.mouseX = m_mouseX;
    input.mouseY = m_mouseY;
    // The tool cursor is shown exactly when the cursor index is -1.
    input.toolCursorShown = m_cursorIndex == -1;
    input.previousHovered = m_previousHovered;
    input.camera = &m_camera;
    input.now = FrameTicks;
    m_composer.setShrinkPath(shrinkPath());
    // Without an answer from the composer, the hovered index from before stays.
    if (std::optional<int32_t> hovered = m_composer.compose(input))
        m_hovered = *hovered;
}

// --- Saved games ---

bool Display::save(std::FILE* file) {
    if (!m_takenThumbnail)
        return false;
    bool ok = true;
    for (int32_t y = 0; y < kThumbnailHeight && ok; ++y) {
        const auto* row = static_cast<const uint8_t*>(m_takenThumbnail->pixels) + y * m_takenThumbnail->pitch;
        ok = std::fwrite(row, 1, size_t(kThumbnailWidth) * 4, file) == size_t(kThumbnailWidth) * 4;
    }
    for (int32_t i = 0; i < m_ownCount && ok; ++i) {
        SceneObject* object = m_objects[size_t(i)];
        if (object->Kind() == ObjectKind::Toolbar || object->Kind() == ObjectKind::Stable)
            ok = object->Save(file);
    }
    if (!ok)
        return false;
    char name[SceneObject::kNameBytes] = {};
    if (m_currentToolbar)
        copyText(name, sizeof name, m_currentToolbar->name());
    RecordIo io(file, RecordDirection::Write);
    io.text(name, sizeof name);
    return io.ok();
}

// These are the kinds in the order `save` writes them; `ReadSaved` checks the file against this
// list.
std::vector<ObjectKind> Display::savedObjectKinds() const {
    std::vector<ObjectKind> kinds;
    for (int32_t i = 0; i < m_ownCount; ++i) {
        const ObjectKind kind = m_objects[size_t(i)]->Kind();
        if (kind == ObjectKind::Toolbar || kind == ObjectKind::Stable)
            kinds.push_back(kind);
    }
    return kinds;
}

// The thumbnail is read and discarded. Each record must begin with a 32-bit kind code equal to the
// expected kind at that position. Only the new objects in `block` are filled, so a failure changes
// nothing on screen, though the file position has moved on.
bool Display::ReadSaved(std::FILE* file, std::span<const ObjectKind> kinds, DisplaySavedBlock& block,
                        std::string& error) {
    block.objects.clear();
    std::vector<uint8_t> thumbnail(kThumbnailBytes);
    if (std::fread(thumbnail.data(), 1, thumbnail.size(), file) != thumbnail.size()) {
        error = "the file ends inside the thumbnail";
        return false;
    }
    for (size_t i = 0; i < kinds.size(); ++i) {
        RecordIo io(file, RecordDirection::Read);
        int32_t code = -1;
        io.i32(code);
        if (!io.ok()) {
            error = "the display's section ends early";
            return false;
        }
        if (code != int32_t(kinds[i])) {
            error = "the display's object " + std::to_string(i + 1) + " has the kind code " +
                    std::to_string(code) + " where the game has one of kind " +
                    std::to_string(int32_t(kinds[i])) + " (the game was saved with other screen objects)";
            return false;
        }
        std::unique_ptr<SceneObject> object;
        if (kinds[i] == ObjectKind::Toolbar)
            object = std::make_unique<Toolbar>();
        else
            object = std::make_unique<StableObject>();
        if (!object->Load(file)) {
            error = "the display's object " + std::to_string(i + 1) + " has a damaged record";
            return false;
        }
        block.objects.push_back(std::move(object));
    }
    char name[SceneObject::kNameBytes] = {};
    RecordIo io(file, RecordDirection::Read);
    io.text(name, sizeof name);
    if (!io.ok()) {
        error = "the display's section ends early";
        return false;
    }
    block.currentToolbar = name;
    return true;
}

void Display::restoreSaved(DisplaySavedBlock& block) {
    std::array<Toolbar*, kMaxToolbars> restored{};
    int32_t restoredCount = 0;
    size_t next = 0;
    // The own objects are walked in the same order as `save`, and each one takes the fields of the
    // next loaded object.
    for (int32_t i = 0; i < m_ownCount && next < block.objects.size(); ++i) {
        SceneObject* object = m_objects[size_t(i)];
        const ObjectKind kind = object->Kind();
        if (kind != ObjectKind::Toolbar && kind != ObjectKind::Stable)
            continue;
        object->TakeSavedFields(*block.objects[next++]);
        if (kind == ObjectKind::Toolbar && restoredCount < kMaxToolbars)
            restored[size_t(restoredCount++)] = static_cast<Toolbar*>(object);
    }
    // The toolbar list is rebuilt from the restored toolbars alone, in list order. The current
    // toolbar is matched by exact, case-sensitive name, and an empty or unknown name leaves none.
    m_toolbars = restored;
    m_toolbarCount = restoredCount;
    m_currentToolbar = nullptr;
    for (int32_t i = 0; i < m_toolbarCount; ++i) {
        if (std::strcmp(m_toolbars[size_t(i)]->name(), block.currentToolbar.c_str()) == 0) {
            m_currentToolbar = m_toolbars[size_t(i)];
            break;
        }
    }
}

bool Display::load(std::FILE* file) {
    DisplaySavedBlock block;
    std::string error;
    const std::vector<ObjectKind> kinds = savedObjectKinds();
    // The error text is dropped; false only tells the caller that the display is unchanged.
    if (!ReadSaved(file, kinds, block, error))
        return false;
    restoreSaved(block);
    return true;
}

// --- Text panels ---

void Display::setSubtitleText(const char16_t* text) {
    m_titres->setText(text);
}

void Display::dialogLine(const char* key) {
    // A null key clears the dialog.
    if (!key) {
        m_dialog->clear();
        return;
    }
    if (const char16_t* text = g_subtitles ? g_subtitles->find(key) : nullptr) {
        m_dialog->append(text);
        return;
    }
    // A key without a text still takes its line, shown as the key itself: the talk numbers the
    // lines it offers, and a line left out would make every pick below it choose the wrong one.
    std::u16string shown;
    // Each byte is widened on its own, so the key shows as single-byte characters.
    for (const char* c = key; *c; ++c)
        shown += char16_t(static_cast<unsigned char>(*c));
    m_dialog->append(shown);
}

void Display::showDialog() {
    m_dialog->commit();
}

// --- Animations ---

bool Display::addCursorAnimation(Animation* animation) {
    if (!animation || m_cursorCount >= kMaxCursors)
        return false;
    m_cursors[size_t(m_cursorCount++)] = animation;
    return true;
}

bool Display::addToolbarAnimation(Animation* animation) {
    if (!animation || m_toolbarAnimationCount >= kMaxToolbarAnimations)
        return false;
    m_toolbarAnimations[size_t(m_toolbarAnimationCount++)] = animation;
    return true;
}

// This needs the driver's name callback. The first animation whose name matches exactly,
// case-sensitively, is returned.
Animation* Display::findToolbarAnimation(const char* name) const {
    if (!m_driver.name || !name)
        return nullptr;
    for (int32_t i = 0; i < m_toolbarAnimationCount; ++i) {
        Animation* animation = m_toolbarAnimations[size_t(i)];
        if (std::strcmp(m_driver.name(*animation), name) == 0)
            return animation;
    }
    return nullptr;
}

void Display::showAnimationPart(const char* partName, const char* resourceName, int32_t frame, int32_t part) {
    if (SceneObject* object = findObject(partName))
        object->SetSprite(resourceName, frame, part);
}

// --- Toolbars ---

bool Display::addToolbar(Toolbar* toolbar) {
    // The toolbar also joins the object list as an own object, and it becomes the current toolbar.
    if (!toolbar || m_toolbarCount >= kMaxToolbars || !addObject(toolbar))
        return false;
    m_toolbars[size_t(m_toolbarCount++)] = toolbar;
    m_currentToolbar = toolbar;
    return true;
}

bool Display::addTool(StableObject* tool) {
    // A tool needs at least one toolbar, and it becomes an item of every toolbar.
    if (!tool || m_toolbarCount == 0 || !addObject(tool))
        return false;
    for (int32_t i = 0; i < m_toolbarCount; ++i)
        m_toolbars[size_t(i)]->addItem(tool);
    return true;
}

void Display::SetToolbar(const char* name) {
    // An unknown name or one that is not a toolbar leaves no current toolbar.
    SceneObject* object = findObject(name);
    m_currentToolbar =
        object && object->Kind() == ObjectKind::Toolbar ? static_cast<Toolbar*>(object) : nullptr;
}

void Display::Addtol(const char* name) {
    if (m_currentToolbar && name)
        m_currentToolbar->setItemEnabled(name, true);
}

void Display::Remtol(const char* name) {
    if (m_currentToolbar && name)
        m_currentToolbar->setItemEnabled(name, false);
}

const char* Display::GetTool(int32_t x, int32_t y) const {
    const char* name = m_currentToolbar ? m_currentToolbar->itemAt(x, y) : nullptr;
    // When nothing is found, an empty string is returned rather than null.
    return name ? name : "";
}

void Display::IncTool(int32_t step) {
    if (m_currentToolbar)
        m_currentToolbar->scroll(step);
}

std::optional<bool> Display::GetToolBound(int32_t direction) {
    if (!m_currentToolbar)
        return std::nullopt;
    return m_currentToolbar->bound(direction);
}

// --- Script functions on objects ---

void Display::AddStable(const char* name, int32_t cursorKind, int32_t z, int32_t shown) {
    // `addObject` refuses only when the list is full; the new object is then deleted here.
    auto* stable = new StableObject(name, cursorKind, z, shown != 0);
    if (!addObject(stable))
        delete stable;
}

void Display::ChangeCursor(const char* name, int32_t kind) {
    if (SceneObject* object = findObject(name))
        object->setCursorKind(kind);
}

void Display::SetStable(const char* name, const char* sprite, int32_t frame, int32_t part) {
    if (SceneObject* object = findObject(name))
        object->SetSprite(sprite, frame, part);
}

void Display::DirectSetxy(const char* name, int32_t x, int32_t y) {
    SceneObject* object = findObject(name);
    if (!object)
        return;
    // A negative x takes the object off the scene instead of moving it.
    if (x < 0) {
        object->setPlaced(false);
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    if (!backgroundSize(width, height))
        width = height = 0;
    object->setPlaced(true);
    // This converts from background pixels (top-left origin, y down) to a centred origin with y
    // up. On a 1600x600 background, (900, 100) gives (100, 200). Without a background, x stays and
    // y is negated.
    object->SetPosition(x - width / 2, height / 2 - y);
}

void Display::ObjZ(const char* name, int32_t z) {
    if (SceneObject* object = findObject(name))
        object->setZ(z);
}

void Display::Show(const char* name) {
    if (SceneObject* object = findObject(name))
        object->Show();
}

void Display::Hide(const char* name) {
    if (SceneObject* object = findObject(name))
        object->Hide();
}

void Display::Clear(const char* name) {
    if (SceneObject* object = findObject(name))
        object->ClearSprite();
}

void Display::SetCursor(const char* name) {
    // Only one tool is ever the pointer: the one shown before is let go first, or both would show
    // their frames on "Cursor" in turn.
    Animation* shown = m_cursorIndex == -1 ? findToolbarAnimation(m_toolCursorName) : nullptr;
    if (name && name[0]) {
        copyName(m_toolCursorName, name);
        m_cursorIndex = -1;
        Animation* tool = findToolbarAnimation(m_toolCursorName);
        if (shown && shown != tool && m_driver.stopAsCursor)
            m_driver.stopAsCursor(*shown);
        if (tool && m_driver.startAsCursor)
            m_driver.startAsCursor(*tool);
        return;
    }
    // An empty name while an animation cursor is current changes nothing. Otherwise the tool stops
    // and cursor 0 returns.
    if (m_cursorIndex != -1)
        return;
    if (shown && m_driver.stopAsCursor)
        m_driver.stopAsCursor(*shown);
    copyName(m_toolCursorName, "");
    m_cursorIndex = 0;
}

void Display::SetCamera(int32_t x, int32_t y, int32_t width, int32_t time) {
    // `time` is in units of 10 ms, as `Camera::set` counts it.
    m_camera.set(x, y, width, time, FrameTicks);
}

void Display::AnimGamma(float target, int32_t time) {
    m_gamma.set(target, time, FrameTicks);
}

// --- Thumbnails ---

void Display::takeThumbnail() {
    if (!m_takenThumbnail)
        return;
    // The copy is converted to ARGB8888 so that the channel shifts below read alpha, red, green
    // and blue in a known order. The screen must be at least four times the thumbnail in each
    // direction.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(m_screen.surface(), SDL_PIXELFORMAT_ARGB8888, 0);
    if (!copy)
        return;
    if (SDL_LockSurface(copy) == 0 && SDL_LockSurface(m_takenThumbnail) == 0) {
        // Each thumbnail pixel is the mean of a 4 x 4 block, channel by channel.
        for (int32_t ty = 0; ty < kThumbnailHeight; ++ty) {
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m_takenThumbnail->pixels) +
                                                    ty * m_takenThumbnail->pitch);
            for (int32_t tx = 0; tx < kThumbnailWidth; ++tx) {
                uint32_t sums[4] = {0, 0, 0, 0};
                for (int32_t dy = 0; dy < 4; ++dy) {
                    const auto* in =
                        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(copy->pixels) +
                                                          (ty * 4 + dy) * copy->pitch) +
                        tx * 4;
                    for (int32_t dx = 0; dx < 4; ++dx) {
                        for (int c = 0; c < 4; ++c)
                            sums[c] = std::min<uint32_t>(sums[c] + ((in[dx] >> (8 * c)) & 0xFF), 65535);
                    }
                }
                uint32_t pixel = 0;
                for (int c = 0; c < 4; ++c)
                    pixel |= std::min<uint32_t>(sums[c] / 16, 255) << (8 * c);
                out[tx] = pixel;
            }
        }
        SDL_UnlockSurface(m_takenThumbnail);
        SDL_UnlockSurface(copy);
    }
    SDL_FreeSurface(copy);

    // The time stamp, centred, its bottom 5 pixels above the thumbnail's.
    if (!m_font)
        return;
    const LocalTime now = LocalTimeNow();
    char text[32];
    // The text is hour:minute, then day.month, each as two digits.
    std::snprintf(text, sizeof text, "%02d:%02d %02d.%02d", now.hour, now.minute, now.day, now.month);
    SDL_Surface* stamp = TTF_RenderUTF8_Blended(m_font, text, SDL_Color{0, 255, 0, 255});
    if (!stamp)
        return;
    SDL_SetSurfaceBlendMode(stamp, SDL_BLENDMODE_BLEND);
    // x centres the stamp, and y puts its bottom row 5 pixels above the thumbnail's.
    SDL_Rect to{(kThumbnailWidth - stamp->w) / 2, kThumbnailHeight - 5 - stamp->h, 0, 0};
    SDL_BlitSurface(stamp, nullptr, m_takenThumbnail, &to);
    SDL_FreeSurface(stamp);
}

int32_t Display::DoScreenshot(const char* file, int32_t x, int32_t y) {
    // An empty file name takes a thumbnail of the current screen and answers 0.
    if (!file || !file[0]) {
        takeThumbnail();
        return 0;
    }
    // Only the first kThumbnailBytes are read, which is where `save` puts the thumbnail.
    std::FILE* in = std::fopen(PlayerFileForReading(file).c_str(), "rb");
    if (!in)
        return 0;
    std::vector<uint8_t> pixels(kThumbnailBytes);
    const bool complete = std::fread(pixels.data(), 1, pixels.size(), in) == pixels.size();
    std::fclose(in);
    if (!complete || !m_shownThumbnail)
        return 0; // not a saved game: nothing to show
    if (SDL_LockSurface(m_shownThumbnail) == 0) {
        for (int32_t row = 0; row < kThumbnailHeight; ++row)
            std::memcpy(static_cast<uint8_t*>(m_shownThumbnail->pixels) + row * m_shownThumbnail->pitch,
                        pixels.data() + size_t(row) * kThumbnailWidth * 4, size_t(kThumbnailWidth) * 4);
        SDL_UnlockSurface(m_shownThumbnail);
    }
    if (m_background) {
        // Without blending, the thumbnail's pixels, alpha included, replace the background's;
        // blending is switched back on afterwards.
        SDL_SetSurfaceBlendMode(m_shownThumbnail, SDL_BLENDMODE_NONE);
        SDL_Rect to{x, y, 0, 0};
        SDL_BlitSurface(m_shownThumbnail, nullptr, m_background, &to);
        SDL_SetSurfaceBlendMode(m_shownThumbnail, SDL_BLENDMODE_BLEND);
        // The picture changed under the screen: show it.
        m_composer.requestFullRedraw();
    }
    // The answer is 1 whenever a whole thumbnail was read, even when there was no background to
    // draw it on.
    return 1;
}

} // namespace qm
