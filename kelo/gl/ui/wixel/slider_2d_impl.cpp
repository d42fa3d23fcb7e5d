// The two-axis slider's value, texts, input, events, layout block and editor.
#include "kelo/gl/ui/wixel/slider_2d.h"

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


// Cleared by a press and a release and set after each drag step, which lets drag mark its first
// event.
bool moved_ = false;  // one drag at a time: shared by every two-axis slider

// Stream extraction cannot read back inf or nan, so neither may reach a saved layout.
double finite_or_zero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

std::string significant_pair(const value_pair& v)
{
    std::ostringstream out;
    // Keeps the decimal point a point whatever the global locale is.
    out.imbue(std::locale::classic());
    out.precision(8);
    out << finite_or_zero(v.first) << ' ' << finite_or_zero(v.second);
    return out.str();
}

// Produces the opening tag, two numbers and the closing tag, the form read_pair takes back. The
// digits follow the precision and locale already set on the stream.
void write_pair(std::ostream& stream, const char* opening, const value_pair& v)
{
    stream << opening << ' ' << finite_or_zero(v.first) << ' ' << finite_or_zero(v.second) << ' '
           << layout_file::closing_of(opening) << ' ';
}

void read_pair(std::istream& stream, const std::string& opening, value_pair& v)
{
    using namespace layout_file;
    // Reading into a copy leaves v untouched when either number fails to parse.
    value_pair read = v;
    if (!(stream >> read.first >> read.second)) {
        stop(stream, opening);
        return;
    }
    v = {clamped(read.first, magnitudes), clamped(read.second, magnitudes)};
    expect(stream, closing_of(opening));
}

// Sorts the bounds first, because std::clamp is undefined when the lower one is above the upper.
double clamp_axis(double v, double min, double max)
{
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

}  // namespace

std::string pair_text(const value_pair& v, std::int32_t precision)
{
    // A negative precision counts as 0 decimals here; {1.5, 2} with precision 2 gives "1.50 2.00".
    return format_editor_number(v.first, std::max(precision, 0)) + " " +
           format_editor_number(v.second, std::max(precision, 0));
}

double axis_fraction(double value, double min, double max)
{
    // An empty range divides by zero and gives NaN or infinity, both turned into 0. The result is
    // not clamped: 15 in a range of 0 to 10 gives 1.5.
    const double f = (value - min) / (max - min);
    return std::isfinite(f) ? f : 0.0;
}

double diagonal_step(const value_pair& value, const value_pair& min, const value_pair& max, double sx, double sy)
{
    // The sign stays with the step chosen, and a tie takes the x step.
    double s = std::abs(sx) >= std::abs(sy) ? sx : sy;
    if (value.first + s > max.first)
        s = max.first - value.first;
    else if (value.first + s < min.first)
        s = min.first - value.first;
    // For a value inside its range this cut can only shorten the step, so x still fits afterwards.
    // From (9, 5) in 0 to 10 on both axes, steps of 3 and 1 choose 3, x cuts it to 1, y accepts
    // it, and the value lands on (10, 6).
    if (value.second + s > max.second)
        s = max.second - value.second;
    else if (value.second + s < min.second)
        s = min.second - value.second;
    return s;
}

// The value is taken as given, without clamping, and also becomes the default that a press with
// Ctrl and Alt restores.
slider_2d::slider_2d(std::string name, std::int32_t id, value_pair value, value_pair min, value_pair max)
    : item(name, id),
      value_at_press_(value),
      value_(value),
      default_value_(value),
      min_value_(min),
      max_value_(max)
{
    update_value_text();
    skin_type_ = 15;
    set_size(120, 40);
}

slider_2d::~slider_2d() = default;

// on_draw shows these stored strings, so code that changes the value, the precision or the label
// has to call this afterwards; set_value_pair_field and set_slider_precision do not.
void slider_2d::update_value_text()
{
    numbers_text_ = pair_text(value_, slider_precision_);
    prefix_text_ = displayed_label_.empty() ? "" : displayed_label_ + " : ";
}

std::string slider_2d::tooltip() const
{
    std::string text = label_ + "\nvalue : " + significant_pair(value_) + "\nmin : " + significant_pair(min_value_) +
                       "\nmax : " + significant_pair(max_value_);
    if (!tooltip_.empty())
        text += "\n" + tooltip_;
    return text;
}

// final marks the end of a change and travels as need_remote_update; first marks the start of one
// and travels as b_value. process_event reads the pair back from a_data and b_data.
void slider_2d::throw_value_changed(bool final, bool first)
{
    event e;
    e.type = type_code;
    e.event_type = 12;
    e.id = id_;
    e.string_id = string_id_;
    e.a_data = value_.first;
    e.b_data = value_.second;
    e.need_remote_update = final;
    e.b_value = first;
    throw_event(std::move(e));
}

