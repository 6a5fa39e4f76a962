/*
 * Reads a text file of scripted input, checks every line, and turns the file into a list of events
 * in frame order. queueFrame later replays each frame's events as SDL events pushed onto SDL's
 * queue. Parsing expands shorthand: a click becomes Move, Down and Up, and a key becomes KeyDown
 * and KeyUp. Replay keeps its own pointer position and button mask across calls, so the deltas and
 * button state of pushed motions follow from earlier events. m_next only moves forward, so
 * queueFrame must be called with frame numbers that never decrease.
 */
#include "platform/InputScript.h"

#include "platform/KeyTranslation.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include <SDL.h>

namespace qm {
namespace {

// Splits on any whitespace, so tabs, repeated spaces and a '\r' left at the end of a line are all
// ignored.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool parseInt(const std::string& text, int64_t& value) {
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be a number: "12x" fails, and so does a word that starts with '+'.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The character a key press carries when the file gives none: printable ASCII types itself, and the
// control keys type what they type on the keyboard (Return 13, Backspace 8, ...).
uint16_t defaultCharacter(int32_t sym) {
    // Example: key 97 types character 97; keys outside 32..126 get ControlKeyCharacter's answer.
    return sym >= 32 && sym <= 126 ? uint16_t(sym) : ControlKeyCharacter(sym);
}

// Writes one to three UTF-8 bytes and a NUL, so it needs four bytes; SDL's text field is larger.
// Example: 0xE9 gives C3 A9.
void encodeUtf8(uint16_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        out[1] = 0;
    } else if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        out[2] = 0;
    } else {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        out[3] = 0;
    }
}

void pushText(uint16_t unicode) {
    // A character of 0 means the press types nothing, so no text event is pushed.
    if (unicode == 0)
        return;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.timestamp = SDL_GetTicks();
    encodeUtf8(unicode, text.text.text);
    SDL_PushEvent(&text);
}

} // namespace

bool InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the input file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

bool InputScript::parse(const std::string& text, const std::string& name, std::string& error) {
    // Parsing again drops the events of an earlier parse and restarts the replay.
    m_events.clear();
    m_next = 0;
    std::istringstream in(text);
    uint32_t lastFrame = 0;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        auto fail = [&](const std::string& reason) {
            error = name + ":" + std::to_string(lineNumber) + ": " + reason;
            return false;
        };
        // The comment is cut off before the line is split, so "# x" and blank lines are skipped.
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::vector<std::string> words = splitWords(line);
        if (words.empty())
            continue;
        // A line with a frame but no event name is an error; one with no words at all is skipped
        // above.
        if (words.size() < 2)
            return fail("expected FRAME EVENT [ARGS]");

        // Every argument is checked before the frame, so a bad argument is reported even on a line
        // whose frame is also bad.
        std::vector<int64_t> numbers;
        for (size_t i = 2; i < words.size(); ++i) {
            int64_t value;
            if (!parseInt(words[i], value))
                return fail("'" + words[i] + "' is not a number");
            numbers.push_back(value);
        }
        int64_t frame;
        if (!parseInt(words[0], frame) || frame < 1 || frame > int64_t(UINT32_MAX))
            return fail("the frame number must be 1 or more");
        // Equal frame numbers are allowed, so several lines can add events to one frame.
        if (uint32_t(frame) < lastFrame)
            return fail("frame numbers must not decrease");
        lastFrame = uint32_t(frame);

        const std::string& kind = words[1];
        auto wantCount = [&](size_t low, size_t high) {
            return numbers.size() >= low && numbers.size() <= high;
        };
        auto inScreen = [&](int64_t x, int64_t y) {
            // Positions must fit in 16 bits: 40000 is rejected.
            return x >= INT16_MIN && x <= INT16_MAX && y >= INT16_MIN && y <= INT16_MAX;
        };
        Event event;
        event.frame = uint32_t(frame);
        if (kind == "move" || kind == "down" || kind == "up" || kind == "click") {
            bool isMove = kind == "move";
            // move takes exactly X Y; down, up and click take X Y and an optional button.
            if (!wantCount(2, isMove ? 2 : 3))
                return fail(kind + " takes X Y" + (isMove ? "" : " [BUTTON]"));
            if (!inScreen(numbers[0], numbers[1]))
                return fail("the position is out of range");
            event.x = int32_t(numbers[0]);
            event.y = int32_t(numbers[1]);
            // A click without a button keeps the Event default of 1; down and up must name one.
            if (numbers.size() == 3) {
                if (numbers[2] < 1 || numbers[2] > 7)
                    return fail("buttons are numbered 1 to 7");
                event.button = int(numbers[2]);
            } else if (kind != "move" && kind != "click") {
                return fail(kind + " needs a BUTTON");
            }
            if (kind == "click") {
                // A click puts its move, press and release on the same frame, in that order.
                Event move = event;
                move.kind = Event::Kind::Move;
                m_events.push_back(move);
                event.kind = Event::Kind::Down;
                m_events.push_back(event);
                event.kind = Event::Kind::Up;
            } else {
                event.kind = isMove           ? Event::Kind::Move
                             : kind == "down" ? Event::Kind::Down
                                              : Event::Kind::Up;
            }
            m_events.push_back(event);
        } else if (kind == "keydown" || kind == "keyup" || kind == "key") {
            if (!wantCount(1, 2))
                return fail(kind + " takes SYM [CHAR]");
            SDL_Scancode scancode;
            SDL_Keycode keycode;
            // The key number must be one SdlKeyFromLegacy knows; words[2] is the SYM word as it
            // was written.
            if (numbers[0] < 0 || numbers[0] > INT32_MAX ||
                !SdlKeyFromLegacy(int32_t(numbers[0]), scancode, keycode))
                return fail("unknown key number " + words[2]);
            event.sym = int32_t(numbers[0]);
            // Surrogate codes (0xD800..0xDFFF) are rejected because they are not characters on
            // their own.
            if (numbers.size() == 2 &&
                (numbers[1] < 0 || numbers[1] > 0xFFFF || (numbers[1] >= 0xD800 && numbers[1] <= 0xDFFF)))
                return fail("CHAR must be a 16-bit character code");
            bool hasChar = numbers.size() == 2;
            uint16_t given = hasChar ? uint16_t(numbers[1]) : 0;
            // "key" adds both a press and a release; "keydown" and "keyup" add one each.
            if (kind != "keyup") {
                event.kind = Event::Kind::KeyDown;
                event.unicode = hasChar ? given : defaultCharacter(event.sym);
                m_events.push_back(event);
            }
            if (kind != "keydown") {
                event.kind = Event::Kind::KeyUp;
                event.unicode = 0; // a release carries 0, whatever CHAR says
                m_events.push_back(event);
            }
        } else if (kind == "minimize" || kind == "restore" || kind == "quit") {
            if (!numbers.empty())
                return fail(kind + " takes no arguments");
            event.kind = kind == "minimize"  ? Event::Kind::Minimize
                         : kind == "restore" ? Event::Kind::Restore
                                             : Event::Kind::Quit;
            m_events.push_back(event);
        } else {
            return fail("unknown event '" + kind + "'");
        }
    }
    return true;
}

