/*
 * Builds SDL events and X11 reports by hand, runs them through sdl_event_translator and compares
 * the resulting window messages as short strings. The fixture at the end carries the messages on
 * through message_queue to a fake window and compares what the toolkit's input recorder took down.
 * The translator keeps modifiers, held buttons, the last press and the last window system report
 * between events, so the order of events is part of each expectation, and a report goes directly
 * ahead of the SDL event it explains. Tables mostly make a new translator per case; where one is
 * shared, the cases build on or deliberately ignore what came before.
 */
#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/sdl/sdl_event_translator.h"
#include "kelo/gl/tests/support/fake_window.h"
#include "kelo/gl/tests/support/input_recorder.h"
#include "kelo/system/virtual_keys.h"
#include "kelo/system/win32_messages.h"

#include <gtest/gtest.h>

#include <SDL_syswm.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelo {
namespace {

using kelo::gl::window_message;
using kelo::gl::sdl::sdl_event_translator;
using strings = std::vector<std::string>;

// The callbacks below answer for this id alone. The window's client area starts at desktop (100,
// 50) and is 640 x 480, so window point (10, 20) is desktop point (110, 70) in the expectations.
constexpr Uint32 window_id = 7;
constexpr int window_x = 100;
constexpr int window_y = 50;

// The first callback gives the window's place, the second its size, the third reads the pointer
// from the window system. By default the third is empty, and the translator has nothing but events
// to go by.
sdl_event_translator make_translator(sdl_event_translator::pointer_reader read_pointer = {})
{
    return sdl_event_translator(
        [](std::uint32_t id, int& x, int& y) {
            // False says that the window is unknown and leaves x and y as they were.
            if (id != window_id)
                return false;
            x = window_x;
            y = window_y;
            return true;
        },
        [](std::uint32_t id, int& width, int& height) {
            if (id != window_id)
                return false;
            width = 640;
            height = 480;
            return true;
        },
        std::move(read_pointer));
}

// The translator takes the modifiers from mod, not from earlier presses of Shift, Ctrl or Alt, so
// a case can hold a modifier without sending that key. repeat is nonzero for the presses SDL makes
// of a key kept down.
SDL_Event key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.key.type = type;
    event.key.windowID = window_id;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event text(const char* utf8)
{
    SDL_Event event{};
    event.text.type = SDL_TEXTINPUT;
    event.text.windowID = window_id;
    // strncpy writes no terminator when the source fills the count. The event is zeroed and the
    // last byte is left out of the copy, so the text ends in a zero whatever its length; longer
    // text is cut.
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

// which is SDL's button number, not a mask, and clicks is SDL's own count of presses in a row: 1
// for a single click, 2 for the second press of a double click. The position is in window
// coordinates.
SDL_Event button(Uint32 type, Uint8 which, Uint8 clicks, int x, int y)
{
    SDL_Event event{};
    event.button.type = type;
    event.button.windowID = window_id;
    event.button.button = which;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// state is a mask of the buttons SDL takes to be down, such as SDL_BUTTON_LMASK, unlike the button
// number that button() takes. It may disagree with the window system, which several tests make use
// of.
SDL_Event motion(int x, int y, Uint32 state)
{
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.windowID = window_id;
    event.motion.state = state;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Steps are whole notches, positive y away from the user. The mouse position is in window
// coordinates, while the message made of it is expected in desktop coordinates.
SDL_Event wheel(int x_steps, int y_steps, int mouse_x, int mouse_y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
{
    SDL_Event event{};
    event.wheel.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = window_id;
    event.wheel.x = x_steps;
    event.wheel.y = y_steps;
    event.wheel.direction = direction;
    event.wheel.mouseX = mouse_x;
    event.wheel.mouseY = mouse_y;
    return event;
}

// data1 and data2 depend on the kind: width and height for a size change, x and y for a move,
// unused for focus, close, minimize and restore.
SDL_Event window_event(Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.windowID = window_id;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

// The window system's record of a pointer event (X11), as SDL passes it
// on before the mouse event it makes of it; its crossings and keys too.
struct system_event {
    // The event below points at this message inside the same object. An object therefore has to
    // outlive the use of its event and must stay where it was built: a copy's event would still
    // point at the message of the original. Copying the event alone is fine while the object
    // lives.
    SDL_SysWMmsg message{};
    SDL_Event event{};

    // time: the window system's clock at the event, in ms; state: its
    // buttons down just before it; sent: made up by another program.
    system_event(int type, int x, int y, int desktop_x, int desktop_y, Time time = 0, unsigned int state = 0,
                 bool sent = false)
    {
        // SDL's syswm structures carry the SDL version they were built for, and the subsystem
        // tells which member of the msg union holds the data.
        SDL_VERSION(&message.version);
        message.subsystem = SDL_SYSWM_X11;
        XEvent& x11 = message.msg.x11.event;
        x11.type = type;
        // XEvent is a union, so the type decides which member may be filled. A type without a
        // branch, such as ConfigureNotify, keeps zeros for point, time and state. For button
        // events the button number stays 0 as well; tests where the translator must learn the
        // button from the report set it afterwards.
        if (type == MotionNotify)
            fill(x11.xmotion, x, y, desktop_x, desktop_y, time, state);
        else if (type == ButtonPress || type == ButtonRelease)
            fill(x11.xbutton, x, y, desktop_x, desktop_y, time, state);
        else if (type == EnterNotify || type == LeaveNotify)
            fill(x11.xcrossing, x, y, desktop_x, desktop_y, time, state);
        else if (type == KeyPress || type == KeyRelease)
            fill(x11.xkey, x, y, desktop_x, desktop_y, time, state);
        // The flag sits in the head that these event structures share, so writing it through xany
        // works whichever branch ran above.
        x11.xany.send_event = sent ? True : False;
        event.syswm.type = SDL_SYSWMEVENT;
        event.syswm.msg = &message;
    }

    // A template because Xlib's motion, button, crossing and key structures have these fields
    // under the same names but no common base type.
    template <typename x11_event>
    static void fill(x11_event& e, int x, int y, int desktop_x, int desktop_y, Time time, unsigned int state)
    {
        e.x = x;
        e.y = y;
        e.x_root = desktop_x;
        e.y_root = desktop_y;
        e.time = time;
        // X gives the state as it was just before the event. A press of the left button therefore
        // comes with Button1Mask clear, and its release with Button1Mask set.
        e.state = state;
    }
};

// A message without a name here comes out as its number, so one that a test did not expect still
// shows up in the failed comparison.
std::string name_of(std::uint32_t message)
{
    switch (message) {
    case wm_keydown: return "keydown";
    case wm_keyup: return "keyup";
    case wm_syskeydown: return "syskeydown";
    case wm_syskeyup: return "syskeyup";
    case wm_char: return "char";
    case wm_syschar: return "syschar";
    case wm_mousemove: return "mousemove";
    case wm_lbuttondown: return "lbuttondown";
    case wm_lbuttonup: return "lbuttonup";
    case wm_lbuttondblclk: return "lbuttondblclk";
    case wm_rbuttondown: return "rbuttondown";
    case wm_rbuttonup: return "rbuttonup";
    case wm_rbuttondblclk: return "rbuttondblclk";
    case wm_mbuttondown: return "mbuttondown";
    case wm_mbuttonup: return "mbuttonup";
    case wm_mbuttondblclk: return "mbuttondblclk";
    case wm_mousewheel: return "mousewheel";
    case wm_mousehwheel: return "mousehwheel";
    case wm_setfocus: return "setfocus";
    case wm_killfocus: return "killfocus";
    case wm_close: return "close";
    case wm_destroy: return "destroy";
    case wm_quit: return "quit";
    case wm_size: return "size";
    case wm_move: return "move";
    default: return std::to_string(message);
    }
}

// "keydown 65", "char 233", "mousewheel 120 110,70": the kind, the key,
// character or wheel delta, and for mouse messages the position.
std::string describe(const window_message& m)
{
    std::string out = name_of(m.message);
    switch (m.message) {
    case wm_keydown:
    case wm_keyup:
    case wm_syskeydown:
    case wm_syskeyup:
    case wm_char:
    case wm_syschar:
        // The virtual key code for key messages, the character byte for character messages. Repeat
        // count and flags in lparam are left out; the test of held keys checks them directly.
        return out + " " + std::to_string(m.wparam);
    case wm_mousewheel:
    case wm_mousehwheel:
        // The delta is the signed high word of wparam, so two notches back read as -240 and not as
        // 65296. The position is in lparam, x in the low word and y in the high one. The low word
        // of wparam does not appear in the string.
        return out + " " + std::to_string(signed_high_word(m.wparam)) + " " +
               std::to_string(signed_low_word(m.lparam)) + "," + std::to_string(signed_high_word(m.lparam));
    case wm_mousemove:
    case wm_lbuttondown:
    case wm_lbuttonup:
    case wm_lbuttondblclk:
    case wm_rbuttondown:
    case wm_rbuttonup:
    case wm_rbuttondblclk:
    case wm_mbuttondown:
    case wm_mbuttonup:
    case wm_mbuttondblclk:
        // The words are read as signed because a drag can leave the window to the left or above: x
        // = -3 would otherwise read as 65533. mk is a sum of bits: 1 left, 2 right, 4 Shift, 8
        // Ctrl, 16 middle, so 19 means all three buttons.
        return out + " " + std::to_string(signed_low_word(m.lparam)) + "," +
               std::to_string(signed_high_word(m.lparam)) + " mk=" + std::to_string(m.wparam);
    case wm_size:
    case wm_move:
        // For a size message wparam tells the kind, 0 for restored and 1 for minimized, and lparam
        // holds width and height. For a move lparam holds x and y, signed since a window can lie
        // left of the desktop's origin.
        return out + " " + std::to_string(m.wparam) + " " + std::to_string(signed_low_word(m.lparam)) + "," +
               std::to_string(signed_high_word(m.lparam));
    default:
        return out;
    }
}

// The translator comes by reference and keeps its state after the call, so a test can call this
// several times to go on with the same history. Messages of all events are gathered before any is
// described; an event may add none, one or several.
strings translate(sdl_event_translator& translator, const std::vector<SDL_Event>& events)
{
    std::vector<window_message> messages;
    for (const auto& event : events)
        translator.translate(event, messages);
    strings described;
    for (const auto& m : messages)
        described.push_back(describe(m));
    return described;
}

TEST(sdl_event_translator, keys_become_virtual_key_messages_with_and_without_modifiers)
{
    struct case_ {
        const char* what;
        SDL_Event event;
        strings expected;
    };
    // Ctrl with a letter also types its control character, the letter's place in the alphabet: A
    // gives 1, Z gives 26. Plain and shifted letters make no character here, since SDL sends those
    // as text input. Alt alone turns a key into a system key, Ctrl with Alt does not, and F10 is
    // one by itself. Letters follow the layout's symbol (scancode Q with symbol a gives 65), while
    // the digit row follows the scancode ('&' on the 1 key gives 49).
    const case_ cases[] = {
        {"a", key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), {"keydown 65"}},
        {"shift a", key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), {"keydown 65"}},
        {"ctrl a types ^A", key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), {"keydown 65", "char 1"}},
        {"ctrl z types ^Z", key(SDL_KEYDOWN, SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL), {"keydown 90", "char 26"}},
        {"alt a", key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LALT), {"syskeydown 65"}},
        {"ctrl alt a", key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT), {"keydown 65"}},
        {"ctrl shift alt f11", key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT),
         {"keydown 122"}},
        {"f10", key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10), {"syskeydown 121"}},
        {"f4", key(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4), {"keydown 115"}},
        {"return", key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), {"keydown 13", "char 13"}},
        {"keypad enter", key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), {"keydown 13", "char 13"}},
        {"backspace", key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {"keydown 8", "char 8"}},
        {"tab", key(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB), {"keydown 9", "char 9"}},
        {"escape", key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {"keydown 27", "char 27"}},
        {"delete", key(SDL_KEYDOWN, SDL_SCANCODE_DELETE, SDLK_DELETE), {"keydown 46"}},
        {"left", key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT), {"keydown 37"}},
        {"left ctrl", key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), {"keydown 17"}},
        {"right shift", key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT), {"keydown 16"}},
        {"left alt", key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), {"syskeydown 18"}},
        {"keypad 1, num lock", key(SDL_KEYDOWN, SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM), {"keydown 97"}},
        {"keypad 1 is End", key(SDL_KEYDOWN, SDL_SCANCODE_KP_1, SDLK_KP_1), {"keydown 35"}},
        {"layout letter (AZERTY A)", key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_a), {"keydown 65"}},
        {"digit row (AZERTY 1)", key(SDL_KEYDOWN, SDL_SCANCODE_1, '&'), {"keydown 49"}},
        {"minus", key(SDL_KEYDOWN, SDL_SCANCODE_MINUS, SDLK_MINUS), {"keydown 189"}},
        {"a key without a code", key(SDL_KEYDOWN, SDL_SCANCODE_MUTE, SDLK_MUTE), {}},
        {"a up", key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a), {"keyup 65"}},
        {"alt a up", key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LALT), {"syskeyup 65"}},
        {"return up types nothing", key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN), {"keyup 13"}},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that modifiers and keys left down by one case do not change
        // the next.
        auto translator = make_translator();
        EXPECT_EQ(translate(translator, {c.event}), c.expected) << c.what;
    }
}

