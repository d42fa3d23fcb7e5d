/*
 * Builds a dialog from a label, an optional extra item and a row of buttons, and fits it to the
 * program's window. Construction ends in fit_to_window and keep_in_window runs it again; it shapes
 * the text for the width, then has fit_height bound the height, with a scrolling pane if needed. A
 * button's callback and a matching key both end in press, which posts the events only while armed_
 * is set.
 */
#include "kelo/gl/ui/wixel/message_box.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/key_transition.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kelo::wixel {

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

// The order matters: the least size is read before any content is inserted, the insertions set the
// sequence of text, extra item and buttons, and the fit comes last because it measures the
// finished box.
void message_box::build()
{
    edge_margin_ = 10;
    inner_spacing_ = 10;
    set_minimizable(false);
    restore();
    // Ctrl+F4 cannot close it: only an answer does.
    set_closable(false, close_button_skin_);
    least_size_ = min_size();
    add_text();
    if (extra_item_)
        insert_item(extra_item_);
    add_buttons();
    fit_to_window();
}

std::optional<extent> message_box::largest_fit() const
{
    const wixel_interface* ui = wixel_interface::current();
    const extent area = ui ? ui->window_area().size : extent{};
    // Without a usable area there is no limit to fit to, and the callers leave the box as it is.
    // With a margin of 10, an 800 by 600 window allows 780 by 580.
    if (area.width < 1 || area.height < 1)
        return std::nullopt;
    // As large as the window leaves room for, with a margin clear on every side.
    return extent{std::max(area.width - 2 * edge_margin_, 1), std::max(area.height - 2 * edge_margin_, 1)};
}

void message_box::add_text()
{
    if (text_.empty())
        return;
    text_label_ = new label("", invalid_id);
    text_label_->set_label_mode(2);
    text_label_->set_label(text_);
    insert_item(static_cast<item*>(text_label_));
}

void message_box::keep_in_window(window_change change)
{
    // The fit comes before the base class's handling, so that works with the new size.
    fit_to_window();
    widget::keep_in_window(change);
}

void message_box::fit_to_window()
{
    const std::optional<extent> largest = largest_fit();
    if (!largest || largest == fitted_to_)
        return;
    fitted_to_ = largest;
    // The least width is capped too, so that the minimum cannot exceed the maximum: a title bar
    // needing 200 in a window allowing 150 makes both 150.
    set_size_limits({std::min(least_size_.width, largest->width), least_size_.height},
                    {largest->width, max_size().height});
    if (text_label_)
        shape_text(text_room(largest->width));
    fit_height(*largest);
}

std::int32_t message_box::text_room(std::int32_t box_width) const
{
    // A box 780 wide with margins of 10 leaves 760 for the lines, less the scroll bar's room once
    // the pane exists.
    return box_width - 2 * edge_margin_ - (text_pane_ ? scroll_bar_room : 0);
}

void message_box::shape_text(std::int32_t room)
{
    // Unwrapped first, as a label of its own: the widest the text asks for.
    text_label_->set_auto_resize(true);
    text_label_->set_text_alignment(0, 0);
    text_label_->set_label_mode(2);
    if (room < 1 || text_label_->width() <= room)
        return;
    // Wider than the window allows, the text wraps at the room there is:
    // every word stays in sight (a path broken between its characters).
    text_label_->set_auto_resize(false);
    text_label_->set_text_alignment(1, 0);
    // The width has to be set before the wrapping mode, and the label's measured height is read
    // only after it, since that height depends on where the lines break.
    text_label_->set_size(room, text_label_->height());
    text_label_->set_label_mode(8);
    // As tall as its wrapped lines: the buttons come below the last.
    text_label_->set_size(room, text_label_->get_label_size().height);
}

void message_box::fit_height(const extent& largest)
{
    // Once a pane exists the early return no longer applies, even when the box fits, so that the
    // pane's limit is raised again when the window grows.
    if (!text_label_ || (!text_pane_ && height() <= largest.height))
        return;
    if (!text_pane_)
        make_text_pane(largest.width);
    // What the box needs besides the pane is fixed for this step. If the box is 700 high with a
    // pane of 600, the rest is 100, and a limit of 580 gives the pane 480, though not less than
    // its own minimum.
    const std::int32_t rest = height() - text_pane_->height();
    const std::int32_t room = std::max(largest.height - rest, text_pane_->min_size().height);
    text_pane_->set_size_limits(text_pane_->min_size(), {no_limit, room});
}

void message_box::make_text_pane(std::int32_t widest)
{
    text_pane_ = new widget("", invalid_id, true, false, true, {0, 0});
    text_pane_->set_edge_margin(0);
    text_pane_->set_inner_spacing(0);
    text_pane_->set_scroll_modes(scroll_never, scroll_when_needed);
    // The label goes on living in the pane, so the removal must not delete it.
    remove_item(text_label_, false);
    text_pane_->insert_item(static_cast<item*>(text_label_));
    // Index 0 puts the pane where the label was, ahead of the extra item and the buttons.
    insert_item(0, text_pane_);
    // The scroll bar beside the text stays within the box's width.
    shape_text(text_room(widest));
}

void message_box::add_buttons()
{
    button_row_ = new widget("", invalid_id, true, false, true, {0, 0});
    button_row_->set_items_layout(1);
    // A box without any labelled answer would offer no button to close it, so the first slot
    // becomes an \"Ok\" that reports 0.
    if (std::all_of(buttons_.begin(), buttons_.end(), [](const message_box_button& b) { return b.text.empty(); }))
        buttons_[0] = {"Ok", 0, event(), -1};
    using handler = void (message_box::*)(const event&);
    const handler handlers[] = {&message_box::on_button_1, &message_box::on_button_2, &message_box::on_button_3,
                                &message_box::on_button_4};
    for (std::size_t k = 0; k < buttons_.size(); ++k) {
        if (buttons_[k].text.empty())
            continue;
        auto* answer = new button(buttons_[k].text, invalid_id);
        // The handler is picked by slot, not by the number of buttons made, so an empty slot does
        // not shift the later answers: with slots 0 and 2 filled, the second button still calls
        // on_button_3.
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
    // The box stays alive while it fades out after hide, so a later click or key can still arrive
    // here and must not answer again.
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
    // The base class gets the key in each case, but its result does not stop an answer's key from
    // being matched below. If two answers share a key, the lower slot wins.
    const bool handled = widget::key_event(key, key_state);
    if (key_state != key_transition::first_press)
        return handled;
    for (std::size_t k = 0; k < buttons_.size(); ++k) {
        if (buttons_[k].key != -1 && buttons_[k].key == key) {
            press(k);
            return true;
        }
    }
    return handled;
}

void popup_alone(wixel_interface& ui, container* box, bool centre)
{
    // Hidden at once, each hands the keyboard back before the new box takes it.
    for (container* open : std::vector<container*>(ui.get_popups()))
        if (open != box && open->visible())
            open->hide();
    // The loop above runs over a copy of the popup list, so hiding a box cannot disturb the
    // iteration if the list changes.
    ui.popup(box, centre);
}

}  // namespace kelo::wixel