bool slider_2d::key_event(std::int32_t key, const std::int32_t& key_state)
{
    if (item::key_event(key, key_state))
        return true;
    wixel_interface* ui = wixel_interface::current();
    const key_modifiers_state keys = ui ? ui->platform().modifier_keys() : key_modifiers_state{};
    if (key_state == 1 && key == shortcut_keys::f2_key_code && !keys.ctrl && !keys.alt && !keys.shift && editable_)
        open_value_editor();
    // Opening the editor does not count as handling the key, so the result is still false.
    return false;
}

bool slider_2d::mouse_event(mouse_state& state)
{
    if (state.button != 0)
        return false;
    wixel_interface* ui = wixel_interface::current();
    bool result = false;
    switch (state.state) {
    case mouse_state::pressed:
        if (ui)
            ui->platform().hide_cursor();
        // The reset comes before value_at_press_ is stored, so a drag that follows starts from the
        // default.
        if (state.control && state.alt) {
            moved_ = true;
            value_ = default_value_;
            update_value_text();
            throw_value_changed(false, true);
        }
        value_at_press_ = value_;
        moved_ = false;
        pressed_ = true;
        result = true;
        break;
    case mouse_state::double_click:
        if (editable_) {
            open_value_editor();
            moved_ = false;
            pressed_ = false;
            result = true;
        }
        break;
    case mouse_state::dragged:
        if (pressed_) {
            // drag puts the pointer back on the down position, and a drag reported there carries
            // no movement. Leaving early avoids an event for an unchanged value.
            if (state.position == state.down_position)
                return true;
            result = drag(state);
        }
        break;
    case mouse_state::released:
        if (ui)
            ui->platform().show_cursor();
        // Sent on each release, moved or not, and it closes the series of events that drag sent as
        // not final.
        throw_value_changed(true, false);
        value_at_press_ = value_;
        moved_ = false;
        pressed_ = false;
        result = true;
        break;
    default: break;
    }
    update_value_text();
    return result;
}

// Each call adds only the movement since the last one, because the pointer is put back at the end.
// Without that, the whole distance from the press would be added again at every step.
bool slider_2d::drag(const mouse_state& state)
{
    const double dx = state.position.x - state.down_position.x;
    // Taken the other way round from dx, so that moving up raises the value.
    const double dy = state.down_position.y - state.position.y;
    // Value per pixel times pixels: over a range of 0 to 10 and a width of 120, 12 pixels move x
    // by 1, or by 0.1 with Shift.
    double sx = (max_value_.first - min_value_.first) / size_.width * dx;
    double sy = (max_value_.second - min_value_.second) / size_.height * dy;
    if (state.shift) {
        sx *= 0.1;
        sy *= 0.1;
    }
    // An empty area gives no step rather than an infinite one.
    sx = std::isfinite(sx) ? sx : 0.0;
    sy = std::isfinite(sy) ? sy : 0.0;
    // Ctrl moves both axes by the same amount in value units, not in pixels.
    if (state.control) {
        const double s = diagonal_step(value_, min_value_, max_value_, sx, sy);
        sx = s;
        sy = s;
    }
    value_.first = clamp_axis(value_.first + sx, min_value_.first, max_value_.first);
    value_.second = clamp_axis(value_.second + sy, min_value_.second, max_value_.second);
    // Thrown while moved_ still has its old state, so just the first step after a press is marked
    // as first.
    throw_value_changed(false, !moved_);
    if (wixel_interface* ui = wixel_interface::current())
        ui->force_cursor_position(ui->world_to_screen(state.down_position));
    moved_ = true;
    return true;
}

// Takes the pair unclamped and throws nothing, so a change that arrives as an event does not set
// off another.
void slider_2d::process_event(const event& e)
{
    if (e.id != id_ || e.event_type != 12)
        return;
    value_ = {e.a_data, e.b_data};
    update_value_text();
}

// The tags must match those load compares against. The default value is not written, so a loaded
// slider keeps the default it was constructed with.
void slider_2d::save(std::ostream& stream)
{
    using layout_file::write_value;
    stream << "<slider_2d>\n";
    stream << "<slider_2d_item> ";
    item::save(stream);
    stream << " </slider_2d_item> ";
    write_pair(stream, "<value>", value_);
    write_pair(stream, "<min_value>", min_value_);
    write_pair(stream, "<max_value>", max_value_);
    write_value(stream, "<mouse_precision>", mouse_precision_);
    write_value(stream, "<slider_size>", slider_size_);
    write_value(stream, "<slider_precision>", slider_precision_);
    write_value(stream, "<slider_edit_precision>", slider_edit_precision_);
    write_value(stream, "<show_value>", show_value_);
    write_value(stream, "<editable>", editable_);
    stream << "</slider_2d>\n";
}