TEST(sdl_event_translator, messages_carry_the_modifiers_of_their_key_event)
{
    auto translator = make_translator();
    std::vector<window_message> messages;
    // The right-hand Ctrl and Alt count just as the left-hand ones do: the message has one flag
    // per kind of modifier, not one per side.
    translator.translate(key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11, KMOD_RCTRL | KMOD_LSHIFT | KMOD_RALT), messages);
    translator.translate(motion(1, 1, 0), messages);  // later events keep the state
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        EXPECT_TRUE(m.modifiers.ctrl);
        EXPECT_TRUE(m.modifiers.shift);
        EXPECT_TRUE(m.modifiers.alt);
    }
    // A move's wparam has bits for Shift and Ctrl, 4 + 8 = 12, but none for Alt, which travels in
    // modifiers alone. The move was made with no buttons, so nothing is added for them.
    EXPECT_EQ(messages[1].wparam, mk_shift | mk_control);
    messages.clear();
    // The modifiers of a key event are those after it: letting go of Shift arrives with KMOD_NONE,
    // and the message for that release already has shift cleared.
    translator.translate(key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE), messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].modifiers.shift);
}

TEST(sdl_event_translator, a_held_key_repeats_its_key_down_with_the_previous_state_bit_and_releases_once)
{
    auto translator = make_translator();
    std::vector<window_message> messages;
    // Backspace is used because it types a character with its key down: the repeat has to produce
    // both messages again, and the release has to produce no character.
    translator.translate(key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), messages);
    translator.translate(key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 1), messages);
    translator.translate(key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), messages);
    strings described;
    for (const auto& m : messages)
        described.push_back(describe(m));
    EXPECT_EQ(described, (strings{"keydown 8", "char 8", "keydown 8", "char 8", "keyup 8"}));

    // The messages lie in the order just compared: 0 and 2 are the key downs, 1 and 3 their
    // characters, 4 the key up. The indexes below rest on that order.
    const std::uint64_t first = messages[0].lparam;
    const std::uint64_t repeat = messages[2].lparam;
    const std::uint64_t release = messages[4].lparam;
    EXPECT_EQ(first & 0xFFFF, 1u);  // repeat count
    EXPECT_EQ(first & (kf_repeat | kf_up), 0u);
    // The repeat bit tells that the key was already down before the message. It is clear on the
    // first press and set on the repeated one; the release has it set too, since a key let go was
    // down, together with the up bit.
    EXPECT_EQ(repeat & (kf_repeat | kf_up), kf_repeat);
    EXPECT_EQ(release & (kf_repeat | kf_up), kf_repeat | kf_up);
}

TEST(sdl_event_translator, text_input_becomes_windows_1252_characters)
{
    struct case_ {
        const char* utf8;
        Uint16 held;
        strings expected;
    };
    // Each UTF-8 character becomes one message with its Windows-1252 byte: C3 A9 is U+00E9, byte
    // 233, and the euro sign E2 82 AC is byte 128. A character the code page lacks becomes 63, the
    // question mark, and does not end the text: the string of three characters gives three
    // messages.
    const case_ cases[] = {
        {"a", KMOD_NONE, {"char 97"}},
        {"\xC3\xA9", KMOD_NONE, {"char 233"}},                      // e acute
        {"\xE2\x82\xAC", KMOD_NONE, {"char 128"}},                  // euro sign
        {"\xC3\xBF", KMOD_LSHIFT, {"char 255"}},                    // y diaeresis
        {"a\xC3\xA9\xE4\xB8\xAD", KMOD_NONE, {"char 97", "char 233", "char 63"}},  // CJK has no byte: "?"
        {"a", KMOD_LALT, {"syschar 97"}},                           // Alt with a letter is a menu key
        {"@", KMOD_RALT, {"char 64"}},                              // AltGr types
    };
    for (const auto& c : cases) {
        auto translator = make_translator();
        // The modifier state comes from the key events before the text.
        std::vector<window_message> ignored;
        // Text events have no modifier field of their own. A key event with no known key serves to
        // set the state, and whatever it produces is put aside so that the comparison sees the
        // text's messages alone.
        translator.translate(key(SDL_KEYUP, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, c.held), ignored);
        EXPECT_EQ(translate(translator, {text(c.utf8)}), c.expected) << c.utf8;
    }
}

