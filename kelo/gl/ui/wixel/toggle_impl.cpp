// A toggle's state, looks, size, label and events.
#include "kelo/gl/ui/wixel/toggle.h"

#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <array>

namespace kelo::wixel {

namespace {

// Keeps a toggle's state and works out its width, its fitted label and where that label goes.
// compute_size sets the width, update_label then cuts the label to the room left by the icons, and
// label_place turns the result into the position used for drawing. Changing the value and
// reporting it are separate: select only flips it, and listeners hear of it through
// throw_value_event. Incoming events are applied without sending new ones from here.
constexpr std::array<std::int32_t, 13> shape_looks{7, 15, 16, 18, 46, 57, 78, 108, 122, 123, 171, 181, 182};

}  // namespace

// The icon is centred in height and ends 4 pixels before the right edge. For a 100 x 30 toggle and
// a 16 x 16 icon, x from 81 to 95 and y from 8 to 22 are inside. At a width of 8 or less no point
// is.
bool in_extra_icon_zone(const point& local, const extent& toggle_size, const extent& icon_size)
{
    const std::int32_t w = toggle_size.width;
    const std::int32_t h = toggle_size.height;
    const std::int32_t iw = std::min(w - 8, icon_size.width);
    const std::int32_t ih = std::min(h - 4, icon_size.height);
    return local.x > w - iw - 4 && local.x < w - 4 && local.y > h / 2 - ih / 2 && local.y < h / 2 + ih / 2;
}

toggle_label_place place_toggle_label(const toggle_label_input& in)
{
    const std::int32_t w = in.size.width;
    const std::int32_t h = in.size.height;
    std::int32_t x0 = 4;
    std::int32_t y0 = 0;
    std::int32_t aw = w;
    std::int32_t ah = h;
    // A wide toggle keeps a square of its height on the left for the icon: at height 24 the label
    // starts from x 32. A tall one keeps the square at the top, and a toggle with equal sides
    // reserves nothing.
    if (in.icon && w > h) {
        x0 = h + 8;
        aw = w - h - 4;
    }
    if (in.extra_icon)
        aw -= in.extra_icon_width + 4;
    if (in.icon && h > w) {
        y0 = w;
        ah = h - w;
    }
    switch (in.horizontal) {
    case 0:
        // Centred on the whole width, then pushed right by the icon and last pulled left by the
        // extra icon. At width 100 with a text of 70, x is 15; an extra icon 16 wide makes it 10,
        // so the text ends at 80.
        x0 = std::max(x0, w / 2 - in.text_width / 2);
        if (in.extra_icon && x0 + in.text_width > w - in.extra_icon_width - 4)
            x0 = w - in.extra_icon_width - 4 - in.text_width;
        break;
    case 1:
        x0 += 4;
        break;
    case 2:
        x0 += aw - in.text_width - 4;
        break;
    default:
        break;
    }
    switch (in.vertical) {
    case 0:
        // The half line is added, not subtracted: at height 30 and line height 12, y is 21, the
        // low side of a centred line.
        y0 += ah / 2 + in.line_height / 2;
        break;
    case 1:
        y0 += in.text_height + 2;
        break;
    case 2:
        y0 += ah - 2;
        break;
    default:
        break;
    }
    return {x0, y0};
}

toggle::toggle(const std::string& name, std::int32_t id, bool value) : item(name, id), value_(value)
{
    // Skin 15 is a shape look, so the label decides nothing about the size while auto_resize_ is
    // off.
    skin_type_ = 15;
    auto_resize_ = false;
}

// Hover, press and editing flags start cleared, and the fit record starts empty, so the copy fits
// its label on its first update.
toggle::toggle(const toggle& other)
    : item(other),
      value_(other.value_),
      action_on_mouse_down_(other.action_on_mouse_down_),
      editable_(other.editable_),
      icon_(other.icon_ ? std::shared_ptr<gl::texture>(other.icon_->clone()) : nullptr),
      icon_scale_(other.icon_scale_),
      extra_icon_shown_(other.extra_icon_shown_),
      extra_icon_skin_type_(other.extra_icon_skin_type_),
      extra_icon_size_(other.extra_icon_size_)
{
    // The copy is inserted somewhere else; it is not in the original's parent.
    assign_parent(*this, nullptr);
}

toggle::~toggle()
{
    // The editor's late event is tied to this toggle's life and is dropped.
    label_editor_w_.reset();
}

bool toggle::is_shape_look(std::int32_t skin_type)
{
    return std::find(shape_looks.begin(), shape_looks.end(), skin_type) != shape_looks.end();
}

// Without an interface or a tile of at least 1 x 1, a non-shape look hides the label but keeps the
// old size.
void toggle::set_look(const std::int32_t& skin_type)
{
    if (is_shape_look(skin_type)) {
        show_label_ = true;
    } else {
        show_label_ = false;
        const wixel_interface* ui = wixel_interface::current();
        if (const auto tile = ui ? ui->get_skin_tile_size(skin_type, 1) : std::nullopt)
            if (tile->width >= 1 && tile->height >= 1)
                set_size(*tile);
    }
    skin_type_ = skin_type;
}

void toggle::set_extra_icon(bool shown, const std::int32_t& skin_type)
{
    extra_icon_shown_ = shown;
    extra_icon_skin_type_ = skin_type;
    const wixel_interface* ui = wixel_interface::current();
    // With no tile the size is 0 x 0, which leaves no point in the click zone. The label is not
    // refitted here; its room changes at the next update_label.
    extra_icon_size_ = (ui ? ui->get_skin_tile_size(skin_type, 1) : std::nullopt).value_or(extent{});
}

void toggle::set_icon(const gl::texture& texture, double scale)
{
    icon_ = std::shared_ptr<gl::texture>(texture.clone());
    // A NaN scale is taken as 0, like a negative one.
    const double clamped = scale > 0.0 ? std::min(scale, 1.0) : 0.0;
    if (clamped != icon_scale_) {
        icon_scale_ = clamped;
        compute_size();
    }
}

bool toggle::has_valid_icon() const
{
    return icon_ && icon_->is_valid();
}

void toggle::compute_size()
{
    // Stops endless recursion when the parent's layout, called below, asks this toggle for its
    // size again.
    if (update_locked_)
        return;
    update_locked_ = true;
    if (auto_resize_) {
        wixel_interface* ui = wixel_interface::current();
        const std::int32_t text_width = ui ? ui->metrics().text_width(label_, font_) : 0;
        // With text 60 wide, height 24, an icon and an extra icon 16 wide, the width is 68 + 28 +
        // 20 = 116 before the limits. The maximum is applied last and wins over the minimum.
        std::int32_t w = text_width + 8;
        if (has_valid_icon() && text_width > size_.height)
            w += size_.height + 4;
        if (extra_icon_shown_)
            w += extra_icon_size_.width + 4;
        size_.width = std::min(std::max(w, min_size_.width), max_size_.width);
    }
    // Must follow the width, which the fit depends on.
    update_label();
    if (parent_)
        parent_->compute_size();
    update_locked_ = false;
}

void toggle::update_label()
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui) {
        displayed_label_ = label_;
        fitted_.reset();
        return;
    }
    // At 120 x 24 with an icon and an extra icon 16 wide, 72 is left, and the text may take 64 of
    // it.
    std::int32_t room = size_.width;
    if (has_valid_icon() && size_.width - 8 > size_.height)
        room -= size_.height + 4;
    if (extra_icon_shown_)
        room -= extra_icon_size_.width + 4;
    text_metrics& metrics = ui->metrics();
    // has_font is part of the key so that a label measured before its font was available is fitted
    // again afterwards.
    const label_fit wanted{label_revision_, room - 8, font_, metrics.has_font(font_), &metrics};
    if (fitted_ == wanted)
        return;
    displayed_label_ = label_;
    std::int32_t text_width = 0;
    metrics.fit_text(label_, wanted.max_width, font_, displayed_label_, text_width, "...");
    label_size_ = {text_width, wanted.has_font ? metrics.line_height(font_) : 0};
    fitted_ = wanted;
}

