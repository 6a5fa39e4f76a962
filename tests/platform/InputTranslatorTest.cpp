/*
 * Drives the input translator with events pushed straight onto the SDL queue, or queued from a
 * parsed input script, and checks the game events it hands out. drain polls until nothing is left
 * and drops Other events, so each expected list holds only key, button, motion, screen-switch and
 * quit events, in queue order. Key numbers come from LegacyKeyFromSdl, and the harness inverts
 * them with SdlKeyFromLegacy. The effect of minimising and restoring is read back through
 * IsApplicationActive.
 */
#include "platform/InputTranslator.h"

#include "platform/InputScript.h"
#include "platform/KeyTranslation.h"
#include "support/SdlTestEnvironment.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

// A nonzero repeat marks an auto-repeat, which the translator drops together with its text.
void pushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
}

// A text event carries the character a press typed; the translator attaches it only to the key
// press just before it.
void pushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, utf8);
    SDL_PushEvent(&e);
}

std::vector<InputEvent> drain(InputTranslator& translator) {
    std::vector<InputEvent> events;
    // poll fills e and returns false once nothing is left; events the translator turns into Other
    // are skipped.
    for (InputEvent e; translator.poll(e);) {
        if (e.type != InputEvent::Type::Other)
            events.push_back(e);
    }
    return events;
}

TEST(KeyTranslation, KeysGetTheirClassicNumbers) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        int32_t sym;
    };
    // Letters and digits are numbered by the key's place (its scancode), not by what the layout
    // types. A key with no known place keeps a Latin-1 keycode, and anything else unknown gives 0.
    const Case cases[] = {
        {SDL_SCANCODE_A, 0x444, 'a'}, // a letter on a Cyrillic layout: its place counts
        {SDL_SCANCODE_Q, 'a', 'q'},   // AZERTY: the key at Q's place is 'q'
        {SDL_SCANCODE_0, 0xE0, '0'},  // a digit whose layout types a letter
        {SDL_SCANCODE_F12, SDLK_F12, 293},
        {SDL_SCANCODE_F5, SDLK_F5, 286},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
        {SDL_SCANCODE_UP, SDLK_UP, 273},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 256},
        {SDL_SCANCODE_MINUS, '-', '-'},
        {SDL_SCANCODE_UNKNOWN, 0xE9, 0xE9},  // a Latin-1 key keeps its code
        {SDL_SCANCODE_UNKNOWN, 0x10FFFF, 0}, // nothing the game knows
    };
    for (const Case& c : cases)
        EXPECT_EQ(LegacyKeyFromSdl(c.scancode, c.keycode), c.sym) << "keycode " << c.keycode;

    // Every number the harness can inject comes back unchanged.
    for (int32_t sym :
         {8, 13, 27, 32, 45, 97, 122, 48, 57, 127, 200, 256, 272, 273, 282, 293, 296, 300, 313, 319}) {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        // SdlKeyFromLegacy fills both outputs, and feeding them back must give the same number.
        ASSERT_TRUE(SdlKeyFromLegacy(sym, scancode, keycode)) << sym;
        EXPECT_EQ(LegacyKeyFromSdl(scancode, keycode), sym);
    }
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    // Only key numbers are accepted: 'A' and 999 have no key, which is also why the script line
    // 'key 65' fails below.
    EXPECT_FALSE(SdlKeyFromLegacy('A', scancode, keycode)) << "upper-case letters are no key numbers";
    EXPECT_FALSE(SdlKeyFromLegacy(999, scancode, keycode));
}

TEST(InputTranslator, PairsTheTypedCharacterAndDropsRepeats) {
    test::UseSdlVideo();
    pushText("x"); // text that follows no key press is no key event
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_A, 0x444);
    pushText("\xD1\x84"); // U+0444, typed by that press
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_A, 0x444, 1);
    pushText("\xD1\x84"); // the repeat's text goes with it
    pushKey(SDL_KEYUP, SDL_SCANCODE_A, 0x444);
    pushText("b"); // text after a release is not the release's
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_F12, SDLK_F12);

    // Eight pushed events give three, because the stray text, the repeat with its text, and the
    // text after the release are all dropped. The F12 press still gets unicode 0, so the text 'b'
    // before it is not paired backwards.
    InputTranslator translator;
    std::vector<InputEvent> events = drain(translator);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEvent::Type::KeyDown);
    EXPECT_EQ(events[0].sym, 'a');
    // The press takes its unicode from the text event after it, but its sym 'a' from the key's
    // place.
    EXPECT_EQ(events[0].unicode, 0x444);
    EXPECT_EQ(events[1].type, InputEvent::Type::KeyUp);
    EXPECT_EQ(events[1].unicode, 0);
    EXPECT_EQ(events[2].sym, 293);
    EXPECT_EQ(events[2].unicode, 0);
}

