#pragma once

#include <cstdint>

#include <SDL.h>

namespace qm {

// Key numbers as the game and its scripts know them (the classic SDL key symbols): printable keys
// are their lower-case ASCII code, the keypad 256..272, arrows 273..276, F1..F15 282..296, and so on.
namespace LegacyKey {
inline constexpr int32_t Backspace = 8;
inline constexpr int32_t Tab = 9;
inline constexpr int32_t Return = 13;
inline constexpr int32_t Escape = 27;
inline constexpr int32_t Space = 32;
inline constexpr int32_t Delete = 127;
inline constexpr int32_t KeypadEnter = 271;
inline constexpr int32_t Up = 273;
inline constexpr int32_t Down = 274;
inline constexpr int32_t Right = 275;
inline constexpr int32_t Left = 276;
inline constexpr int32_t F1 = 282;
inline constexpr int32_t F5 = 286;
inline constexpr int32_t F8 = 289;
inline constexpr int32_t F12 = 293;
} // namespace LegacyKey

// The game's key number of an SDL2 key event, 0 for keys it has no number for. Letters and digits
// are taken from the scancode (the key's place on the keyboard), so that the keyboard layout does
// not change them; every other key from the key code.
int32_t LegacyKeyFromSdl(SDL_Scancode scancode, SDL_Keycode keycode);

// The character that a control key types: Return and keypad Enter 13, Backspace 8, Tab 9, Escape 27,
// Delete 127; 0 for every other key. The desktop sends no text for these keys, yet the game's scripts
// read them as typed characters (a save name ends with Return and shrinks with Backspace).
uint16_t ControlKeyCharacter(int32_t sym);

// The SDL2 scancode and key code that LegacyKeyFromSdl turns back into `sym`; false when the game
// has no such key number.
bool SdlKeyFromLegacy(int32_t sym, SDL_Scancode& scancode, SDL_Keycode& keycode);

} // namespace qm