TEST(sdl_event_translator, every_second_press_in_a_row_is_a_double_click_for_each_button)
{
    // No window system report comes with these presses, so SDL's click count decides: 2 is a
    // double click, 1 and 3 are plain presses. That holds for the middle button too, whose first
    // press here already has count 2. The third left press is not released, hence mk=3 for the
    // right press (1 + 2), mk=1 after its release, and mk=19 for the middle one (1 + 2 + 16).
    auto translator = make_translator();
    EXPECT_EQ(translate(translator,
                        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 6),
                         button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 5, 6),
                         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 5, 6),
                         button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 5, 6),
                         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 5, 6),
                         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 7, 8),
                         button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 7, 8),
                         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 7, 8),
                         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 2, 9, 9)}),
              (strings{"lbuttondown 5,6 mk=1", "lbuttonup 5,6 mk=0", "lbuttondblclk 5,6 mk=1", "lbuttonup 5,6 mk=0",
                       "lbuttondown 5,6 mk=1", "rbuttondown 7,8 mk=3", "rbuttonup 7,8 mk=1",
                       "rbuttondblclk 7,8 mk=3", "mbuttondblclk 9,9 mk=19"}));
}

// A left click at (x, y) in the window as the window system reports it:
// its press and release at that time on its clock, and the click count
// SDL gave the press by the time it read it; sent when another program
// made it up.
struct timed_click {
    // 0 stands for an event without a time of the window system's.
    Time time;
    int x;
    int y;
    // Given apart from time so that a case can make the two disagree and show which of them
    // decides.
    Uint8 sdl_clicks;
    bool sent = false;
};

// The messages of the clicks' presses, each preceded by the window
// system's report of it as SDL passes it on.
strings presses_of(sdl_event_translator& translator, std::initializer_list<timed_click> clicks)
{
    // A deque keeps its elements in place when more are added at the end. A vector would move them
    // as it grew and leave the earlier events pointing at freed messages; the references press and
    // release also count on this.
    std::deque<system_event> reports;  // in place: the events point into them
    std::vector<SDL_Event> events;
    for (const auto& c : clicks) {
        // The release follows 20 ms after its press. A press without a time gets a release without
        // one, so that no real time slips into a click meant to have none.
        const Time release_time = c.time != 0 ? c.time + 20 : 0;
        const auto& press =
            reports.emplace_back(ButtonPress, c.x, c.y, window_x + c.x, window_y + c.y, c.time, 0, c.sent);
        const auto& release = reports.emplace_back(ButtonRelease, c.x, c.y, window_x + c.x, window_y + c.y,
                                                   release_time, Button1Mask, c.sent);
        // Each report stands directly before the SDL event it belongs to. The translator takes a
        // report for the event that follows, so another order would give a press the wrong time or
        // none.
        events.insert(events.end(), {press.event, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.sdl_clicks, c.x, c.y),
                                     release.event, button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.sdl_clicks, c.x, c.y)});
    }
    strings described = translate(translator, events);
    // Only the lines of releases are dropped. A surplus message of another kind stays in the list
    // and fails the comparison.
    std::erase_if(described, [](const std::string& m) { return m.rfind("lbuttonup", 0) == 0; });
    return described;
}

TEST(sdl_event_translator, two_presses_are_a_double_click_by_the_window_systems_times_however_late_they_are_read)
{
    struct case_ {
        const char* what;
        timed_click first;
        timed_click second;
        bool double_click;
    };
    // The limit set below is 200 ms and is itself too long: 199 makes a double click, 200 does
    // not. SDL's count is overruled both ways, as 40 ms with count 1 is a double click and a
    // second with count 2 is none. In the last case the clock wraps at 32 bits: 0x20 - 0xFFFFFFF0
    // is 0x30, or 48 ms. Time may be wider than 32 bits, so a plain difference of the two values
    // would not give that.
    const case_ cases[] = {
        // A slow frame between the two: SDL read them 400 ms apart.
        {"40 ms apart, read apart", {10000, 5, 6, 1}, {10040, 5, 6, 1}, true},
        {"199 ms apart", {10000, 5, 6, 1}, {10199, 5, 6, 2}, true},
        // Clicks that waited behind a slow frame and were read together.
        {"200 ms apart, read together", {10000, 5, 6, 1}, {10200, 5, 6, 2}, false},
        {"a second apart, read together", {10000, 5, 6, 1}, {11000, 5, 6, 2}, false},
        {"across the wrap of the clock", {0xFFFFFFF0u, 5, 6, 1}, {0x20u, 5, 6, 1}, true},
    };
    for (const auto& c : cases) {
        auto translator = make_translator();
        translator.set_double_click_time(200);
        const std::string second = c.double_click ? "lbuttondblclk 5,6 mk=1" : "lbuttondown 5,6 mk=1";
        EXPECT_EQ(presses_of(translator, {c.first, c.second}), (strings{"lbuttondown 5,6 mk=1", second})) << c.what;
    }
}

TEST(sdl_event_translator, presses_another_program_made_up_count_in_a_row_as_sdl_counts_them)
{
    // Such presses carry no time of the window system's: 0, or whatever the
    // program wrote in.
    struct case_ {
        const char* what;
        timed_click first;
        timed_click second;
        bool double_click;
    };
    // SDL's count decides as soon as one of the two presses has no time to rely on: a time of 0,
    // or the sent mark whatever time stands beside it. So 40 ms apart is no double click in the
    // third and the last case, where SDL counted 1, though it is well within the 200 ms set below.
    const case_ cases[] = {
        {"sent a second apart, both at time 0", {0, 5, 6, 1, true}, {0, 5, 6, 1, true}, false},
        {"at time 0, not marked sent", {0, 5, 6, 1}, {0, 5, 6, 1}, false},
        {"sent with made-up times 40 ms apart", {10000, 5, 6, 1, true}, {10040, 5, 6, 1, true}, false},
        {"sent, SDL read them in a row", {0, 5, 6, 1, true}, {0, 5, 6, 2, true}, true},
        {"a sent press after a timed one", {10000, 5, 6, 1}, {10040, 5, 6, 1, true}, false},
    };
    for (const auto& c : cases) {
        auto translator = make_translator();
        translator.set_double_click_time(200);
        const std::string second = c.double_click ? "lbuttondblclk 5,6 mk=1" : "lbuttondown 5,6 mk=1";
        EXPECT_EQ(presses_of(translator, {c.first, c.second}), (strings{"lbuttondown 5,6 mk=1", second})) << c.what;
    }
}

TEST(sdl_event_translator, a_second_press_more_than_5_pixels_away_is_no_double_click)
{
    struct case_ {
        int x;
        int y;
        bool double_click;
    };
    // The first press is at (100, 50). The distance is taken along each axis by itself: (105, 55)
    // still counts with 5 and 5, though it is about 7 pixels away in a straight line, and 6 along
    // either axis is too far. Both directions of both axes are tried.
    const case_ cases[] = {
        {105, 50, true}, {95, 50, true}, {100, 55, true}, {100, 45, true}, {105, 55, true},
        {106, 50, false}, {94, 50, false}, {100, 56, false}, {100, 44, false}, {100, 66, false},
    };
    for (const auto& c : cases) {
        auto translator = make_translator();
        translator.set_double_click_time(200);
        // SDL took the second for a double click: the window system's points decide.
        const strings described = presses_of(translator, {{5000, 100, 50, 1}, {5050, c.x, c.y, 2}});
        ASSERT_EQ(described.size(), 2u);
        // Just the message's name is compared, as the position after it differs from case to case.
        const std::string second = described[1].substr(0, described[1].find(' '));
        EXPECT_EQ(second, c.double_click ? "lbuttondblclk" : "lbuttondown") << c.x << ", " << c.y;
    }
}

TEST(sdl_event_translator, every_second_timed_press_in_a_row_is_a_double_click_and_another_button_starts_anew)
{
    auto translator = make_translator();
    translator.set_double_click_time(200);
    // Presses 100 ms apart, each with SDL count 1, alternate between down and double click: a
    // double click uses up the press before it, so the third press starts a new pair instead of
    // joining the second.
    EXPECT_EQ(presses_of(translator, {{1000, 5, 6, 1}, {1100, 5, 6, 1}, {1200, 5, 6, 1}, {1300, 5, 6, 1}}),
              (strings{"lbuttondown 5,6 mk=1", "lbuttondblclk 5,6 mk=1", "lbuttondown 5,6 mk=1",
                       "lbuttondblclk 5,6 mk=1"}));

    // A right press between two quick left ones breaks their run.
    EXPECT_EQ(presses_of(translator, {{2000, 5, 6, 1}}), (strings{"lbuttondown 5,6 mk=1"}));
    // presses_of makes left clicks only, so the right one is put together here. It comes at 2050,
    // between left presses at 2000 and 2100. The last is 100 ms after the first, at the same point
    // and with SDL count 2, and would be a double click but for the right press between them.
    const system_event right(ButtonPress, 5, 6, window_x + 5, window_y + 6, 2050);
    std::vector<window_message> messages;
    translator.translate(right.event, messages);
    translator.translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 5, 6), messages);
    translator.translate(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 5, 6), messages);
    EXPECT_EQ(presses_of(translator, {{2100, 5, 6, 2}}), (strings{"lbuttondown 5,6 mk=1"}));
}