void InputScript::pushMotion(int32_t x, int32_t y, uint32_t now) {
    SDL_Event sdl{};
    sdl.type = SDL_MOUSEMOTION;
    sdl.motion.timestamp = now;
    sdl.motion.x = x;
    sdl.motion.y = y;
    sdl.motion.xrel = x - m_mouseX;
    sdl.motion.yrel = y - m_mouseY;
    sdl.motion.state = m_buttons;
    m_mouseX = x;
    m_mouseY = y;
    SDL_PushEvent(&sdl);
}

void InputScript::queueFrame(uint32_t frame) {
    // Frames run without a call to queueFrame are skipped, not replayed late.
    while (m_next < m_events.size() && m_events[m_next].frame < frame)
        ++m_next; // frames that were never polled (the program ended early) are skipped
    for (; m_next < m_events.size() && m_events[m_next].frame == frame; ++m_next) {
        const Event& e = m_events[m_next];
        SDL_Event sdl{};
        // Timestamps come from SDL's timer at the moment of pushing.
        Uint32 now = SDL_GetTicks();
        switch (e.kind) {
        case Event::Kind::Move:
            pushMotion(e.x, e.y, now);
            break;
        case Event::Kind::Down:
        case Event::Kind::Up: {
            bool down = e.kind == Event::Kind::Down;
            // Buttons 4 and 5 are the wheel: 4 turns it one notch up (y = +1), 5 one notch down.
            if (e.button == 4 || e.button == 5) {
                if (!down)
                    break; // the wheel turns; it has no release
                // A wheel event has no position: the pointer goes to X Y first, as a hand on the
                // mouse would move it, so that the press lands where the file says.
                if (e.x != m_mouseX || e.y != m_mouseY)
                    pushMotion(e.x, e.y, now);
                sdl.type = SDL_MOUSEWHEEL;
                sdl.wheel.timestamp = now;
                sdl.wheel.y = e.button == 4 ? 1 : -1;
                sdl.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
                SDL_PushEvent(&sdl);
                break;
            }
            // A press or release moves the kept pointer position without pushing a motion, so the
            // next motion's deltas count from here.
            m_mouseX = e.x;
            m_mouseY = e.y;
            // 6 and 7 become SDL's X1 and X2 buttons; 1 to 3 are SDL's numbers as they are.
            Uint8 button = e.button == 6 ? SDL_BUTTON_X1 : e.button == 7 ? SDL_BUTTON_X2 : Uint8(e.button);
            sdl.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            sdl.button.timestamp = now;
            sdl.button.button = button;
            sdl.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            sdl.button.clicks = 1;
            sdl.button.x = e.x;
            sdl.button.y = e.y;
            // The mask is kept for the state field of later motions, so a drag reports its button
            // as held.
            if (down)
                m_buttons |= SDL_BUTTON(button);
            else
                m_buttons &= ~SDL_BUTTON(button);
            SDL_PushEvent(&sdl);
            break;
        }
        case Event::Kind::KeyDown:
        case Event::Kind::KeyUp: {
            bool down = e.kind == Event::Kind::KeyDown;
            SDL_Scancode scancode;
            SDL_Keycode keycode;
            // The result is not checked, since parse already accepted this key number.
            SdlKeyFromLegacy(e.sym, scancode, keycode);
            sdl.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            sdl.key.timestamp = now;
            sdl.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            sdl.key.keysym.scancode = scancode;
            sdl.key.keysym.sym = keycode;
            SDL_PushEvent(&sdl);
            // The text event is pushed right after the press, where
            // InputTranslator::takePairedCharacter looks for it.
            if (down)
                pushText(e.unicode);
            break;
        }
        case Event::Kind::Minimize:
        case Event::Kind::Restore:
            sdl.type = SDL_WINDOWEVENT;
            sdl.window.timestamp = now;
            sdl.window.event =
                e.kind == Event::Kind::Minimize ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
            SDL_PushEvent(&sdl);
            break;
        case Event::Kind::Quit:
            sdl.type = SDL_QUIT;
            sdl.quit.timestamp = now;
            SDL_PushEvent(&sdl);
            break;
        }
    }
}

} // namespace qm