void slider_2d::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<slider_2d>"))
        return;
    // Each tag sets its own field, so the order in the block does not matter and a missing tag
    // leaves the field as it was.
    read_block(stream, "<slider_2d>", [&](const std::string& token) {
        if (token == "<slider_2d_item>") {
            item::load(stream);
            expect(stream, "</slider_2d_item>");
        } else if (token == "<value>") {
            read_pair(stream, token, value_);
        } else if (token == "<min_value>") {
            read_pair(stream, token, min_value_);
        } else if (token == "<max_value>") {
            read_pair(stream, token, max_value_);
        } else if (token == "<mouse_precision>") {
            read_value(stream, token, mouse_precision_, magnitudes);
        } else if (token == "<slider_size>") {
            read_value(stream, token, slider_size_, lengths);
        } else if (token == "<slider_precision>") {
            read_value(stream, token, slider_precision_, decimals);
        } else if (token == "<slider_edit_precision>") {
            read_value(stream, token, slider_edit_precision_, decimals);
        } else if (token == "<show_value>") {
            read_value(stream, token, show_value_);
        } else if (token == "<editable>") {
            read_value(stream, token, editable_);
        }
    });
    // Done once after the block, since the texts depend on the value, the precision and the item's
    // label together.
    update_value_text();
}

void slider_2d::open_value_editor()
{
    if (edit_enable_ || value_editor_w_.is_open())
        return;
    edit_enable_ = true;
    slider_value_editor::settings how;
    // The edit precision goes through as it is, negative values included, unlike in pair_text.
    how.start_text = format_editor_number(value_.first, slider_edit_precision_) + " " +
                     format_editor_number(value_.second, slider_edit_precision_);
    how.text_mode = 4;
    const point p = global_position();
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    // Centred across the slider but never left of its edge, and a fifth of the height below the
    // middle. For a slider of 120 by 40 and an extent of 60 by 20 that is 30 right and 18 down.
    // Position and size are those at the time of opening.
    const auto place = [p, w, h](const extent& l) {
        return point{p.x + std::max(0, w / 2 - l.width / 2), p.y + h / 5 + h / 2 - l.height / 2};
    };
    // The callback holds a plain this, so it checks the slider's lifetime first and does nothing
    // once the slider is gone.
    std::weak_ptr<const void> alive = lifetime();
    value_editor_w_.open(*this, how, place, [this, alive](event& e) {
        if (!alive.expired())
            on_value_editor_event(e);
    });
    // Kept so that on_value_editor_event can tell whether the edit changed the value.
    value_at_press_ = value_;
}

// Both states are reset together, as open_value_editor refuses to open while either is set.
void slider_2d::close_editor()
{
    value_editor_w_.close(*this);
    edit_enable_ = false;
}

void slider_2d::on_value_editor_event(const event& e)
{
    if (e.event_type == 23) {
        // Finished text is passed on as a commit of type 7, so this calls itself just once.
        // Without such text the editor closes with the value unchanged and no event.
        if (const auto text = value_editor_w_.finished_text()) {
            event commit;
            commit.event_type = 7;
            commit.s_value = *text;
            on_value_editor_event(commit);
            return;
        }
        close_editor();
        return;
    }
    if (e.event_type != 7)
        return;
    // The text it opened with (Escape restores it) keeps the exact value.
    if (e.s_value != value_editor_w_.start_text()) {
        // Splits at the first space: "3 4" gives 3 and 4, while "3" alone is used for both axes.
        const std::size_t space = e.s_value.find(' ');
        const std::string x = space == std::string::npos ? e.s_value : e.s_value.substr(0, space);
        const std::string y = space == std::string::npos ? e.s_value : e.s_value.substr(space + 1);
        value_ = {read_typed_number(x, value_.first), read_typed_number(y, value_.second)};
        update_value_text();
    }
    // Closed before the event goes out, so a listener finds the slider no longer editing. The
    // start text is compared earlier, while the editor is still open.
    close_editor();
    // The event is final even when nothing changed; its first flag then says whether the value
    // differs from the one at opening.
    throw_value_changed(true, value_ != value_at_press_);
    value_at_press_ = value_;
}

}  // namespace kelo::wixel
