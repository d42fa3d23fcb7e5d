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
// program's window: a longer text wraps at the window's width. It answers one press only: the
// button's action event, then the box's result event (type 20, the answer's
// value), then it hides. Shown through the interface's popup, which owns it
// and deletes it once it has faded out.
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

private:
    void build();
    // The widest the box may be in the program's window; none while the
    // window's size is unknown.
    std::optional<std::int32_t> widest_fit() const;
    void add_text(std::optional<std::int32_t> widest);
    void add_buttons();
    void press(std::size_t index);

    std::string title_;
    std::string text_;
    item* extra_item_ = nullptr;  // owned, as a child
    std::array<message_box_button, 4> buttons_;
    bool armed_ = true;
    widget* button_row_ = nullptr;  // a child
};

}  // namespace kelo::wixel
