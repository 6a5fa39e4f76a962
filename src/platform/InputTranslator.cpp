/*
 * Turns SDL events into the game's classic InputEvent form, at most one per poll. It drops key
 * repeats, pairs a key press with a text event right behind it, turns Alt+Enter into a full-screen
 * toggle and swallows the matching release. A wheel turn of several notches becomes that many
 * presses of button 4 or 5, and the extra presses are handed out on later polls before SDL is read
 * again. Window minimize and restore change a process-wide active flag and produce no event.
 */
#include "platform/InputTranslator.h"

#include "platform/KeyTranslation.h"

namespace qm {
namespace {
bool g_applicationActive = true;

// The bit of m_swallowedReleases for an Enter key; 0 for other keys.
unsigned enterKeyBit(int32_t sym) {
    // Return and keypad Enter get separate bits, so each swallowed release is tracked on its own.
    return sym == LegacyKey::Return ? 1u : sym == LegacyKey::KeypadEnter ? 2u : 0u;
}

int legacyButton(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_RIGHT:
        return 3;
    case SDL_BUTTON_X1:
        return 6;
    case SDL_BUTTON_X2:
        return 7;
    default:
        // Other SDL buttons move up by two, clear of the wheel's 4 and 5: SDL button 6 becomes 8.
        return int(button) + 2;
    }
}
} // namespace

bool IsApplicationActive() {
    return g_applicationActive;
}

void SetApplicationActive(bool active) {
    g_applicationActive = active;
}

uint16_t FirstCharacterOfUtf8(const char* text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    // An ASCII byte is its own character; an empty string gives 0.
    if (s[0] < 0x80)
        return s[0];
    if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80)
        return uint16_t(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
    if ((s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80)
        return uint16_t(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
    // Four-byte sequences, which do not fit in 16 bits, and malformed bytes give 0; a NUL inside a
    // short sequence fails the continuation test.
    return 0;
}

uint16_t InputTranslator::takePairedCharacter() {
    SDL_Event next;
    // Peeks at whatever event comes next; text is taken only when it sits directly behind the key
    // press.
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        next.type == SDL_TEXTINPUT) {
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        return FirstCharacterOfUtf8(next.text.text);
    }
    return 0;
}

bool InputTranslator::poll(InputEvent& event) {
    event = InputEvent{};
    // Pending wheel notches are handed out before SDL is read, at the last known pointer position.
    if (m_pendingWheelPresses > 0) {
        --m_pendingWheelPresses;
        event.type = InputEvent::Type::ButtonDown;
        event.button = m_pendingWheelButton;
        event.x = m_mouseX;
        event.y = m_mouseY;
        return true;
    }
    SDL_Event sdl;
    if (!SDL_PollEvent(&sdl))
        return false;
    // Some events translate to nothing (repeats, window events, unknown types) and leave the reset
    // event; poll still returns true for them.
    translate(sdl, event);
    return true;
}

void InputTranslator::translate(const SDL_Event& sdl, InputEvent& event) {
    switch (sdl.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Only a press types: a release carries 0, and text that follows it is not its own.
        uint16_t unicode = sdl.type == SDL_KEYDOWN ? takePairedCharacter() : 0;
        // The paired text was taken above before this check, so a repeated press loses its text
        // too instead of leaving it for the next event.
        if (sdl.key.repeat)
            return; // the classic event model had no key repeat
        const int32_t sym = LegacyKeyFromSdl(sdl.key.keysym.scancode, sdl.key.keysym.sym);
        if (const unsigned bit = enterKeyBit(sym)) {
            // Alt+Enter toggles full screen and is not passed to the game; its release is marked
            // to be dropped.
            if (sdl.type == SDL_KEYDOWN && (sdl.key.keysym.mod & KMOD_ALT)) {
                m_swallowedReleases |= bit;
                event.type = InputEvent::Type::ToggleFullScreen;
                return;
            }
            if (sdl.type == SDL_KEYUP && (m_swallowedReleases & bit)) {
                m_swallowedReleases &= ~bit;
                return; // the release of the switch, whether Alt is still held or not
            }
        }
        event.type = sdl.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        event.sym = sym;
        if (sdl.type == SDL_KEYDOWN)
            event.unicode = unicode != 0 ? unicode : ControlKeyCharacter(sym);
        return;
    }
    case SDL_MOUSEMOTION:
        m_mouseX = sdl.motion.x;
        m_mouseY = sdl.motion.y;
        event.type = InputEvent::Type::MouseMotion;
        event.x = m_mouseX;
        event.y = m_mouseY;
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        m_mouseX = sdl.button.x;
        m_mouseY = sdl.button.y;
        event.type =
            sdl.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::ButtonDown : InputEvent::Type::ButtonUp;
        event.button = legacyButton(sdl.button.button);
        event.x = m_mouseX;
        event.y = m_mouseY;
        return;
    case SDL_MOUSEWHEEL: {
        // Flipped wheels report the opposite sign. Example: y = -3 in normal direction gives
        // button 5 now and two more presses pending.
        int notches = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdl.wheel.y : sdl.wheel.y;
        if (notches == 0)
            return;
        event.type = InputEvent::Type::ButtonDown;
        event.button = notches > 0 ? 4 : 5;
        event.x = m_mouseX;
        event.y = m_mouseY;
        m_pendingWheelButton = event.button;
        m_pendingWheelPresses = (notches > 0 ? notches : -notches) - 1;
        return;
    }
    case SDL_WINDOWEVENT:
        // Maximizing also marks the application active; other window events leave the flag as it
        // is.
        if (sdl.window.event == SDL_WINDOWEVENT_MINIMIZED)
            SetApplicationActive(false);
        else if (sdl.window.event == SDL_WINDOWEVENT_RESTORED ||
                 sdl.window.event == SDL_WINDOWEVENT_MAXIMIZED)
            SetApplicationActive(true);
        return;
    case SDL_QUIT:
        event.type = InputEvent::Type::Quit;
        return;
    default:
        return;
    }
}

} // namespace qm
