// A toggle's mouse and keys, and its in-place label editor.
#include "kelo/gl/ui/wixel/toggle.h"

#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/shortcut.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/kelo_assert.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

constexpr std::int32_t text_cursor = 32513;
// The second event that closes the label editor, beside a text change; unlike that one it discards
// the typed text.
constexpr std::int32_t popup_displaced = 23;

}  // namespace

// Drops the extra icon's half of the press state. The body's half, pressed_ and press_began_here_,
// is separate, and mouse_event() resets it beside these calls.
void toggle::clear_extra_icon_press()
{
    extra_icon_pressed_inside_ = false;
    extra_icon_press_in_progress_ = false;
}

void toggle::mouse_on(const point& local)
{
    hover_ = true;
    if (extra_icon_shown_)
        extra_icon_hovered_ = in_extra_icon(local);
}

void toggle::mouse_out()
{
    hover_ = false;
    extra_icon_hovered_ = false;
}

// Follows the left button through one of two gestures, told apart by where the press landed: on
// the extra icon or on the body. A drag only updates the pressed look, and the release decides
// whether an event goes out. The four handled states return true even when nothing changes; other
// buttons and states are left to the caller.
bool toggle::mouse_event(mouse_state& m)
{
    if (m.button != 0)
        return false;
    switch (m.state) {
    case mouse_state::pressed:
        // Flags left by a gesture whose release never arrived must not leak into this one.
        clear_extra_icon_press();
        pressed_ = false;
        press_began_here_ = false;
        if (in_extra_icon(m.local_position)) {
            extra_icon_pressed_inside_ = true;
            extra_icon_press_in_progress_ = true;
            return true;
        }
        // The focus may bring a press made elsewhere (a modal window keeps
        // it): such a press is none of the toggle's.
        press_began_here_ = inside_closed(m.local_position, size_);
        pressed_ = press_began_here_;
        // In this mode the press itself acts. The release branch tests the same flag, so one click
        // does not select twice.
        if (press_began_here_ && action_on_mouse_down_) {
            select();
            throw_value_event();
        }
        return true;
    case mouse_state::double_click:
        // The release that follows flips nothing.
        clear_extra_icon_press();
        // With press_began_here_ false the next release skips select(), so press, release, double
        // click, release toggles once and not twice.
        pressed_ = false;
        press_began_here_ = false;
        // On the icon a double click counts as another press, so its release throws a further icon
        // event.
        if (in_extra_icon(m.local_position)) {
            extra_icon_pressed_inside_ = true;
            extra_icon_press_in_progress_ = true;
            return true;
        }
        if (editable_)
            open_label_editor();
        return true;
    case mouse_state::released:
        // Judged where the release is: the last move may not have come.
        if (!extra_icon_press_in_progress_) {
            if (!action_on_mouse_down_ && press_began_here_ && inside_closed(m.local_position, size_)) {
                select();
                throw_value_event();
            }
        } else if (in_extra_icon(m.local_position)) {
            throw_extra_icon_event();
        }
        clear_extra_icon_press();
        pressed_ = false;
        press_began_here_ = false;
        return true;
    case mouse_state::dragged:
        // A press stays with the part it began on: sliding from the icon onto the body never makes
        // the body look pressed, nor the reverse.
        if (extra_icon_press_in_progress_)
            extra_icon_pressed_inside_ = in_extra_icon(m.local_position);
        else
            pressed_ = press_began_here_ && inside_closed(m.local_position, size_);
        return true;
    default:
        return false;
    }
}

// The base item gets the key first. F2 without modifiers opens the editor, but the result is still
// false, so the caller sees the key as unused.
bool toggle::key_event(std::int32_t key, const std::int32_t& key_state)
{
    if (item::key_event(key, key_state))
        return true;
    wixel_interface* ui = wixel_interface::current();
    const key_modifiers_state keys = ui ? ui->platform().modifier_keys() : key_modifiers_state{};
    if (key_state == 1 && editable_ && key == shortcut_keys::f2_key_code && !keys.ctrl && !keys.alt && !keys.shift)
        open_label_editor();
    return false;
}

// Puts an editable label in a pop-up over the toggle and gives it the focus. It does nothing when
// the toggle is not editable, is being edited already, or there is no interface.
void toggle::open_label_editor()
{
    if (!editable_ || editing_)
        return;
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    KELO_ASSERT(label_editor_w_ == 0);
    editing_ = true;
    previous_label_ = label_;

    // Events of a toggle that is gone are dropped, also the editor's last
    // text, which its destructor still sends.
    const std::weak_ptr<const void> alive = lifetime();
    // The editor and its box share this callback, so a text change and a displacement both end in
    // on_label_editor_event(), whichever of them sends it.
    const auto callback = [this, alive](event& e) {
        if (!alive.expired())
            on_label_editor_event(e);
    };
    auto* editor = new label(label_, invalid_id);
    editor->set_editable(true);
    editor->set_cursor(text_cursor);
    editor->set_edit_enable(true);
    editor->set_auto_resize(true);
    editor->set_auto_resize(false);
    editor->set_callback(callback);

    label_editor_w_ = std::make_unique<pop_up>(this);
    pop_up& box = *label_editor_w_;
    box.set_callback(callback);
    box.set_edge_margin(0);
    const point p = global_position();
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    // Centres the editor on the toggle but never starts it left of the toggle. With p.x 100 and w
    // 60, an editor 40 wide goes to 110; one 100 wide would go to 80 and is held at 100.
    box.set_position(std::max(p.x, p.x + w / 2 - editor->width() / 2), p.y + h / 2 - editor->height() / 2);
    box.insert_item(static_cast<item*>(editor));
    ui->set_popup(&box);
    ui->set_focus(editor);
}

// Ends the editing for both closing events; other events leave the editor open. The toggle owns
// the box and the interface only points to it, so the interface lets go of it before it is
// destroyed.
void toggle::on_label_editor_event(event& e)
{
    if (e.event_type != event_kind::text_changed && e.event_type != popup_displaced)
        return;
    wixel_interface* ui = wixel_interface::current();
    // A pop-up that displaced the editor stays open: only the editor's own is dropped.
    if (ui && label_editor_w_ && ui->get_active_popup() == label_editor_w_.get())
        ui->set_popup(nullptr);
    if (label_editor_w_) {
        // A displaced editor's last text is not taken, nor passed to the application.
        for (item* child : label_editor_w_->get_children())
            child->set_callback([](event&) {});
        label_editor_w_.reset();
    }
    // The toggle takes the focus back only if nobody has it; an item that gained it meanwhile
    // keeps it.
    if (ui && !ui->get_focus_item())
        ui->set_focus(this);
    // Cleared before the label event, since open_label_editor() refuses to run while it is set.
    editing_ = false;
    if (e.event_type == event_kind::text_changed) {
        set_label(e.s_value);
        throw_label_event();
    }
}

}  // namespace kelo::wixel