TEST(sdl_event_translator, moves_carry_the_held_buttons)
{
    auto translator = make_translator();
    // No press comes before these moves: the held buttons are read from the mask in the move
    // itself. The last has right and middle, 2 + 16 = 18, and a negative x, which must come
    // through with its sign.
    EXPECT_EQ(translate(translator, {motion(10, 20, 0), motion(11, 21, SDL_BUTTON_LMASK),
                                     motion(-3, 4, SDL_BUTTON_RMASK | SDL_BUTTON_MMASK)}),
              (strings{"mousemove 10,20 mk=0", "mousemove 11,21 mk=1", "mousemove -3,4 mk=18"}));
}

TEST(sdl_event_translator, a_button_the_window_system_shows_up_while_sdl_holds_it_is_released_at_once)
{
    // A middle drag whose release SDL never heard of: the window system's
    // next event for the window says which buttons are down. The window
    // hears what it would have: the move there with the button held, and
    // the release.
    const system_event press(ButtonPress, 10, 20, 110, 70, 1000);
    // Button2Mask says that the middle button was down at this move. With a state of 0 the drag
    // itself would count as proof of a missed release.
    const system_event dragged(MotionNotify, 30, 40, 130, 90, 1010, Button2Mask);
    struct case_ {
        const char* what;
        system_event report;
        bool released;
    };
    // The report's state tells whether the middle button is up, whatever the type of event:
    // crossing, move, key, or the press of another button, whose state is that of just before it.
    // A report sent by another program is not taken as evidence, so its state of 0 releases
    // nothing.
    const case_ cases[] = {
        {"back in, no button down", {EnterNotify, 50, 60, 150, 110, 1100}, true},
        {"a move with no button down", {MotionNotify, 50, 60, 150, 110, 1100}, true},
        {"a key with no button down", {KeyPress, 50, 60, 150, 110, 1100}, true},
        {"a left press with no other button down", {ButtonPress, 50, 60, 150, 110, 1100}, true},
        {"back in with the middle button still down", {EnterNotify, 50, 60, 150, 110, 1100, Button2Mask}, false},
        {"another program's event says nothing true", {EnterNotify, 50, 60, 150, 110, 0, 0, true}, false},
    };
    for (const auto& c : cases) {
        auto translator = make_translator();
        std::vector<window_message> messages;
        const strings before =
            translate(translator, {press.event, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 10, 20),
                                   dragged.event, motion(30, 40, SDL_BUTTON_MMASK)});
        ASSERT_EQ(before, (strings{"mbuttondown 10,20 mk=16", "mousemove 30,40 mk=16"})) << c.what;

        // SDL's own state still holds the button until it hears of the release.
        const strings after = translate(translator, {c.report.event, motion(50, 60, SDL_BUTTON_MMASK)});
        const auto missed = translator.take_missed_releases();
        // SDL's release arrives later, once SDL has been told. If the release was already made
        // from the report this one must vanish, or the window would hear two; if not, it is the
        // real one and goes through.
        const strings sdl_release = translate(translator, {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 50, 60)});
        if (c.released) {
            EXPECT_EQ(after, (strings{"mousemove 50,60 mk=16", "mbuttonup 50,60 mk=0", "mousemove 50,60 mk=0"}))
                << c.what;
            ASSERT_EQ(missed.size(), 1u) << c.what;
            EXPECT_EQ(missed[0].window_id, window_id) << c.what;
            EXPECT_EQ(missed[0].button, SDL_BUTTON_MIDDLE) << c.what << ": SDL is told of it";
            EXPECT_EQ(sdl_release, strings{}) << c.what << ": released once";
        } else {
            EXPECT_EQ(after, (strings{"mousemove 50,60 mk=16"})) << c.what;
            EXPECT_TRUE(missed.empty()) << c.what;
            EXPECT_EQ(sdl_release, (strings{"mbuttonup 50,60 mk=0"})) << c.what;
        }
        // Afterwards the button presses and releases as ever.
        EXPECT_EQ(translate(translator, {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 5, 6),
                                         button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 5, 6)}),
                  (strings{"mbuttondown 5,6 mk=16", "mbuttonup 5,6 mk=0"}))
            << c.what;
    }
}

TEST(sdl_event_translator, a_release_sdl_gives_no_window_goes_to_the_window_of_its_press)
{
    // SDL names no window for a release outside all of its windows.
    auto translator = make_translator();
    // The point (700, 500) lies outside the 640 x 480 window, the situation in which SDL leaves
    // the window id at 0. The translator has to remember which window the middle button was
    // pressed in.
    SDL_Event release = button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 700, 500);
    release.button.windowID = 0;
    std::vector<window_message> messages;
    translator.translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 10, 20), messages);
    translator.translate(release, messages);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].message, wm_mbuttonup);
    EXPECT_EQ(messages[1].window, window_id);
}

TEST(sdl_event_translator, messages_carry_where_the_pointer_was_on_the_desktop)
{
    // The window system says where each event happened on the desktop; the
    // window's place as SDL knows it now (100, 50) may be later than that.
    const system_event motion_there(MotionNotify, 30, 23, 150, 143);
    const system_event press_there(ButtonPress, 10, 8, 130, 128);
    // Serves as a report that is not about the pointer: coming between a pointer report and its
    // SDL event, it cuts the tie between them.
    const system_event other(ConfigureNotify, 0, 0, 0, 0);
    const system_event above_left(MotionNotify, -40, -30, 60, 20);
    const system_event below_right(MotionNotify, 700, 500, 800, 550);
    const system_event entering(EnterNotify, 5, 6, 205, 156);
    struct case_ {
        const char* what;
        std::vector<SDL_Event> events;
        gl::message_point pointer;  // of the last message
    };
    // A move takes the desktop point of the report before it if their window points agree, after
    // the reported one is held to the window's edge: (-40, -30) matches SDL's (0, 0), and (700,
    // 500) matches (639, 479). A press takes its report's point even when SDL has it elsewhere,
    // (11, 9) against (10, 8). Otherwise the window's place is added: (31, 23) gives (131, 73).
    // The press uses up its report, so a move after it is on its own.
    const case_ cases[] = {
        {"a move the window system reported", {motion_there.event, motion(30, 23, SDL_BUTTON_LMASK)}, {150, 143}},
        {"a press it reported", {press_there.event, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 11, 9)},
         {130, 128}},
        {"a move at another point than the reported one", {motion_there.event, motion(31, 23, 0)}, {131, 73}},
        {"a move with no report", {motion(30, 23, 0)}, {130, 73}},
        {"a report followed by another event", {motion_there.event, other.event, motion(30, 23, 0)}, {130, 73}},
        // SDL makes a press in a window it had left (one that moved under a
        // still pointer) a focus change, a move from the last point it saw
        // (kept at the window's edge) and the press.
        {"the move SDL makes of a press is at the press", {press_there.event, motion(0, 0, 0)}, {130, 128}},
        {"a press after the focus change and the move SDL makes of it",
         {press_there.event, window_event(SDL_WINDOWEVENT_ENTER), motion(0, 0, 0),
          button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 0, 0)},
         {130, 128}},
        {"a move after the press is its own",
         {press_there.event, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 0, 0), motion(31, 23, SDL_BUTTON_LMASK)},
         {131, 73}},
        // SDL keeps a pointer outside the window at its edge (640 x 480).
        {"a move above and left of the window", {above_left.event, motion(0, 0, SDL_BUTTON_LMASK)}, {60, 20}},
        {"a move below and right of the window", {below_right.event, motion(639, 479, SDL_BUTTON_LMASK)}, {800, 550}},
        {"the pointer entering the window, read after it moved",
         {entering.event, window_event(SDL_WINDOWEVENT_ENTER), motion(5, 6, 0)},
         {205, 156}},
        {"a key after a move keeps the move's point",
         {motion_there.event, motion(30, 23, 0), key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a)},
         {150, 143}},
    };
    for (const auto& c : cases) {
        auto translator = make_translator();
        std::vector<window_message> messages;
        for (const auto& event : c.events)
            translator.translate(event, messages);
        // The comparison below looks at the last message, and back() on an empty vector is
        // undefined, so a case that gave no messages has to stop here.
        ASSERT_FALSE(messages.empty()) << c.what;
        EXPECT_EQ(messages.back().pointer, c.pointer) << c.what;
    }
}

