// A button's clicks, confirmation and layout block.
#include "kelo/gl/ui/wixel/button.h"

#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <istream>
#include <ostream>

namespace kelo::wixel {

namespace {

// The ASCII codes of carriage return and escape, given to the OK and Cancel choices of the
// confirmation box.
constexpr std::int32_t key_enter = 13;
constexpr std::int32_t key_escape = 27;

}  // namespace

button::button(std::string name, std::int32_t id) : item(name, id) {}

button::~button() = default;

void button::set_ask_confirmation(bool ask, const std::string& message)
{
    ask_confirmation_ = ask;
    confirmation_message_ = message;
}

event button::click_event() const
{
    event e;
    e.type = type_code;
    e.event_type = event_kind::activation;
    e.id = id_;
    return e;
}

// Throws the click at once, or puts it into the OK choice of a message box when confirmation is
// asked for. Cancel carries a default event instead. Without an interface there is nothing to show
// the box, and the click is dropped.
void button::select()
{
    if (!ask_confirmation_) {
        throw_event(click_event());
        return;
    }
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    event e = click_event();
    // This event travels in the box rather than through throw_event() here, so the button's string
    // id is added to it by hand.
    e.string_id = string_id_;
    auto* box = new message_box("Confirmation Box", confirmation_message_, invalid_id, last_mouse_position_, true,
                                {"OK", 1, e, key_enter}, {"Cancel", 0, event(), key_escape}, nullptr);
    // The raw pointer is handed over here and neither kept nor deleted by the button.
    ui->popup(box, false);
}

// Called from on_draw(), so a held button throws one click per drawn frame. It throws directly,
// since going through select() would open another box on every frame when confirmation is on.
void button::repeat_while_held()
{
    if (!pressed_ || !send_event_on_button_hold_)
        return;
    throw_event(click_event());
    // The click repeats frame by frame for as long as the button is held.
    if (wixel_interface* ui = wixel_interface::current())
        ui->request_frame();
}

bool button::mouse_event(mouse_state& m)
{
    // Recorded before the button test, so it follows events of other mouse buttons too; select()
    // places the confirmation box by it.
    last_mouse_position_ = m.position;
    if (m.button != 0)
        return false;
    switch (m.state) {
    case mouse_state::pressed:
    case mouse_state::double_click:
        // The focus may bring a press made elsewhere (a modal window keeps
        // it): such a press is none of the button's.
        press_began_here_ = inside_closed(m.local_position, size_);
        // A double click takes this path as well, so with action_on_mouse_down_ its second press
        // selects again.
        pressed_ = press_began_here_;
        if (press_began_here_ && action_on_mouse_down_)
            select();
        return true;
    case mouse_state::released: {
        // The click is worked out before the flags are cleared, and they are cleared before
        // select() runs, so whatever select() sets off finds the button at rest.
        const bool click = press_began_here_ && !action_on_mouse_down_ && inside_closed(m.local_position, size_);
        pressed_ = false;
        press_began_here_ = false;
        if (click)
            select();
        return true;
    }
    case mouse_state::dragged:
        // Dragging out releases the look and dragging back in restores it, because
        // press_began_here_ stays set until the release.
        pressed_ = press_began_here_ && inside_closed(m.local_position, size_);
        return true;
    default:
        return false;
    }
}

// The spaces around the tags matter: load() reads the block word by word, and a tag joined to a
// value would not be recognised.
void button::save(std::ostream& stream)
{
    stream << "<button>\n";
    stream << "<button_item> ";
    item::save(stream);
    stream << " </button_item> ";
    stream << "<action_on_mouse_down> " << action_on_mouse_down_ << " </action_on_mouse_down> ";
    stream << "<send_event_on_button_hold> " << send_event_on_button_hold_ << " </send_event_on_button_hold> ";
    stream << "</button>\n";
}

void button::load(std::istream& stream)
{
    using namespace layout_file;
    // A bare item block is read as the button's own.
    if (peek_word(stream) == "<item>") {
        // The opening word was only peeked at, so item::load() still finds its own tag in the
        // stream.
        item::load(stream);
        return;
    }
    if (!open_block(stream, "<button>"))
        return;
    // Values are matched by tag, so their order is free, and a missing tag leaves the current
    // setting as it is.
    read_block(stream, "<button>", [&](const std::string& token) {
        if (token == "<button_item>") {
            item::load(stream);
            expect(stream, "</button_item>");
        } else if (token == "<action_on_mouse_down>") {
            read_value(stream, token, action_on_mouse_down_);
        } else if (token == "<send_event_on_button_hold>") {
            read_value(stream, token, send_event_on_button_hold_);
        }
    });
}

}  // namespace kelo::wixel
