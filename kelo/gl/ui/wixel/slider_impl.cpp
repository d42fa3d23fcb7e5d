// The slider's value, text, keys, events, layout block and value editor.
#include "kelo/gl/ui/wixel/slider.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/key_transition.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/shortcut.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace kelo::wixel {

namespace {

// Lower limit for the bar skin's height, which also serves when the interface or the tile is not
// there and the tile height is 0.
constexpr std::int32_t min_bar_height = 14;

// Up to eight significant digits, with a point as decimal sign whatever the global locale:
// 1234567.891 becomes "1234567.9". The tooltip uses it for the limits.
std::string significant(double v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(8);
    out << v;
    return out.str();
}

}  // namespace

// Fixed decimals in the classic locale, with the label in front if there is one: 0.5 with
// precision 2 and label "gain" gives "gain: 0.50". A negative precision counts as 0.
std::string slider_value_text(double value, std::int32_t precision, const std::string& label)
{
    double v = value;
    // No "-0" for values that round to zero.
    if (precision == 0 && v > -0.5 && !(v > 0.0))
        v = 0.0;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(std::max(precision, 0));
    out << v;
    return label.empty() ? out.str() : label + ": " + out.str();
}

// Splits a bar of length w and thickness h into two buttons, a track and a thumb. For w 200, h 10,
// visible 0.5 and value 0.5: button 15, travel 170, thumb length 85, thumb start 15 + 42 = 57. The
// value is taken as a fraction from 0 to 1, since no limits are passed in.
scroll_geometry compute_scroll_geometry(std::int32_t w, std::int32_t h, double visible, double value)
{
    scroll_geometry g;
    g.button = h + 5;
    // Can be negative on a very short bar and is stored as it is; the code below works with room,
    // and drag_length() limits it again for itself.
    g.travel = w - 2 * g.button;
    const auto pixels = [](double v) {
        // Converting a double outside the integer's range is undefined, so the value is limited
        // first; infinities and not-a-number give 0.
        return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(v, -1.0e9, 1.0e9)) : 0;
    };
    const std::int32_t room = std::max(g.travel, 0);
    // A track shorter than an end button has no thumb: one filling it would
    // read as "all shown" and could not move. Its halves page instead.
    if (room < g.button) {
        // With no thumb, thumb_start marks the middle of the track, where scroll_part_at() splits
        // it into its two paging halves. For w 40 and h 10 the room is 10 and the split lies at
        // 20.
        g.thumb_start = g.button + room / 2;
        return g;
    }
    // However long the content, the thumb stays as long as an end button,
    // so that there is always one to see and grab.
    g.thumb_length = std::min(std::max(pixels(visible * room), g.button), room);
    g.thumb_start = g.button + pixels(value * (room - g.thumb_length));
    return g;
}

// Returns 1 for the first button, 3 for the last, 4 and 5 for the track before and after the
// thumb, and 2 for the thumb. With w 200, h 10 and a thumb from 57 to 142, at across 5: 30 gives
// 4, 100 gives 2, 150 gives 5 and 190 gives 3.
std::int32_t scroll_part_at(const scroll_geometry& g, std::int32_t w, std::int32_t h, std::int32_t along,
                            std::int32_t across)
{
    const std::int32_t a = g.button;
    if (along >= 1 && along < a && across >= 1 && across < h)
        return 1;
    const bool inside = across > 0 && across < h;
    if (along > w - a && along < w && inside)
        return 3;
    // Without a thumb the whole track pages, towards the end it lies nearer.
    if (g.thumb_length == 0 && along >= a && along <= w - a && inside)
        return along < g.thumb_start ? 4 : 5;
    if (along > a && along < g.thumb_start && inside)
        return 4;
    if (along > g.thumb_start + g.thumb_length && along < w - a && inside)
        return 5;
    // Also the answer for points that no test above claims, such as the exact boundary between a
    // button and the track.
    return 2;
}

// Width of the filled part in pixels, rounded down: 25 in 0 to 100 on a track of 98 gives 24.5, so
// 24.
std::int32_t slider_fill_length(double value, double min, double max, std::int32_t track)
{
    // Written as negations so that not-a-number takes this branch too. A value at or above the
    // maximum, or an empty or reversed range, shows a full bar.
    if (!(value < max) || !(max > min))
        return std::max(track, 0);
    const double n = (value - min) / (max - min) * track;
    if (!std::isfinite(n))
        return 0;
    // The inner clamp keeps the conversion to an integer defined for values far outside the range;
    // the outer one limits the result to the track.
    return std::clamp(static_cast<std::int32_t>(std::clamp(n, -1.0, static_cast<double>(track) + 1.0)), 0,
                      std::max(track, 0));
}

