// The time bar's steps, input, events and layout block.
#include "kelo/gl/ui/wixel/time_bar_widget.h"

#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

namespace {

// One drag at a time: shared by every time bar.
std::int64_t drag_origin_ = 0;

// Picks the unit by size and drops the remainder: 47 gives 45, 29 gives 25, 9 gives 8, and 1 and 0
// stay as they are.
std::int64_t round_down(std::int64_t n)
{
    const std::int64_t unit = n > 29 ? 15 : n > 9 ? 5 : n > 1 ? 2 : 1;
    return n - n % unit;
}

kelo::time frames_time(std::int64_t frames)
{
    kelo::time t;
    t.set_total_frames(frames);
    return t;
}

}  // namespace

time_bar_step choose_time_bar_step(std::int32_t width, std::int64_t total_frames, std::int32_t division_interval,
                                   std::int32_t min_division_interval)
{
    time_bar_step out;
    // Nothing to divide: the bar shows its background alone.
    if (width <= 0 || total_frames <= 0 || division_interval <= 0)
        return out;
    // The frames that division_interval pixels stand for. For 95 frames on 800 pixels and an
    // interval of 160 this is 19.
    const double wished = static_cast<double>(total_frames) * (static_cast<double>(division_interval) / width);
    // The cap keeps the value within what a double holds exactly and makes the conversion to an
    // integer well defined.
    const kelo::time span = frames_time(static_cast<std::int64_t>(std::min(wished, 9.0e15)));
    kelo::time step;
    // The largest unit that isn't zero decides, and the smaller ones are dropped. Hours are kept
    // as they are, without rounding.
    if (span.get_hours() > 0)
        step = kelo::time(static_cast<std::uint64_t>(span.get_hours()), 0, 0, 0);
    else if (span.get_minutes() > 0)
        step = kelo::time(0, static_cast<std::uint64_t>(round_down(span.get_minutes())), 0, 0);
    else if (span.get_seconds() > 0)
        step = kelo::time(0, 0, static_cast<std::uint64_t>(round_down(span.get_seconds())), 0);
    else if (span.get_frames() > 0)
        step = kelo::time(0, 0, 0, static_cast<std::uint64_t>(round_down(span.get_frames())));
    out.frames = std::max<std::int64_t>(step.get_total_frames(), 4);
    // Pixels are worked out again from the rounded frames, so divisions lie at their true times.
    // The 19 frames above become 15, if a second has more than 19, and 800 * 15 / 95 gives about
    // 126 pixels.
    out.pixels = static_cast<double>(width) * out.frames / static_cast<double>(total_frames);
    // With a minimum of 130, those 126 pixels are too close and become 30 frames and about 253
    // pixels. The lower bound of 1 pixel matters to the loops that advance by this value, which
    // would not end with a step of 0.
    if (out.pixels < min_division_interval) {
        out.frames = std::max<std::int64_t>(2 * out.frames, 1);
        out.pixels = std::max(2 * out.pixels, 1.0);
    }
    return out;
}

// The result isn't held to the bar, because dragging passes distances that can be negative. With
// 1000 frames on 200 pixels, 50 gives 250 and -20 gives -100.
std::int64_t time_bar_frame_at(double lx, std::int32_t width, std::int64_t total_frames)
{
    if (width <= 0 || total_frames <= 0)
        return 0;
    const double f = static_cast<double>(total_frames) * lx / width;
    // A value that isn't finite or is too large can't be converted to an integer, so it becomes 0
    // or is clamped first.
    return std::isfinite(f) ? static_cast<std::int64_t>(std::clamp(f, -9.0e15, 9.0e15)) : 0;
}

time_bar_widget::time_bar_widget(std::int32_t id) : item("", id)
{
    set_size(120, 30);
}

time_bar_widget::~time_bar_widget() = default;

// Each spacing is checked on its own, so a refused one doesn't stop the other from being set.
void time_bar_widget::set_division_intervals(std::int32_t interval, std::int32_t min_interval)
{
    if (interval > 0)
        division_interval_ = interval;
    if (min_interval > 0)
        min_division_interval_ = min_interval;
}

// Asks for a new frame only while the alpha still changes. Each draw thus brings the next one
// until the fade reaches 0 or 1, about ten draws for a full fade, and then the requests stop.
void time_bar_widget::step_reference_fade()
{
    const float before = reference_time_alpha_;
    if (show_reference_time_)
        reference_time_alpha_ = std::min(reference_time_alpha_ + 0.1f, 1.0f);
    else
        reference_time_alpha_ = std::max(reference_time_alpha_ - 0.1f, 0.0f);
    if (reference_time_alpha_ != before)
        if (wixel_interface* ui = wixel_interface::current())
            ui->request_frame();
}

std::int32_t time_bar_widget::parent_width() const
{
    return parent_ ? parent_->size().width : 0;
}

