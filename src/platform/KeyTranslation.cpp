/*
 * Converts between SDL2 key events and the game's key numbers, and gives the character a control
 * key types. LegacyKeyFromSdl and SdlKeyFromLegacy are inverses over the same rules: letters and
 * digits by scancode, then the two tables below, then the printable ASCII and Latin-1 ranges. Both
 * tables are searched linearly and the first match wins, so the order of their entries matters
 * where a number or key code appears twice.
 */
#include "platform/KeyTranslation.h"

#include <array>
#include <utility>

namespace qm {
namespace {

// Keys other than letters, digits and the printable ASCII range, paired with their game key number.
constexpr std::array<std::pair<SDL_Keycode, int32_t>, 61> kSpecialKeys{{
    {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},         {SDLK_CLEAR, 12},       {SDLK_RETURN, 13},
    {SDLK_PAUSE, 19},         {SDLK_ESCAPE, 27},     {SDLK_DELETE, 127},     {SDLK_KP_0, 256},
    {SDLK_KP_1, 257},         {SDLK_KP_2, 258},      {SDLK_KP_3, 259},       {SDLK_KP_4, 260},
    {SDLK_KP_5, 261},         {SDLK_KP_6, 262},      {SDLK_KP_7, 263},       {SDLK_KP_8, 264},
    {SDLK_KP_9, 265},         {SDLK_KP_PERIOD, 266}, {SDLK_KP_DIVIDE, 267},  {SDLK_KP_MULTIPLY, 268},
    {SDLK_KP_MINUS, 269},     {SDLK_KP_PLUS, 270},   {SDLK_KP_ENTER, 271},   {SDLK_KP_EQUALS, 272},
    {SDLK_UP, 273},           {SDLK_DOWN, 274},      {SDLK_RIGHT, 275},      {SDLK_LEFT, 276},
    {SDLK_INSERT, 277},       {SDLK_HOME, 278},      {SDLK_END, 279},        {SDLK_PAGEUP, 280},
    {SDLK_PAGEDOWN, 281},     {SDLK_F1, 282},        {SDLK_F2, 283},         {SDLK_F3, 284},
    {SDLK_F4, 285},           {SDLK_F5, 286},        {SDLK_F6, 287},         {SDLK_F7, 288},
    {SDLK_F8, 289},           {SDLK_F9, 290},        {SDLK_F10, 291},        {SDLK_F11, 292},
    {SDLK_F12, 293},          {SDLK_F13, 294},       {SDLK_F14, 295},        {SDLK_F15, 296},
    {SDLK_NUMLOCKCLEAR, 300}, {SDLK_CAPSLOCK, 301},  {SDLK_SCROLLLOCK, 302}, {SDLK_RSHIFT, 303},
    {SDLK_LSHIFT, 304},       {SDLK_RCTRL, 305},     {SDLK_LCTRL, 306},      {SDLK_RALT, 307},
    {SDLK_LALT, 308},         {SDLK_LGUI, 311},      {SDLK_RGUI, 312},       {SDLK_MODE, 313},
    {SDLK_HELP, 315},
}};

// Keys the desktop tends to use itself. SDLK_APPLICATION and SDLK_MENU both give 319, so turning
// 319 back yields SDLK_APPLICATION, the earlier entry.
constexpr std::array<std::pair<SDL_Keycode, int32_t>, 6> kSystemKeys{{
    {SDLK_PRINTSCREEN, 316},
    {SDLK_SYSREQ, 317},
    {SDLK_APPLICATION, 319},
    {SDLK_MENU, 319},
    {SDLK_POWER, 320},
    {SDLK_UNDO, 322},
}};

// Linear search; on a miss `sym` is left untouched and false is returned.
template <size_t N>
bool findByKeycode(const std::array<std::pair<SDL_Keycode, int32_t>, N>& table, SDL_Keycode key,
                   int32_t& sym) {
    for (const auto& [keycode, legacy] : table) {
        if (keycode == key) {
            sym = legacy;
            return true;
        }
    }
    return false;
}

// The reverse search, by game key number; the first matching entry wins.
template <size_t N>
bool findBySym(const std::array<std::pair<SDL_Keycode, int32_t>, N>& table, int32_t sym, SDL_Keycode& key) {
    for (const auto& [keycode, legacy] : table) {
        if (legacy == sym) {
            key = keycode;
            return true;
        }
    }
    return false;
}

} // namespace

// Letters and digits come from the scancode, so on a layout where that key types another letter
// the number still follows the key's place; scancode A gives 'a' (97).
int32_t LegacyKeyFromSdl(SDL_Scancode scancode, SDL_Keycode keycode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'a' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    int32_t sym = 0;
    if (findByKeycode(kSpecialKeys, keycode, sym) || findByKeycode(kSystemKeys, keycode, sym))
        return sym;
    // A key code outside both tables but in the printable range is folded to lower case, e.g. 'A'
    // (65) gives 'a' (97); Space, 32, passes through as itself.
    if (keycode >= 32 && keycode < 127)
        return keycode >= 'A' && keycode <= 'Z' ? keycode - 'A' + 'a' : keycode;
    if (keycode >= 160 && keycode <= 255)
        return keycode; // the "world" keys: Latin-1 characters keep their code
    return 0;
}

uint16_t ControlKeyCharacter(int32_t sym) {
    switch (sym) {
    case LegacyKey::Backspace:
    case LegacyKey::Tab:
    case LegacyKey::Return:
    case LegacyKey::Escape:
    case LegacyKey::Delete:
        return uint16_t(sym);
    // Both Enter keys type the same character: keypad Enter (271) gives 13, as Return does.
    case LegacyKey::KeypadEnter:
        return uint16_t(LegacyKey::Return);
    default:
        return 0;
    }
}

// Only letters, digits and keys whose key code is derived from a scancode get a real scancode;
// every other key is left with SDL_SCANCODE_UNKNOWN.
bool SdlKeyFromLegacy(int32_t sym, SDL_Scancode& scancode, SDL_Keycode& keycode) {
    scancode = SDL_SCANCODE_UNKNOWN;
    if (sym >= 'a' && sym <= 'z') {
        scancode = SDL_Scancode(SDL_SCANCODE_A + (sym - 'a'));
        keycode = sym;
        return true;
    }
    if (sym >= '1' && sym <= '9') {
        scancode = SDL_Scancode(SDL_SCANCODE_1 + (sym - '1'));
        keycode = sym;
        return true;
    }
    if (sym == '0') {
        scancode = SDL_SCANCODE_0;
        keycode = sym;
        return true;
    }
    if (findBySym(kSpecialKeys, sym, keycode) || findBySym(kSystemKeys, sym, keycode)) {
        // Keys that type no character have key codes built as scancode | SDLK_SCANCODE_MASK, so
        // clearing the mask recovers the scancode; e.g. F1 gets its scancode this way, while
        // Return keeps SDL_SCANCODE_UNKNOWN.
        if (keycode & SDLK_SCANCODE_MASK)
            scancode = SDL_Scancode(keycode & ~SDLK_SCANCODE_MASK);
        return true;
    }
    // Upper-case letters are refused, since LegacyKeyFromSdl never produces them.
    if ((sym >= 32 && sym < 127 && !(sym >= 'A' && sym <= 'Z')) || (sym >= 160 && sym <= 255)) {
        keycode = sym;
        return true;
    }
    return false;
}

} // namespace qm