// Where the pointer belongs for a value, measured over the full width and not the inset track.
// Reversed limits work: 5 between 10 and 0 over 100 pixels gives 50. An empty range gives 0,
// unlike slider_fill_length().
std::int32_t slider_handle_offset(double value, double min, double max, std::int32_t w)
{
    const double range = max - min;
    if (range == 0.0 || !std::isfinite(range))
        return 0;
    const double h = (value - min) / range * w;
    if (!std::isfinite(h))
        return 0;
    return std::clamp(static_cast<std::int32_t>(std::clamp(h, 0.0, static_cast<double>(w))), 0, std::max(w, 0));
}

// The starting value also becomes default_value_, which a press with Ctrl and Alt brings back.
slider::slider(std::string name, std::int32_t id, double value, double min, double max)
    : item(name, id), value_at_press_(value), value_(value), default_value_(value), min_value_(min), max_value_(max)
{
    text_alignment_.horizontal = 1;
    update_value_text();
    set_slider_skin(bar_skin);
}

slider::~slider() = default;

// The text is cached, so code that writes value_ directly has to call this afterwards.
void slider::update_value_text()
{
    value_text_ = slider_value_text(value_, slider_precision_, displayed_label_);
}

void slider::set_value(double value, bool no_clamp)
{
    // Not-a-number is refused as input, and a slider already holding it keeps it. An equal value
    // costs no new text.
    if (std::isnan(value) || std::isnan(value_) || value == value_)
        return;
    value_ = value;
    // With no_clamp the value may lie outside the limits; the fill is still limited to the track.
    // No event is thrown from here, so listeners are not told.
    if (!no_clamp) {
        if (value_ >= max_value_)
            value_ = max_value_;
        else if (value_ <= min_value_)
            value_ = min_value_;
    }
    update_value_text();
}

void slider::set_slider_precision(std::int32_t precision)
{
    slider_precision_ = precision;
    update_value_text();
}

// Takes only the height from the skin's tile and keeps the width. Without a usable tile the bar
// skin falls back to its minimum height and the others keep their size.
void slider::set_slider_skin(std::int32_t skin_type)
{
    skin_type_ = skin_type;
    extent tile;
    if (wixel_interface* ui = wixel_interface::current())
        tile = ui->get_skin_tile_size(skin_type, 1).value_or(extent{});
    if (skin_type == bar_skin)
        tile.height = std::max(tile.height, min_bar_height);
    if (tile.width >= 1 && tile.height > 0)
        item::set_size(size_.width, tile.height);
    else if (skin_type == bar_skin)
        item::set_size(size_.width, tile.height);
    else
        item::set_size(size_.width, size_.height);
}

void slider::set_label(const std::string& text)
{
    if (text == label_)
        return;
    item::set_label(text);
    // The value text carries the label in front, so it is rebuilt once the base class has taken
    // the new one.
    update_value_text();
}

extent slider::size() const
{
    // size_ stays in the unrotated frame, with the length as width. Callers see the sides swapped
    // for a vertical slider: 200 by 10 is reported as 10 by 200.
    return vertical_ ? extent{size_.height, size_.width} : size_;
}

std::string slider::tooltip() const
{
    if (skin_type_ == scroll_bar_skin)
        return "";
    // The value as the slider shows it, so that the two never disagree.
    std::string text = label_ + "\nvalue : " + slider_value_text(value_, slider_precision_, "") +
                       "\nmin : " + significant(min_value_) + "\nmax : " + significant(max_value_);
    if (!tooltip_.empty())
        text += "\n" + tooltip_;
    return text;
}

bool slider::key_event(std::int32_t key, const std::int32_t& key_state)
{
    // The base class goes first, and a key it handles does not reach the editor shortcut.
    if (item::key_event(key, key_state))
        return true;
    wixel_interface* ui = wixel_interface::current();
    const key_modifiers_state keys = ui ? ui->platform().modifier_keys() : key_modifiers_state{};
    if (key_state == key_transition::first_press && key == shortcut_keys::f2_key_code && !keys.ctrl && !keys.alt &&
        !keys.shift && editable_ && !edit_enable_)
        open_value_editor();
    // Also returned after F2 has opened the editor, so the key is not reported as handled.
    return false;
}

// Takes over a value sent for this id in an event of type 12, the type throw_value_changed()
// sends. It throws nothing itself, which keeps an incoming change from being echoed, and it does
// not clamp.
void slider::process_event(const event& e)
{
    if (e.id != id_ || e.event_type != 12)
        return;
    if (std::isnan(e.d_value) || std::isnan(value_) || e.d_value == value_)
        return;
    value_ = e.d_value;
    update_value_text();
}

// Drag steps and wheel turns pass final as false; the release and the editor's commit pass true,
// which sets need_remote_update. The meaning of first is up to the caller: a drag sets it on its
// first step only.
void slider::throw_value_changed(bool final, bool first)
{
    event e;
    e.type = type_code;
    e.event_type = 12;
    e.id = id_;
    e.string_id = string_id_;
    e.d_value = value_;
    e.need_remote_update = final;
    e.b_value = first;
    throw_event(std::move(e));
}

