// The container's in-place title editor and the reference sizes that
// leaving the maximised state goes back to.
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/attached_item.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/kelo_assert.h"
#include "kelo/system/cursor_ids.h"

namespace kelo::wixel {

namespace {

constexpr std::int32_t popup_closed = 23;

// The pop-up that holds the title editor: keys its label leaves unused go
// on to the container it edits.
class title_editor_box final : public container, public attached_item {
public:
    explicit title_editor_box(item* owner) : container("", invalid_id, true, false, true, {0, 0}), owner_(owner) {}
    std::int32_t type() const override { return item_type::pop_up; }
    item* get_attached_item() const override { return owner_; }

private:
    item* owner_ = nullptr;
};

}  // namespace

void container::save_reference_sizes()
{
    old_size_ = size_;
    old_content_size_ = content_size_;
    save_descendant_reference_sizes();
}

void container::save_descendant_reference_sizes()
{
    for (item* child : children_) {
        auto* inner = dynamic_cast<container*>(child);
        if (!inner)
            continue;
        // A container that resizes itself needs no reference, its children may.
        if (inner->auto_resize())
            inner->save_descendant_reference_sizes();
        else
            inner->save_reference_sizes();
    }
}

void container::start_title_edit()
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui || !title_editable_ || editing_title_)
        return;
    KELO_ASSERT(label_editor_w_ == 0);
    editing_title_ = true;
    previous_label_ = label_;

    // The handler outlives neither this container nor a late event of the
    // editor's label, which reports its text as it goes.
    const auto handler = [this, alive = lifetime()](event& e) {
        if (!alive.expired())
            on_title_editor_event(e);
    };
    auto* editor = new label(label_, invalid_id);
    editor->set_editable(true);
    editor->set_cursor(cursor_id::text_beam);
    editor->set_edit_enable(true);
    editor->set_auto_resize(true);
    editor->set_auto_resize(false);
    editor->set_callback(handler);

    label_editor_w_ = std::make_unique<title_editor_box>(this);
    label_editor_w_->set_callback(handler);
    label_editor_w_->set_edge_margin(0);
    const point at = global_position();
    label_editor_w_->set_position(at.x, at.y);
    label_editor_w_->insert_item(editor);

    ui->set_popup(label_editor_w_.get());
    ui->set_focus(editor);
}

void container::on_title_editor_event(const event& e)
{
    // Only the first end counts: the label still reports its text as the
    // editor goes.
    if ((e.event_type != event_kind::text_changed && e.event_type != popup_closed) || !editing_title_)
        return;
    wixel_interface* ui = wixel_interface::current();
    // Another pop-up that replaced the editor stays open.
    if (ui && label_editor_w_ && ui->get_active_popup() == label_editor_w_.get())
        ui->set_popup(nullptr);
    label_editor_w_.reset();
    // The keys go back to the window whose title was edited.
    if (ui && !ui->get_focus_item())
        ui->set_focus(this);
    editing_title_ = false;
    if (e.event_type == event_kind::text_changed) {
        set_label(e.s_value);
        throw_event(event_kind::text_changed);
    }
}

}  // namespace kelo::wixel