TEST(sdl_event_translator, the_wheel_turns_in_steps_of_120_at_desktop_coordinates)
{
    struct case_ {
        SDL_Event event;
        strings expected;
    };
    // One notch is 120 and the sign follows the turn, so -2 gives -240; SDL's flipped direction
    // reverses it. Horizontal steps have a message of their own. The position is the window's
    // place plus the mouse's, (100, 50) + (10, 20) = (110, 70). A wheel event without steps makes
    // no message.
    const case_ cases[] = {
        {wheel(0, 1, 10, 20), {"mousewheel 120 110,70"}},
        {wheel(0, -2, 0, 0), {"mousewheel -240 100,50"}},
        {wheel(0, 1, 10, 20, SDL_MOUSEWHEEL_FLIPPED), {"mousewheel -120 110,70"}},
        {wheel(1, 0, 10, 20), {"mousehwheel 120 110,70"}},
        {wheel(0, 0, 10, 20), {}},
    };
    for (const auto& c : cases) {
        auto translator = make_translator();
        EXPECT_EQ(translate(translator, {c.event}), c.expected);
    }
}

TEST(sdl_event_translator, window_events_become_focus_size_move_close_and_quit)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto translator = make_translator();
    // Restoring carries no size in SDL's event, so the translator asks the size callback. That is
    // why 640 x 480 follows the minimize, and not the 800 x 600 of the size change before it.
    EXPECT_EQ(translate(translator, {window_event(SDL_WINDOWEVENT_FOCUS_GAINED),
                                     window_event(SDL_WINDOWEVENT_FOCUS_LOST),
                                     window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600),
                                     window_event(SDL_WINDOWEVENT_MINIMIZED),
                                     window_event(SDL_WINDOWEVENT_RESTORED),
                                     window_event(SDL_WINDOWEVENT_MOVED, -10, 20),
                                     window_event(SDL_WINDOWEVENT_CLOSE), quit}),
              (strings{"setfocus", "killfocus", "size 0 800,600", "size 1 0,0", "size 0 640,480", "move 0 -10,20",
                       "close", "quit"}));
}

// A window manager's notice of the window's place and size (X11), on the desktop.
struct notice_event {
    // The event points into this object, as in system_event: the notice has to stay in place while
    // its event is in use.
    SDL_SysWMmsg message{};
    SDL_Event event{};

    // A window manager's own notice, or else the X server's.
    notice_event(int x, int y, int width, int height, bool from_manager = true)
    {
        SDL_VERSION(&message.version);
        message.subsystem = SDL_SYSWM_X11;
        XConfigureEvent& configure = message.msg.x11.event.xconfigure;
        configure.type = ConfigureNotify;
        configure.send_event = from_manager ? True : False;
        // The system's number for the window, which the translators below turn into window_id. It
        // is not an SDL id.
        configure.window = 77;
        configure.x = x;
        configure.y = y;
        configure.width = width;
        configure.height = height;
        event.syswm.type = SDL_SYSWMEVENT;
        event.syswm.msg = &message;
    }
};

TEST(sdl_event_translator, each_notice_is_one_move_and_one_size_and_sdls_own_news_of_them_is_passed_over)
{
    // The fourth callback turns the system's window number into SDL's id and answers 0 for a
    // window that is not the program's. The other three are empty: notices carry place and size
    // themselves, so nothing has to be asked.
    sdl_event_translator windows({}, {}, {}, [](unsigned long system_window) {
        return system_window == 77 ? window_id : 0;
    });
    const notice_event moved(300, 200, 640, 480);
    // The same values as the notice before it, as when a request is turned down and nothing
    // changes. It still has to give its own move and size.
    const notice_event refused(300, 200, 640, 480);
    const notice_event resized(300, 200, 800, 600);
    // Before any notice SDL's news is all there is.
    EXPECT_EQ(translate(windows, {window_event(SDL_WINDOWEVENT_MOVED, 10, 20)}), (strings{"move 0 10,20"}));
    // From the first notice on, SDL's own move and size events add nothing. Of the six events here
    // three are notices, and those alone account for the six messages, a move and then a size for
    // each.
    EXPECT_EQ(translate(windows, {moved.event, window_event(SDL_WINDOWEVENT_MOVED, 300, 200), refused.event,
                                  resized.event, window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600),
                                  window_event(SDL_WINDOWEVENT_MOVED, 300, 200)}),
              (strings{"move 0 300,200", "size 0 640,480", "move 0 300,200", "size 0 640,480", "move 0 300,200",
                       "size 0 800,600"}));
}

// Every notice tells the size it gives, the X server's and each of a
// manager's own: which of them answer a request is for whoever asked to
// say, by the sizes. Dropping one as the echo of another would drop a
// refusal that follows a resize of the manager's own.
TEST(sdl_event_translator, every_notice_the_servers_and_each_of_a_managers_own_tells_its_size)
{
    // One translator serves all the cases, so a notice is expected in full even where the case
    // before ended with the same size. Leaving out repeated values would fail here.
    sdl_event_translator windows({}, {}, {}, [](unsigned long system_window) {
        return system_window == 77 ? window_id : 0;
    });
    const notice_event server(0, 0, 800, 600, false);
    const notice_event manager(300, 200, 800, 600);
    const notice_event manager_other(300, 200, 700, 500);
    struct case_ {
        const char* what;
        std::vector<SDL_Event> events;
        strings messages;
    };
    // The server's notices have send_event clear and the manager's have it set. Both kinds, and
    // exact repeats of either, give one move followed by one size.
    const case_ cases[] = {
        {"granted, the manager's own after it (openbox)",
         {server.event, manager.event},
         {"move 0 0,0", "size 0 800,600", "move 0 300,200", "size 0 800,600"}},
        {"granted, the manager's own twice after it (xfwm4)",
         {server.event, manager.event, manager.event},
         {"move 0 0,0", "size 0 800,600", "move 0 300,200", "size 0 800,600", "move 0 300,200", "size 0 800,600"}},
        {"granted, then another size of the manager's own",
         {server.event, manager.event, manager_other.event},
         {"move 0 0,0", "size 0 800,600", "move 0 300,200", "size 0 800,600", "move 0 300,200",
          "size 0 700,500"}},
        {"granted twice", {server.event, server.event},
         {"move 0 0,0", "size 0 800,600", "move 0 0,0", "size 0 800,600"}},
    };
    for (const case_& c : cases)
        EXPECT_EQ(translate(windows, c.events), c.messages) << c.what;
}

// The window system's notice that a window was destroyed (X11), as the
// window itself hears it, or as its parent hears of a child's.
struct destroyed_event {
    SDL_SysWMmsg message{};
    SDL_Event event{};

    // window is the one destroyed and told_to the one the notice was delivered to. They are the
    // same when a window hears of its own end, and differ when a parent hears of a child's.
    destroyed_event(unsigned long window, unsigned long told_to)
    {
        SDL_VERSION(&message.version);
        message.subsystem = SDL_SYSWM_X11;
        XDestroyWindowEvent& destroyed = message.msg.x11.event.xdestroywindow;
        destroyed.type = DestroyNotify;
        // In Xlib's layout the place of xany.window is taken by the event field here, the window
        // told, not the one destroyed. Both are set so that a case can tell which of them the
        // translator goes by.
        destroyed.window = window;
        destroyed.event = told_to;
        event.syswm.type = SDL_SYSWMEVENT;
        event.syswm.msg = &message;
    }
};

// A window of the program destroyed from outside is gone as a closed one
// is: the window procedure hears its destruction. Other windows' are not
// the program's business.
TEST(sdl_event_translator, a_window_of_the_program_destroyed_from_outside_is_a_destroy_message)
{
    sdl_event_translator windows({}, {}, {}, [](unsigned long system_window) {
        return system_window == 77 ? window_id : 0;
    });
    struct case_ {
        const char* what;
        destroyed_event destroyed;
        strings messages;
    };
    // The last case has the program's window as the one told, 77, while 79 was destroyed. Going by
    // the window told would report the program's own window as gone when a child of it goes.
    const case_ cases[] = {
        {"the program's window", {77, 77}, {"destroy"}},
        {"another program's window", {78, 78}, {}},
        {"a child of the program's window, told to it", {79, 77}, {}},
    };
    for (const case_& c : cases)
        EXPECT_EQ(translate(windows, {c.destroyed.event}), c.messages) << c.what;
}

