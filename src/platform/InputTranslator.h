#pragma once

#include <cstdint>

#include <SDL.h>

namespace qm {

// A window event in the form the game routes it: key presses carry the game's key number and the
// 16-bit character the press typed, mouse positions are in the 800 x 600 screen, and buttons use the
// classic numbers (1 left, 2 middle, 3 right, 4 and 5 the wheel turned up and down, 6 and 7 the
// side buttons).
struct InputEvent {
    enum class Type { KeyDown, KeyUp, MouseMotion, ButtonDown, ButtonUp, Quit, ToggleFullScreen, Other };
    Type type = Type::Other;
    int32_t sym = 0;
    uint16_t unicode = 0;
    int32_t x = 0;
    int32_t y = 0;
    int button = 0;
};

// Takes SDL2 events off the queue and turns them into InputEvents:
// - a key press is paired with the text-input event that follows it, which gives its character
//   (0 for keys that type nothing); the control keys, for which the desktop sends no text, type their
//   classic characters (Return 13, Backspace 8, ...); releases carry 0;
// - Alt+Enter (either Enter key) switches between full screen and a window: it becomes one
//   ToggleFullScreen event, and neither the press nor its release reaches the game;
// - key repeats are dropped, with the text they typed;
// - each notch of the wheel becomes one press of button 4 or 5 at the pointer's position;
// - minimising and restoring the window change the application-active state.
// The pointer position is kept from the events themselves, so injected events and real ones agree.
class InputTranslator {
public:
    // Translates the next queued event; false when the queue is empty.
    bool poll(InputEvent& event);

    int32_t mouseX() const { return m_mouseX; }
    int32_t mouseY() const { return m_mouseY; }

private:
    void translate(const SDL_Event& sdl, InputEvent& event);
    uint16_t takePairedCharacter();

    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    int m_pendingWheelPresses = 0; // further presses of m_pendingWheelButton still to hand out
    int m_pendingWheelButton = 0;
    // Enter keys pressed with Alt whose release is not the game's: bit 0 Return, bit 1 keypad Enter.
    unsigned m_swallowedReleases = 0;
};

// The application-active state: true unless the window is minimised. Starts true.
bool IsApplicationActive();
void SetApplicationActive(bool active);

// The first character of UTF-8 text as one 16-bit unit; 0 for empty text or characters beyond the
// 16-bit range.
uint16_t FirstCharacterOfUtf8(const char* text);

} // namespace qm