// The tags must stay in step with those load() compares against. The base class's data sits inside
// its own pair of tags.
void slider::save(std::ostream& stream)
{
    using layout_file::write_value;
    stream << "<slider>\n";
    stream << "<slider_item> ";
    item::save(stream);
    stream << " </slider_item> ";
    write_value(stream, "<value>", value_);
    write_value(stream, "<min_value>", min_value_);
    write_value(stream, "<max_value>", max_value_);
    write_value(stream, "<slider_precision>", slider_precision_);
    write_value(stream, "<slider_edit_precision>", slider_edit_precision_);
    write_value(stream, "<vertical>", vertical_);
    write_value(stream, "<show_value>", show_value_);
    write_value(stream, "<editable>", editable_);
    stream << "</slider>\n";
}

void slider::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<slider>"))
        return;
    // The fields are told apart by their tag, so their order in the block does not matter to this
    // handler.
    read_block(stream, "<slider>", [&](const std::string& token) {
        if (token == "<slider_item>") {
            item::load(stream);
            expect(stream, "</slider_item>");
        } else if (token == "<value>") {
            read_value(stream, token, value_, magnitudes);
        } else if (token == "<min_value>") {
            read_value(stream, token, min_value_, magnitudes);
        } else if (token == "<max_value>") {
            read_value(stream, token, max_value_, magnitudes);
        } else if (token == "<slider_precision>") {
            read_value(stream, token, slider_precision_, decimals);
        } else if (token == "<slider_edit_precision>") {
            read_value(stream, token, slider_edit_precision_, decimals);
        } else if (token == "<vertical>") {
            read_value(stream, token, vertical_);
        } else if (token == "<show_value>") {
            read_value(stream, token, show_value_);
        } else if (token == "<editable>") {
            read_value(stream, token, editable_);
        }
    });
    // Done once at the end, because value, precision and the base class's data may all have
    // changed. The loaded value is not clamped to the loaded limits.
    update_value_text();
}

void slider::open_value_editor()
{
    // A second request while one is open would lose the first pop-up.
    if (edit_enable_ || value_editor_w_.is_open())
        return;
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    // From here on draw_value_text() leaves the number to the pop-up.
    edit_enable_ = true;
    slider_value_editor::settings how;
    how.start_text = format_editor_number(value_, slider_edit_precision_);
    how.text_mode = 3;
    how.font = font_desc{"default_font", font_.size, 1.0f, false};
    how.min_width = size_.width;
    const point p = global_position();
    const std::int32_t h = size_.height;
    // Centres the pop-up on the slider's height: for a slider 20 high and a label 16 high it
    // starts 2 pixels down.
    const auto place = [p, h](const extent& label_size) {
        return point{p.x, p.y + h / 2 - label_size.height / 2};
    };
    // The callback holds a bare pointer to this slider and may be called after it is gone; the
    // expired lifetime then stops it.
    std::weak_ptr<const void> alive = lifetime();
    value_editor_w_.open(*this, how, place, [this, alive](event& e) {
        if (!alive.expired())
            on_value_editor_event(e);
    });
    // The commit compares against this to tell whether the edit changed the value.
    value_at_press_ = value_;
}

void slider::close_value_editor()
{
    value_editor_w_.close(*this);
    edit_enable_ = false;
}

// Event type 7 carries the finished text and commits it; 23 ends the editing, with a commit only
// if a finished text is still waiting.
void slider::on_value_editor_event(const event& e)
{
    if (e.event_type == 7) {
        double v = value_;
        // The text it opened with (Escape restores it) keeps the exact value.
        if (e.s_value != value_editor_w_.start_text())
            v = read_typed_number(e.s_value, value_);
        // A typed number is taken as it is, without clamping it to the limits.
        if (!std::isnan(v) && v != value_) {
            value_ = v;
            update_value_text();
        }
        // Sent even if nothing changed; the second argument is then false.
        throw_value_changed(true, value_ != value_at_press_);
        value_at_press_ = value_;
        close_value_editor();
    } else if (e.event_type == 23) {
        // A label that left edit mode as its pop-up was displaced has a text
        // event queued that goes with it: commit that text here instead.
        if (const auto text = value_editor_w_.finished_text()) {
            event commit;
            commit.event_type = 7;
            commit.s_value = *text;
            // Goes through the branch for type 7, which also closes the editor, so the code below
            // must not run as well.
            on_value_editor_event(commit);
            return;
        }
        close_value_editor();
    }
}

std::unique_ptr<slider> make_scroll_bar_slider(bool vertical)
{
    // Limits of 0 and 1, because the scroll geometry reads the value as a fraction of the way.
    auto bar = std::make_unique<slider>("", invalid_id, 0.0, 0.0, 1.0);
    bar->set_accept_scroll_events(true);
    bar->set_slider_skin(slider::scroll_bar_skin);
    bar->set_show_value(false);
    bar->set_editable(false);
    bar->set_vertical(vertical);
    // Comes after set_slider_skin(), which may set the height from a tile.
    bar->set_size(bar->size().width, 10);
    return bar;
}

}  // namespace kelo::wixel