void toggle::select()
{
    value_ = !value_;
}

void toggle::throw_value_event()
{
    event e;
    e.type = type_code;
    e.event_type = event_kind::value_changed;
    e.id = id_;
    e.string_id = string_id_;
    e.b_value = value_;
    throw_event(std::move(e));
}

void toggle::throw_label_event()
{
    event e;
    e.type = type_code;
    e.event_type = event_kind::text_changed;
    e.id = id_;
    e.string_id = string_id_;
    e.s_value = label_;
    e.s_data = previous_label_;
    throw_event(std::move(e));
}

// Carries the same type and id as a value event; only the event type tells listeners the two
// apart.
void toggle::throw_extra_icon_event()
{
    event e;
    e.type = type_code;
    e.event_type = event_kind::activation;
    e.id = id_;
    e.string_id = string_id_;
    e.b_value = value_;
    throw_event(std::move(e));
}

void toggle::process_event(const event& e)
{
    if (e.id != id_)
        return;
    if (e.event_type == event_kind::value_changed)
        value_ = e.b_value;
    else if (e.event_type == event_kind::text_changed)
        set_label(e.s_value);
}

bool toggle::update_row_vertices(const point&, float)
{
    return false;
}

bool toggle::draw_row(const point&, float)
{
    return false;
}

bool toggle::in_extra_icon(const point& local) const
{
    return extra_icon_shown_ && in_extra_icon_zone(local, size_, extra_icon_size_);
}

// Uses the text size stored by the last fit, so update_label has to run first.
toggle_label_place toggle::label_place() const
{
    toggle_label_input in;
    in.size = size_;
    in.icon = has_valid_icon();
    in.extra_icon = extra_icon_shown_;
    in.extra_icon_width = extra_icon_size_.width;
    in.text_width = label_size_.width;
    in.text_height = label_size_.height;
    const wixel_interface* ui = wixel_interface::current();
    in.line_height = ui ? const_cast<wixel_interface*>(ui)->metrics().line_height(font_) : 0;
    in.horizontal = text_alignment_.horizontal;
    in.vertical = text_alignment_.vertical;
    return place_toggle_label(in);
}

}  // namespace kelo::wixel