// Follows the same steps as draw without touching GL. The origin isn't used, since what is visible
// depends on the bar's position in its parent and on the parent's width.
std::vector<std::string> time_bar_widget::visible_labels(const point&) const
{
    std::vector<std::string> labels;
    const time_bar_step step =
        choose_time_bar_step(size_.width, total_frames(), division_interval_, min_division_interval_);
    if (!(step.pixels > 0.0))
        return labels;
    const std::int32_t px0 = position_.x;
    const std::int64_t k0 = std::max<std::int64_t>(0, static_cast<std::int64_t>((-px0 - 100) / step.pixels));
    double off = static_cast<double>(k0) * step.pixels;
    std::int64_t t = k0 * step.frames;
    const std::int32_t pw = parent_width();
    // Goes on until a division lies a full division_interval_ past the parent's right edge, so
    // labels reaching in from there are included.
    while (px0 + off - division_interval_ < pw) {
        labels.push_back(frames_time(t).to_string());
        t += step.frames;
        off += step.pixels;
    }
    return labels;
}

bool time_bar_widget::mouse_event(mouse_state& state)
{
    const std::int64_t f = total_frames();
    switch (state.state) {
    case mouse_state::pressed:
        // Remembers the time at the press. Dragging counts from it, so the marker doesn't jump to
        // the pointer.
        drag_origin_ = current_time_.get_total_frames();
        pressed_ = true;
        return true;
    case mouse_state::double_click:
        current_time_.set_total_frames(time_bar_frame_at(state.local_position.x, size_.width, f));
        // A drag that follows the double click starts from the new time.
        drag_origin_ = current_time_.get_total_frames();
        throw_value_changed(true);
        pressed_ = true;
        return true;
    case mouse_state::released:
        throw_value_changed(true);
        pressed_ = false;
        return true;
    case mouse_state::dragged: {
        // A drag that didn't begin on this bar is left to others. The shared origin would belong
        // to another bar then.
        if (!pressed_)
            return false;
        // Adds the whole distance since the press to the origin, not the distance since the last
        // event, so rounding doesn't build up. With 1000 frames on 200 pixels, an origin of 300
        // and a move of 30 pixels give 450.
        const std::int64_t moved =
            time_bar_frame_at(state.position.x - state.down_position.x, size_.width, f) + drag_origin_;
        // Held between 0 and the duration. Without a duration the time stays at 0.
        current_time_.set_total_frames(std::clamp<std::int64_t>(moved, 0, std::max<std::int64_t>(f, 0)));
        throw_value_changed(false);
        return true;
    }
    default: return false;
    }
}

// Takes over a time sent under this bar's id, in the form throw_value_changed sends it. It throws
// no event of its own, so the value isn't echoed back.
void time_bar_widget::process_event(const event& e)
{
    if (e.id != id_ || e.event_type != 12 || !std::isfinite(e.d_value))
        return;
    kelo::time t;
    t.set_total_frames(static_cast<std::int64_t>(std::clamp(e.d_value, -9.0e15, 9.0e15)));
    current_time_ = t;
}

// Reports the time as a frame count. Only a final value asks for the remote update, so the many
// steps of a drag don't.
void time_bar_widget::throw_value_changed(bool final)
{
    event e;
    e.type = type_code;
    e.id = id_;
    e.event_type = 12;
    e.d_value = static_cast<double>(current_time_.get_total_frames());
    e.need_remote_update = final;
    throw_event(std::move(e));
}

// The element names have to match those load compares with.
void time_bar_widget::save(std::ostream& stream)
{
    using layout_file::write_value;
    stream << "<time_bar_widget>\n";
    stream << "<time_bar_item> ";
    item::save(stream);
    stream << " </time_bar_item> ";
    stream << "<current_time> " << current_time_ << " </current_time> ";
    stream << "<reference_time> " << reference_time_ << " </reference_time> ";
    stream << "<max_time_frame> " << max_time_frame_ << " </max_time_frame> ";
    write_value(stream, "<division_interval>", division_interval_);
    write_value(stream, "<min_division_interval>", min_division_interval_);
    write_value(stream, "<show_reference_time>", show_reference_time_);
    write_value(stream, "<reference_time_alpha>", reference_time_alpha_);
    stream << "</time_bar_widget>\n";
}

void time_bar_widget::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<time_bar_widget>"))
        return;
    // The spacings are read into locals first, so that set_division_intervals can refuse bad ones
    // at the end. An element that is absent leaves its present value.
    std::int32_t interval = division_interval_;
    std::int32_t min_interval = min_division_interval_;
    read_block(stream, "<time_bar_widget>", [&](const std::string& token) {
        if (token == "<time_bar_item>") {
            item::load(stream);
            expect(stream, "</time_bar_item>");
        } else if (token == "<current_time>" || token == "<reference_time>" || token == "<max_time_frame>") {
            kelo::time& t = token == "<current_time>"     ? current_time_
                            : token == "<reference_time>" ? reference_time_
                                                          : max_time_frame_;
            // The time block's own reader names nothing: its element is named instead.
            if (!(stream >> t)) {
                stop(stream, token);
                return;
            }
            // Frame counts of the time stay within 64 bits.
            t.set_microseconds(clamped(t.get_microseconds(), magnitudes));
            expect(stream, closing_of(token));
        } else if (token == "<division_interval>") {
            read_value(stream, token, interval, lengths);
        } else if (token == "<min_division_interval>") {
            read_value(stream, token, min_interval, lengths);
        } else if (token == "<show_reference_time>") {
            read_value(stream, token, show_reference_time_);
        } else if (token == "<reference_time_alpha>") {
            // The range is the one step_reference_fade keeps the alpha in.
            read_value(stream, token, reference_time_alpha_, range<float>{0.0f, 1.0f});
        }
    });
    set_division_intervals(interval, min_interval);
}

}  // namespace kelo::wixel