// From SDL events through the window procedure to the toolkit.
class sdl_input_path : public testing::Test {
protected:
    void SetUp() override
    {
        // Key blocking is kept by the window manager and a pending quit by the message queue, and
        // tests below leave such state behind. Both instances are dropped so that each test starts
        // with new ones.
        gl::gl_window_manager::destroy_instance();
        gl::message_queue::destroy_instance();
        // The same id, place and size that make_translator's callbacks give, so that positions
        // sent out in desktop coordinates come back to the same window points.
        window_ = std::make_unique<test::fake_window>(window_id, window_x, window_y, 640, 480);
        input_ = std::make_unique<test::input_recorder>();
    }

    // Goes through translate, one event after another. All events are translated before the first
    // message is dispatched, so nothing the toolkit does in answer can affect the translation of
    // later events in the same call.
    strings deliver(std::initializer_list<SDL_Event> events)
    {
        std::vector<window_message> messages;
        for (const auto& event : events)
            translator_.translate(event, messages);
        return dispatched(messages);
    }

    // The events as the platform takes them in together, after it read the
    // pointer when a button is held.
    strings deliver_waiting(const std::vector<SDL_Event>& events)
    {
        std::vector<window_message> messages;
        std::size_t next = 0;
        // The translator fetches the events itself through this callback, which lets it read the
        // pointer ahead of them. False means that nothing more is waiting and ends the batch; an
        // empty batch still gives the translator its chance to read.
        translator_.translate_waiting(
            [&](SDL_Event& event) {
                if (next == events.size())
                    return false;
                event = events[next++];
                return true;
            },
            messages);
        return dispatched(messages);
    }

    // Takes the messages through the queue's dispatch to the window procedure and returns the
    // lines the recorder collected since the last take, so successive calls in a test do not see
    // each other's lines.
    strings dispatched(const std::vector<window_message>& messages)
    {
        for (const auto& m : messages)
            gl::message_queue::instance()->dispatch(m);
        return input_->take();
    }

    // Reads desktop_ for the window.
    sdl_event_translator::pointer_reader reader()
    {
        // Captures the fixture, not the value of desktop_, so a test can change what the next
        // reading finds without making a new translator.
        return [this](std::uint32_t id, gl::sdl::system_pointer_event& now) {
            // Counted before the check, so a reading that fails counts as well: it would cost the
            // same trip to the window system.
            ++readings_;
            if (id != window_id || !desktop_)
                return false;
            now = *desktop_;
            return true;
        };
    }

    // Presses the button at (10, 20) and drags it out of the window to
    // (-30, -40), the window system reporting each; a translator made anew.
    strings press_and_drag_out(Uint8 sdl_button, unsigned int x_mask)
    {
        // A new translator forgets any button still held from the case before. desktop_ is emptied
        // as well, so a caller has to set it after this call and not before.
        translator_ = make_translator(reader());
        desktop_.reset();
        const system_event press(ButtonPress, 10, 20, window_x + 10, window_y + 20, 1000);
        // x_mask in the state says that the button is still down during the drag. Without it the
        // report would show the button up, and the release would be made here already.
        const system_event out(MotionNotify, -30, -40, window_x - 30, window_y - 40, 1010, x_mask);
        // SDL_BUTTON turns the number into a mask, for example 3 for the right button into 4. The
        // result is two lines, the press and the drag, which callers check before going on.
        return deliver({press.event, button(SDL_MOUSEBUTTONDOWN, sdl_button, 1, 10, 20), out.event,
                        motion(-30, -40, SDL_BUTTON(sdl_button))});
    }

    // What a reading of the pointer finds; none: the window system cannot say.
    std::optional<gl::sdl::system_pointer_event> desktop_;
    int readings_ = 0;  // of the pointer, each a round trip to the window system
    sdl_event_translator translator_ = make_translator(reader());
    std::unique_ptr<test::fake_window> window_;
    std::unique_ptr<test::input_recorder> input_;
};

// A reading of the pointer at (x, y) in the window, with SDL's mask of the
// core buttons down.
gl::sdl::system_pointer_event reading(int x, int y, std::uint32_t buttons)
{
    gl::sdl::system_pointer_event now;
    now.what = gl::sdl::system_pointer_event::kind::reading;
    now.x = x;
    now.y = y;
    now.desktop_x = window_x + x;
    now.desktop_y = window_y + y;
    // These are SDL's mask bits, not the X11 state bits system_event takes: the middle button is 2
    // here and Button2Mask there.
    now.buttons = buttons;
    return now;
}

// The core buttons: SDL's number, the window system's state bit, the toolkit's code.
struct core_button {
    const char* name;
    Uint8 sdl;
    unsigned int x_mask;
    // Counts from 0 where SDL counts from 1, so the three numberings have to be kept apart: the
    // middle button is 2 to SDL and 1 to the toolkit.
    int code;
};
const core_button core_buttons[] = {{"left", SDL_BUTTON_LEFT, Button1Mask, 0},
                                    {"middle", SDL_BUTTON_MIDDLE, Button2Mask, 1},
                                    {"right", SDL_BUTTON_RIGHT, Button3Mask, 2}};

// The lines with the button's code for %d.
strings with_code(strings lines, int code)
{
    // Replaces one %d per line, as a line names at most one button. Moves, which have -1 in its
    // place, stay as they are.
    for (auto& line : lines)
        if (const auto at = line.find("%d"); at != std::string::npos)
            line.replace(at, 2, std::to_string(code));
    return lines;
}

TEST_F(sdl_input_path, a_release_that_went_elsewhere_reaches_the_toolkit_once_where_the_pointer_is)
{
    // The button is let go where the window never hears of it; the window
    // system shows it up in a reading of the pointer or in its next event.
    const system_event back_in(EnterNotify, 50, 60, window_x + 50, window_y + 60, 3000);
    struct case_ {
        const char* how;
        std::vector<SDL_Event> then;  // read after the drag out
        std::optional<gl::sdl::system_pointer_event> desktop;
        strings expected;  // %d: the button's code
    };
    // What a reading finds is expected after the messages of the batch's own events, as focus_lost
    // ahead of the release in the last case shows. In each case the toolkit gets a move to the new
    // point with the button held and then the release there. The second case has no reading, so
    // the crossing report alone has to show the button up, and SDL's move after it becomes a plain
    // update_mouse.
    const case_ cases[] = {
        {"over another window", {}, reading(-60, -70, 0), {"mouse_input -60 -70 -1 -1", "mouse_input -60 -70 %d 1"}},
        // SDL let go of its hold as the pointer passed through the window;
        // coming in again, the window system's event shows the button up.
        // SDL's move still takes the button for held.
        {"after SDL let go of its hold",
         {back_in.event, window_event(SDL_WINDOWEVENT_ENTER), motion(50, 60, 0)},
         std::nullopt,
         {"mouse_input 50 60 -1 -1", "mouse_input 50 60 %d 1", "update_mouse 50 60"}},
        {"after the focus moved",
         {window_event(SDL_WINDOWEVENT_FOCUS_LOST)},
         reading(700, 300, 0),
         {"focus_lost", "mouse_input 700 300 -1 -1", "mouse_input 700 300 %d 1"}},
    };
    for (const auto& b : core_buttons) {
        for (const auto& c : cases) {
            const std::string what = std::string(b.name) + ", " + c.how;
            ASSERT_EQ(press_and_drag_out(b.sdl, b.x_mask),
                      with_code({"mouse_input 10 20 %d 0", "mouse_input -30 -40 -1 -1"}, b.code))
                << what;
            // Set only now because press_and_drag_out empties it.
            desktop_ = c.desktop;
            std::vector<SDL_Event> then = c.then;
            // The table is shared by the three buttons, so its moves are written with an empty
            // mask. The mask of the button under test is put in here, on a copy, as SDL would
            // still report it.
            for (auto& event : then)
                if (event.type == SDL_MOUSEMOTION)
                    event.motion.state = SDL_BUTTON(b.sdl);
            EXPECT_EQ(deliver_waiting(then), with_code(c.expected, b.code)) << what;
            const auto missed = translator_.take_missed_releases();
            ASSERT_EQ(missed.size(), 1u) << what << ": SDL is told of the release once";
            EXPECT_EQ(missed[0].window_id, window_id) << what;
            EXPECT_EQ(missed[0].button, b.sdl) << what;

            // SDL's own release, once told, makes nothing; the next click is as ever.
            EXPECT_EQ(deliver_waiting({button(SDL_MOUSEBUTTONUP, b.sdl, 1, 50, 60)}), strings{}) << what;
            // Shows that nothing of the missed release is left over: a new press is neither
            // swallowed nor taken for a button already held.
            EXPECT_EQ(deliver({button(SDL_MOUSEBUTTONDOWN, b.sdl, 1, 5, 6), button(SDL_MOUSEBUTTONUP, b.sdl, 1, 5, 6)}),
                      with_code({"mouse_input 5 6 %d 0", "mouse_input 5 6 %d 1"}, b.code))
                << what;
        }
    }
}