// The desktop sends no text for the control keys; the scripts still see the characters they type,
// whether the press comes from the keyboard or from the harness.
TEST(InputTranslator, ControlKeysTypeTheirCharacters) {
    const struct {
        const char* key;
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        int32_t sym;
        uint16_t character;
    } cases[] = {
        {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN, 13, 13},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 271, 13},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8, 8},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 9, 9},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27, 27},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 127, 127},
        {"F1 types nothing", SDL_SCANCODE_F1, SDLK_F1, 282, 0},
        {"Up types nothing", SDL_SCANCODE_UP, SDLK_UP, 273, 0},
    };
    // Each case pushes a real press and release, then queues the same key from a one-line script.
    // Events 0 and 1 therefore come from the keyboard and events 2 and 3 from the harness, and
    // both routes must type the same character.
    for (const auto& c : cases) {
        test::UseSdlVideo();
        pushKey(SDL_KEYDOWN, c.scancode, c.keycode);
        pushKey(SDL_KEYUP, c.scancode, c.keycode);
        InputScript script;
        std::string error;
        // '1 key N' makes a press and a release at frame 1, and queueFrame(1) puts them behind the
        // keyboard's pair.
        ASSERT_TRUE(script.parse("1 key " + std::to_string(c.sym) + "\n", "input.txt", error)) << error;
        script.queueFrame(1);

        InputTranslator translator;
        std::vector<InputEvent> events = drain(translator);
        ASSERT_EQ(events.size(), 4u) << c.key;
        for (size_t i : {0u, 2u}) {
            const char* source = i == 0 ? " (keyboard)" : " (harness)";
            EXPECT_EQ(events[i].type, InputEvent::Type::KeyDown) << c.key << source;
            EXPECT_EQ(events[i].sym, c.sym) << c.key << source;
            EXPECT_EQ(events[i].unicode, c.character) << c.key << source;
            EXPECT_EQ(events[i + 1].unicode, 0) << c.key << source << ": a release types nothing";
        }
    }
}

TEST(InputTranslator, AltEnterSwitchesTheScreenAndReachesNobody) {
    test::UseSdlVideo();
    // Works like pushKey but with a modifier state, which decides whether Enter is the screen
    // switch.
    auto push = [](Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = keycode;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    };
    push(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    push(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    push(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
    push(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE); // Alt let go first: still the switch's
    push(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT);
    push(SDL_KEYUP, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT);
    push(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE); // a plain Return is the game's
    push(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE);

    // Eight events give six. Alt's own press and release pass through as 308. An Enter pressed
    // while either Alt is held becomes one ToggleFullScreen, and its release is swallowed even
    // when Alt was let go first. Only the plain Return reaches the game, typing 13.
    InputTranslator translator;
    std::vector<InputEvent> events = drain(translator);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].sym, 308) << "Alt itself is a key of the game";
    EXPECT_EQ(events[1].type, InputEvent::Type::ToggleFullScreen);
    EXPECT_EQ(events[2].type, InputEvent::Type::KeyUp);
    EXPECT_EQ(events[2].sym, 308);
    EXPECT_EQ(events[3].type, InputEvent::Type::ToggleFullScreen) << "keypad Enter with the other Alt";
    EXPECT_EQ(events[4].type, InputEvent::Type::KeyDown);
    EXPECT_EQ(events[4].unicode, 13);
    EXPECT_EQ(events[5].type, InputEvent::Type::KeyUp);
    EXPECT_EQ(events[5].sym, 13);
}

TEST(InputTranslator, WheelNotchesBecomePressesAndMinimisingDeactivates) {
    test::UseSdlVideo();
    // The wheel presses below take the position of this last motion, 120,340.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 120;
    motion.motion.y = 340;
    SDL_PushEvent(&motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    SDL_PushEvent(&wheel);
    SDL_Event side{};
    side.type = SDL_MOUSEBUTTONDOWN;
    side.button.button = SDL_BUTTON_X1;
    side.button.x = 5;
    side.button.y = 6;
    SDL_PushEvent(&side);

    InputTranslator translator;
    std::vector<InputEvent> events = drain(translator);
    // The motion, two presses for the two notches of y = -2, and the X1 press make four events.
    // The side button arrives as button 6 at its own 5,6, which also moves mouseX without a
    // separate motion event.
    ASSERT_EQ(events.size(), 4u);
    for (int i : {1, 2}) {
        EXPECT_EQ(events[size_t(i)].type, InputEvent::Type::ButtonDown);
        EXPECT_EQ(events[size_t(i)].button, 5) << "wheel turned down, one press per notch";
        EXPECT_EQ(events[size_t(i)].x, 120);
        EXPECT_EQ(events[size_t(i)].y, 340);
    }
    EXPECT_EQ(events[3].button, 6);
    EXPECT_EQ(translator.mouseX(), 5);

    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&window);
    // The window events' effect is read through IsApplicationActive, not from the drained events.
    drain(translator);
    EXPECT_FALSE(IsApplicationActive());
    window.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&window);
    drain(translator);
    EXPECT_TRUE(IsApplicationActive());
}

