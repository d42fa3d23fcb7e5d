#pragma once

#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/widget.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelo::wixel {

// One answer of a message box, copied by value: its label (empty: no
// button), the value the box reports, the action event posted first when
// set, and the virtual key that presses it (-1 none).
struct message_box_button {
    std::string text;
    std::int32_t value = 0;
    event action;
    std::int32_t key = -1;

    // An action is set when its event kind or its type differs from a default event's.
    bool has_action() const { return action.event_type != -1 || action.type != 0; }
};

// The toolkit's dialog: a titled widget with a text, an optional extra item
// and a row of one to four answer buttons. It is never wider than the
// program's window: a longer text wraps at the window's width. Nor is it
// taller: a text that would make it so scrolls in a pane of the height the
// title bar and the buttons leave, and they stay in sight. It answers one
// press only: the button's action event, then the box's result event (type
// 20, the answer's value), then it hides. Shown through the interface's popup, which owns it
// and deletes it once it has faded out.
class wixel_interface;

class message_box : public widget {
public:
    static constexpr std::int32_t type_code = 20;

    // A confirmation box with two answers.
    message_box(std::string title, std::string text, std::int32_t id, point position, bool modal,
                message_box_button first, message_box_button second, item* extra);
    // An information box with one answer ("Ok" when it has no text).
    message_box(std::string title, std::string text, std::int32_t id, point position, bool modal,
                message_box_button first, item* extra);
    ~message_box() override;

    std::int32_t type() const override { return type_code; }
    // A first press of an answer's key presses it.
    bool key_event(std::int32_t key, const std::int32_t& key_state) override;

    // The answer buttons' click handlers, in button order.
    virtual void on_button_1(const event& e);
    virtual void on_button_2(const event& e);
    virtual void on_button_3(const event& e);
    virtual void on_button_4(const event& e);

    const std::string& get_title() const { return title_; }
    const std::string& get_text() const { return text_; }
    const std::array<message_box_button, 4>& get_buttons() const { return buttons_; }
    bool is_armed() const { return armed_; }
    item* get_extra_item() const { return extra_item_; }
    // The row that holds the answer buttons.
    widget* get_button_row() const { return button_row_; }
    // The label that shows the text; null without text.
    label* get_text_label() const { return text_label_; }
    // The pane that scrolls the text, once the box has needed one; null before.
    widget* get_text_pane() const { return text_pane_; }

    // Fits itself to the program's window first (see fit_to_window).
    void keep_in_window(window_change change) override;

private:
    void build();
    // The largest the box may be in the program's window; none while the
    // window's size is unknown.
    std::optional<extent> largest_fit() const;
    void add_text();
    // The box made as it would open in the program's window now: its text
    // wrapped anew at the window's width (unwrapped where it fits), its
    // width bound to the window's, its text's height fitted (see
    // fit_height). Nothing while the window's size is unknown or since the
    // last fit to that size.
    void fit_to_window();
    // The text unwrapped, then broken into lines of at most `room` pixels
    // when it is wider.
    void shape_text(std::int32_t room);
    // The room for the text's lines in a box of that width, beside the
    // scroll bar of its pane when it has one.
    std::int32_t text_room(std::int32_t box_width) const;
    // A box taller than the window allows moves its text into a pane that
    // scrolls; the pane takes the height the rest of the box leaves, and
    // grows back with the window up to the whole text.
    void fit_height(const extent& largest);
    void make_text_pane(std::int32_t widest);
    void add_buttons();
    void press(std::size_t index);

    // The box's own least size (its title bar's width), before the window bounds it.
    extent least_size_{};
    // The largest size of the last fit; none before the first.
    std::optional<extent> fitted_to_;
    std::string title_;
    std::string text_;
    item* extra_item_ = nullptr;  // owned, as a child
    std::array<message_box_button, 4> buttons_;
    bool armed_ = true;
    widget* button_row_ = nullptr;  // a child
    label* text_label_ = nullptr;   // a child, or the text pane's
    widget* text_pane_ = nullptr;   // a child
};

// Opens the box through the interface's popup in place of any other box still
// open there: a program that shows one box at a time shows the latest.
void popup_alone(wixel_interface& ui, container* box, bool centre);

}  // namespace kelo::wixel