TEST_F(sdl_input_path, a_reading_of_the_pointer_releases_no_button_held_released_in_time_or_pressed_since)
{
    struct case_ {
        const char* what;
        std::optional<gl::sdl::system_pointer_event> desktop;
        bool released_then;  // the release comes to the window after the reading
        bool pressed_then;   // let go elsewhere, and pressed again after the reading
        strings expected;    // %d: the button's code
    };
    // The readings with the button up show that a reading gives way to the batch: with the real
    // release in it there is one release and no extra move, and with a new press in it the old
    // drag is ended at the press's point, (5, 6), before the new press is made. The first reading
    // names all three buttons as down so that it fits whichever is tested.
    const case_ cases[] = {
        {"still held", reading(-60, -70, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK), false, false, {}},
        {"a window system that cannot say", std::nullopt, false, false, {}},
        {"its release read after the reading", reading(-60, -70, 0), true, false, {"mouse_input -60 -70 %d 1"}},
        // The new press's own report shows the first one let go.
        {"pressed again after the reading", reading(-60, -70, 0), false, true,
         {"mouse_input 5 6 -1 -1", "mouse_input 5 6 %d 1", "mouse_input 5 6 %d 0"}},
    };
    for (const auto& b : core_buttons) {
        for (const auto& c : cases) {
            const std::string what = std::string(b.name) + ", " + c.what;
            ASSERT_EQ(press_and_drag_out(b.sdl, b.x_mask).size(), 2u) << what;
            desktop_ = c.desktop;
            // The release has the button's bit in its state and the new press below does not, as X
            // gives the state before the event. The clear bit in the press's report is what shows
            // that the earlier press had ended.
            const system_event release(ButtonRelease, -60, -70, window_x - 60, window_y - 70, 1100, b.x_mask);
            // At (5, 6) the press is 14 pixels in y from the drag's first press at (10, 20), too
            // far for a double click, so kind 0 is expected and not 4.
            const system_event press(ButtonPress, 5, 6, window_x + 5, window_y + 6, 5000);
            std::vector<SDL_Event> then;
            if (c.released_then)
                then = {release.event, button(SDL_MOUSEBUTTONUP, b.sdl, 1, -60, -70)};
            if (c.pressed_then)
                then = {press.event, button(SDL_MOUSEBUTTONDOWN, b.sdl, 1, 5, 6)};
            EXPECT_EQ(deliver_waiting(then), with_code(c.expected, b.code)) << what;
        }
    }
}

TEST_F(sdl_input_path, a_press_sdl_drops_after_a_release_that_went_elsewhere_presses_and_drags)
{
    // The button is let go where the window never hears of it and pressed
    // on the window again before SDL is told: SDL, still taking it for
    // held, makes nothing of the press; only the window system reports it.
    const system_event back_in(EnterNotify, 50, 60, window_x + 50, window_y + 60, 3000);
    struct case_ {
        const char* how;
        std::vector<SDL_Event> before;  // read ahead of the press's report
        std::optional<gl::sdl::system_pointer_event> desktop;
        strings expected;  // %d: the button's code
    };
    // The first reading shows the button down, because by then it is pressed again: the gap is
    // visible only in the press's own report, whose state is 0. In the last case the reading shows
    // it up, but the press comes later and must not be undone by it, so no release follows the
    // drag. In the second case the release is made at (50, 60) and the press needs no closing of
    // its own.
    const case_ cases[] = {
        {"the release not found before the press",
         {},
         reading(5, 6, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK),
         {"mouse_input 5 6 -1 -1", "mouse_input 5 6 %d 1", "mouse_input 5 6 %d 0", "mouse_input 25 26 -1 -1"}},
        {"the release found by the window system's event before the press",
         {back_in.event, window_event(SDL_WINDOWEVENT_ENTER), motion(50, 60, 0)},
         std::nullopt,
         {"mouse_input 50 60 -1 -1", "mouse_input 50 60 %d 1", "update_mouse 50 60", "mouse_input 5 6 %d 0",
          "mouse_input 25 26 -1 -1"}},
        {"the release found by the reading, the press made after it", {}, reading(-60, -70, 0),
         {"mouse_input 5 6 -1 -1", "mouse_input 5 6 %d 1", "mouse_input 5 6 %d 0", "mouse_input 25 26 -1 -1"}},
    };
    for (const auto& b : core_buttons) {
        // Unlike the presses elsewhere this one has to name its button: with no SDL press
        // following, the report is the translator's only source for which button went down.
        system_event press(ButtonPress, 5, 6, window_x + 5, window_y + 6, 5000);
        press.message.msg.x11.event.xbutton.button = b.sdl;  // SDL numbers the core buttons as X does
        const system_event dragged(MotionNotify, 25, 26, window_x + 25, window_y + 26, 5010, b.x_mask);
        const system_event released(ButtonRelease, 25, 26, window_x + 25, window_y + 26, 5020, b.x_mask);
        for (const auto& c : cases) {
            const std::string what = std::string(b.name) + ", " + c.how;
            ASSERT_EQ(press_and_drag_out(b.sdl, b.x_mask).size(), 2u) << what;
            desktop_ = c.desktop;
            // SDL's moves take the button for held throughout.
            std::vector<SDL_Event> batch = c.before;
            // There is deliberately no SDL press in the batch. The press has to be made from the
            // report, and the move after it has to count as a drag with the button held.
            batch.insert(batch.end(), {press.event, dragged.event, motion(25, 26, 0)});
            for (auto& event : batch)
                if (event.type == SDL_MOUSEMOTION)
                    event.motion.state = SDL_BUTTON(b.sdl);
            EXPECT_EQ(deliver_waiting(batch), with_code(c.expected, b.code)) << what;
            // This holds even where the release was found earlier in the same batch: with the
            // button down again, passing that release on would make SDL let go of a button that is
            // really held.
            EXPECT_TRUE(translator_.take_missed_releases().empty())
                << what << ": SDL, holding the button as the window system does, is told of no release";

            // SDL's own release ends the new drag, and the next click is as ever.
            desktop_ = reading(25, 26, SDL_BUTTON(b.sdl));
            EXPECT_EQ(deliver_waiting({released.event, button(SDL_MOUSEBUTTONUP, b.sdl, 1, 25, 26)}),
                      with_code({"mouse_input 25 26 %d 1"}, b.code))
                << what;
            EXPECT_TRUE(translator_.take_missed_releases().empty()) << what;
            EXPECT_EQ(deliver({button(SDL_MOUSEBUTTONDOWN, b.sdl, 1, 7, 8), button(SDL_MOUSEBUTTONUP, b.sdl, 1, 7, 8)}),
                      with_code({"mouse_input 7 8 %d 0", "mouse_input 7 8 %d 1"}, b.code))
                << what;
        }
    }
}

TEST_F(sdl_input_path, a_press_sdl_gives_for_a_button_held_here_is_no_second_press)
{
    // SDL keeps a button's state for each source apart: a press of its own
    // for a button held here may come, after the window system's report
    // made the press already, or from another source (a touch's emulated
    // press) while the mouse holds it. The toolkit hears one press and one
    // release.
    const system_event back_in(EnterNotify, 50, 60, window_x + 50, window_y + 60, 3000);
    for (const auto& b : core_buttons) {
        system_event press(ButtonPress, 5, 6, window_x + 5, window_y + 6, 5000);
        press.message.msg.x11.event.xbutton.button = b.sdl;  // SDL numbers the core buttons as X does
        // Defined inside the loop, since the events in the table depend on the button.
        struct case_ {
            const char* what;
            std::vector<SDL_Event> batch;  // after the drag out
            strings expected;              // %d: the button's code
            int release_x;                 // where SDL's release then comes
            int release_y;
        };
        // In the first case the crossing report ends the old drag and the press's report starts a
        // new one, so SDL's press after it adds no line. In the second there is no report at all
        // and the button is held since the drag began, so the extra press leaves nothing.
        const case_ cases[] = {
            {"pressed from the window system's report, then by SDL",
             {back_in.event, window_event(SDL_WINDOWEVENT_ENTER), motion(50, 60, SDL_BUTTON(b.sdl)), press.event,
              button(SDL_MOUSEBUTTONDOWN, b.sdl, 1, 5, 6)},
             {"mouse_input 50 60 -1 -1", "mouse_input 50 60 %d 1", "update_mouse 50 60", "mouse_input 5 6 %d 0"},
             5,
             6},
            {"held since its press, pressed again by another source",
             {button(SDL_MOUSEBUTTONDOWN, b.sdl, 1, -30, -40)},
             {},
             -30,
             -40},
        };
        for (const auto& c : cases) {
            const std::string what = std::string(b.name) + ", " + c.what;
            ASSERT_EQ(press_and_drag_out(b.sdl, b.x_mask).size(), 2u) << what;
            // Says that the button is down, so the reading cannot release it and each line
            // expected comes from the batch.
            desktop_ = reading(-30, -40, SDL_BUTTON(b.sdl));
            EXPECT_EQ(deliver_waiting(c.batch), with_code(c.expected, b.code)) << what;
            const std::string release =
                "mouse_input " + std::to_string(c.release_x) + " " + std::to_string(c.release_y) + " %d 1";
            // One release has to be enough even after two presses from SDL. A count of presses
            // would leave the button held, and the click after it would then not be heard as a new
            // one.
            EXPECT_EQ(deliver({button(SDL_MOUSEBUTTONUP, b.sdl, 1, c.release_x, c.release_y)}),
                      with_code({release}, b.code))
                << what;
            EXPECT_EQ(deliver({button(SDL_MOUSEBUTTONDOWN, b.sdl, 1, 7, 8), button(SDL_MOUSEBUTTONUP, b.sdl, 1, 7, 8)}),
                      with_code({"mouse_input 7 8 %d 0", "mouse_input 7 8 %d 1"}, b.code))
                << what;
        }
    }
}