TEST(InputScript, ScriptedEventsArriveAsTheWindowSystemWouldDeliverThem) {
    test::UseSdlVideo();
    InputScript script;
    std::string error;
    // Each line is FRAME EVENT ARGS, and '#' starts a comment either on its own line or after the
    // arguments.
    ASSERT_TRUE(script.parse("# a comment line\n"
                             "1 click 400 300\n"
                             "1 key 97\n"
                             "1 keydown 97 1092   # a typed Cyrillic letter\n"
                             "1 keyup 97 1092     # a release types nothing\n"
                             "2 down 10 20 4\n"
                             "2 minimize\n"
                             "3 restore\n"
                             "3 quit\n",
                             "input.txt", error))
        << error;

    InputTranslator translator;
    // queueFrame(n) puts frame n's events on the queue the translator polls.
    script.queueFrame(1);
    std::vector<InputEvent> frame1 = drain(translator);
    // click gives a motion, a press and a release (3), and key gives a press typing 'a' and a
    // release (2). keydown and keyup give one each, making 7; the keyup's CHAR 1092 is dropped
    // because a release types nothing.
    ASSERT_EQ(frame1.size(), 7u);
    EXPECT_EQ(frame1[0].type, InputEvent::Type::MouseMotion);
    EXPECT_EQ(frame1[1].type, InputEvent::Type::ButtonDown);
    EXPECT_EQ(frame1[1].x, 400);
    EXPECT_EQ(frame1[1].button, 1);
    EXPECT_EQ(frame1[2].type, InputEvent::Type::ButtonUp);
    EXPECT_EQ(frame1[3].unicode, 'a') << "a press without CHAR types its printable symbol";
    EXPECT_EQ(frame1[4].type, InputEvent::Type::KeyUp);
    EXPECT_EQ(frame1[4].unicode, 0);
    EXPECT_EQ(frame1[5].unicode, 1092);
    EXPECT_EQ(frame1[6].type, InputEvent::Type::KeyUp);
    EXPECT_EQ(frame1[6].unicode, 0);

    script.queueFrame(2);
    std::vector<InputEvent> frame2 = drain(translator);
    // 'down 10 20 4' gives a motion to 10,20 and then button 4. minimize adds nothing to the list,
    // but it leaves the application inactive until the restore in frame 3.
    ASSERT_EQ(frame2.size(), 2u) << "the pointer moves to the wheel's position first";
    EXPECT_EQ(frame2[0].type, InputEvent::Type::MouseMotion);
    EXPECT_EQ(frame2[1].button, 4) << "button 4 is the wheel turned up";
    EXPECT_EQ(frame2[1].x, 10);
    EXPECT_EQ(frame2[1].y, 20);
    EXPECT_FALSE(IsApplicationActive());
    script.queueFrame(3);
    std::vector<InputEvent> frame3 = drain(translator);
    EXPECT_TRUE(IsApplicationActive());
    ASSERT_EQ(frame3.size(), 1u);
    EXPECT_EQ(frame3[0].type, InputEvent::Type::Quit);
}

TEST(InputScript, MalformedLinesNameTheFileAndLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 move 10\n", "input.txt:1: move takes X Y"},
        {"2 move 1 1\n1 move 1 1\n", "input.txt:2: frame numbers must not decrease"},
        {"0 quit\n", "input.txt:1: the frame number must be 1 or more"},
        {"1 jump\n", "input.txt:1: unknown event 'jump'"},
        {"1 key 65\n", "input.txt:1: unknown key number 65"},
        {"1 down 1 2\n", "input.txt:1: down needs a BUTTON"},
        {"1 key 97 x\n", "input.txt:1: 'x' is not a number"},
        {"\n\n1 quit 3\n", "input.txt:3: quit takes no arguments"},
        {"1 keydown 97 55296\n", "input.txt:1: CHAR must be a 16-bit character code"},
    };
    // Each text must fail with exactly this message, as file:line: message. Line numbers count
    // blank lines, as the third line of "\n\n1 quit 3" shows. Frames must start at 1 and never
    // decrease.
    for (const auto& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.parse(c.text, "input.txt", error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
}

} // namespace
} // namespace qm
