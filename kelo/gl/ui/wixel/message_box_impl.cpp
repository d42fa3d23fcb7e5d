#include "kelo/gl/ui/wixel/message_box.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <optional>

namespace kelo::wixel {

namespace {

constexpr std::int32_t first_press = 1;

}  // namespace

message_box::message_box(std::string title, std::string text, std::int32_t id, point position, bool modal,
                         message_box_button first, message_box_button second, item* extra)
    : widget(title, id, true, true, false, position), title_(std::move(title)), text_(std::move(text)),
      extra_item_(extra), buttons_{std::move(first), std::move(second), {}, {}}
{
    set_modal(modal);
    build();
}

message_box::message_box(std::string title, std::string text, std::int32_t id, point position, bool modal,
                         message_box_button first, item* extra)
    : widget(title, id, true, true, false, position), title_(std::move(title)), text_(std::move(text)),
      extra_item_(extra), buttons_{std::move(first), {}, {}, {}}
{
    set_modal(modal);
    build();
}

message_box::~message_box()
{
    // Its destructor takes it out of the box.
    delete extra_item_;
    extra_item_ = nullptr;
}

void message_box::build()
{
    edge_margin_ = 10;
    inner_spacing_ = 10;
    set_minimizable(false);
    restore();
    // Ctrl+F4 cannot close it: only an answer does.
    set_closable(false, close_button_skin_);
    const std::optional<std::int32_t> widest = widest_fit();
    add_text(widest);
    if (extra_item_)
        insert_item(extra_item_);
    add_buttons();
    if (widest && width() > *widest)
        set_size_limits({std::min(min_size().width, *widest), min_size().height}, {*widest, max_size().height});
}

std::optional<std::int32_t> message_box::widest_fit() const
{
    const wixel_interface* ui = wixel_interface::current();
    const std::int32_t area = ui ? ui->window_area().size.width : 0;
    if (area < 1)
        return std::nullopt;
    // As wide as the window leaves room for, with a margin's width clear on either side.
    return std::max(area - 2 * edge_margin_, 1);
}

void message_box::add_text(std::optional<std::int32_t> widest)
{
    if (text_.empty())
        return;
    label text("", invalid_id);
    text.set_label_mode(2);
    text.set_label(text_);
    // Wider than the window allows, the text wraps at the room there is:
    // every word stays in sight (a path broken between its characters).
    const std::int32_t room = widest ? *widest - 2 * edge_margin_ : 0;
    if (widest && room > 0 && text.width() > room) {
        text.set_auto_resize(false);
        text.set_text_alignment(1, 0);
        text.set_size(room, text.height());
        text.set_label_mode(8);
        text.set_size(room, text.get_label_size().height);
    }
    insert_item(text);
}

void message_box::add_buttons()
{
    button_row_ = new widget("", invalid_id, true, false, true, {0, 0});
    button_row_->set_items_layout(1);
    if (std::all_of(buttons_.begin(), buttons_.end(), [](const message_box_button& b) { return b.text.empty(); }))
        buttons_[0] = {"Ok", 0, event(), -1};
    using handler = void (message_box::*)(const event&);
    const handler handlers[] = {&message_box::on_button_1, &message_box::on_button_2, &message_box::on_button_3,
                                &message_box::on_button_4};
    for (std::size_t k = 0; k < buttons_.size(); ++k) {
        if (buttons_[k].text.empty())
            continue;
        auto* answer = new button(buttons_[k].text, invalid_id);
        const handler h = handlers[k];
        answer->set_callback([this, h](event& e) { (this->*h)(e); });
        button_row_->insert_item(static_cast<item*>(answer));
    }
    insert_item(static_cast<item*>(button_row_));
}

void message_box::on_button_1(const event&)
{
    press(0);
}

void message_box::on_button_2(const event&)
{
    press(1);
}

void message_box::on_button_3(const event&)
{
    press(2);
}

void message_box::on_button_4(const event&)
{
    press(3);
}

void message_box::press(std::size_t index)
{
    if (!armed_)
        return;
    const message_box_button& answer = buttons_[index];
    if (answer.has_action())
        throw_event(answer.action);
    throw_event(event(type_code, id_, answer.value));
    armed_ = false;
    hide();
}

bool message_box::key_event(std::int32_t key, const std::int32_t& key_state)
{
    const bool handled = widget::key_event(key, key_state);
    if (key_state != first_press)
        return handled;
    for (std::size_t k = 0; k < buttons_.size(); ++k) {
        if (buttons_[k].key != -1 && buttons_[k].key == key) {
            press(k);
            return true;
        }
    }
    return handled;
}

}  // namespace kelo::wixel