TEST_F(sdl_input_path, the_pointer_is_read_only_for_batches_that_find_a_core_button_held)
{
    // Each reading stalls the window for a round trip to the window system,
    // which on a remote display is long: nothing the window does with no
    // button held may ask for one.
    translator_ = make_translator(reader());
    // All three buttons are down in the reading, so it never releases one itself; what changes
    // from case to case is just what the batches do.
    desktop_ = reading(10, 20, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK);
    const system_event left_up(EnterNotify, 10, 20, window_x + 10, window_y + 20, 2000);
    struct case_ {
        const char* what;
        std::vector<SDL_Event> batch;
        int readings;
    };
    // What counts is whether a core button was held when the batch began. Pressing the left button
    // costs no reading in its own batch, and the next batch costs one even if it is empty or
    // brings the release. The X1 button costs none while held, since the window system's state
    // does not cover it.
    const case_ cases[] = {
        {"nothing waiting", {}, 0},
        {"moves, keys, text and the wheel",
         {motion(1, 2, 0), key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), text("a"), key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a),
          wheel(0, 1, 1, 2), window_event(SDL_WINDOWEVENT_LEAVE)},
         0},
        {"a click read whole", {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 6),
                                button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 5, 6)}, 0},
        {"after the click", {motion(3, 4, 0)}, 0},
        {"a side button pressed", {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 5, 6)}, 0},
        {"the side button held, of whose state the window system says nothing",
         {motion(7, 8, SDL_BUTTON_X1MASK)}, 0},
        {"the side button let go", {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1, 1, 7, 8)}, 0},
        {"the left button pressed", {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 20)}, 0},
        {"the left button held, nothing waiting", {}, 1},
        {"a drag with the left button", {motion(12, 22, SDL_BUTTON_LMASK)}, 1},
        {"the left button let go", {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 12, 22)}, 1},
        {"after the release", {motion(13, 23, 0)}, 0},
        {"the right button pressed and held", {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 10, 20)}, 0},
        // The window system's own event shows it let go elsewhere.
        {"the right button found up", {left_up.event, motion(10, 20, SDL_BUTTON_RMASK)}, 1},
        {"after the release found", {}, 0},
    };
    for (const auto& c : cases) {
        // Counts start anew for each batch, while the translator's held buttons carry over.
        readings_ = 0;
        deliver_waiting(c.batch);
        EXPECT_EQ(readings_, c.readings) << c.what;
    }
}

TEST_F(sdl_input_path, keys_repeat_as_presses_and_release_once)
{
    // In the toolkit's terms kind 1 is a press and 3 a release. The repeat arrives as a second
    // press with the same kind. The character comes from the text event alone, so two key downs
    // still give one character.
    EXPECT_EQ(deliver({key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0, 1),
                       text("a"), key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a)}),
              (strings{"keyboard_event 65 1", "keyboard_event 65 1", "treat_char_input 97", "keyboard_event 65 3"}));
}

TEST_F(sdl_input_path, text_above_127_arrives_as_its_code_page_byte)
{
    // One text event with two characters gives two calls, one byte each; the UTF-8 bytes
    // themselves, five in all, do not get through.
    EXPECT_EQ(deliver({text("\xC3\xA9\xE2\x82\xAC")}), (strings{"treat_char_input 233", "treat_char_input 128"}));
}

TEST_F(sdl_input_path, a_left_double_click_is_kind_4_and_a_right_one_is_not_handled)
{
    EXPECT_EQ(deliver({button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 6),
                       button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 5, 6),
                       button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 5, 6),
                       button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 5, 6)}),
              (strings{"mouse_input 5 6 0 0", "mouse_input 5 6 0 1", "mouse_input 5 6 0 4", "mouse_input 5 6 0 1"}));
    // Four events but three lines: the second press arrives as a double-click message, for which
    // the toolkit hears nothing with this button, so a release follows without a press ahead of
    // it.
    EXPECT_EQ(deliver({button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 5, 6),
                       button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 5, 6),
                       button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 5, 6),
                       button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 5, 6)}),
              (strings{"mouse_input 5 6 2 0", "mouse_input 5 6 2 1", "mouse_input 5 6 2 1"}));
}

TEST_F(sdl_input_path, a_drag_moves_with_button_and_kind_minus_one)
{
    // The same SDL event takes two ways: a move with no button held becomes update_mouse, one with
    // a button held becomes mouse_input with -1 for both button and kind.
    EXPECT_EQ(deliver({motion(1, 2, 0), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 2),
                       motion(3, 4, SDL_BUTTON_LMASK), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 3, 4)}),
              (strings{"update_mouse 1 2", "mouse_input 1 2 0 0", "mouse_input 3 4 -1 -1", "mouse_input 3 4 0 1"}));
}

TEST_F(sdl_input_path, the_wheel_reaches_the_toolkit_at_window_coordinates)
{
    // The position makes a round trip: (10, 20) goes out as desktop (110, 70) in the wheel
    // message, and the window's place is taken off again before the toolkit gets it. Kind 5 is a
    // turn up and 6 a turn down, both with 1 as the button.
    EXPECT_EQ(deliver({wheel(0, 1, 10, 20), wheel(0, -1, 30, 40)}),
              (strings{"mouse_input 10 20 1 5", "mouse_input 30 40 1 6"}));
}

TEST_F(sdl_input_path, ctrl_shift_alt_f11_blocks_and_unblocks_keys_and_mouse)
{
    const Uint16 all = KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT;
    // The three modifiers arrive as ordinary presses, but the F11 that completes the combination
    // is used up by the window manager and leaves no line.
    EXPECT_EQ(deliver({key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
                       key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LCTRL | KMOD_LSHIFT),
                       key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, all),
                       key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11, all)}),
              (strings{"keyboard_event 17 1", "keyboard_event 16 1", "keyboard_event 18 1"}));
    EXPECT_TRUE(gl::gl_window_manager::instance()->is_key_blocking());

    // While blocked, keys, moves, buttons and the wheel leave no line, and neither does the
    // release of F11. The typed character still gets through.
    EXPECT_EQ(deliver({key(SDL_KEYUP, SDL_SCANCODE_F11, SDLK_F11, all), key(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b),
                       text("b"), motion(5, 5, 0), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 5),
                       wheel(0, 1, 5, 5)}),
              (strings{"treat_char_input 98"}));

    // The same combination ends the blocking. The modifiers are taken from the event, so they need
    // not be pressed again, even though the key and text events between came without them. This
    // press too is kept from the toolkit, but its release below arrives, as blocking is off by
    // then.
    EXPECT_EQ(deliver({key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11, all)}), strings{});
    EXPECT_FALSE(gl::gl_window_manager::instance()->is_key_blocking());
    EXPECT_EQ(deliver({key(SDL_KEYUP, SDL_SCANCODE_F11, SDLK_F11, all)}), (strings{"keyboard_event 122 3"}));
}

TEST_F(sdl_input_path, focus_is_handled_and_close_ends_the_loop)
{
    // Neither event leaves a line with the toolkit: gaining focus is not recorded, and closing
    // shows in the message queue instead.
    EXPECT_EQ(deliver({window_event(SDL_WINDOWEVENT_FOCUS_GAINED), window_event(SDL_WINDOWEVENT_CLOSE)}), strings{});
    window_message next;
    // False from get is the sign to leave the message loop. The message is still filled in, and it
    // is the quit that closing the window led to.
    EXPECT_FALSE(gl::message_queue::instance()->get(next, 1000));
    EXPECT_EQ(next.message, wm_quit);
}

}  // namespace
}  // namespace kelo
