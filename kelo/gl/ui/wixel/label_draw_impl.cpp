// Drawing a label: frames, search field, edit box, marker and selection,
// state icons, text clipped to the label.
#include "kelo/gl/ui/wixel/label.h"

#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/scissor_keeper.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/program_scope.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

namespace kelo::wixel {

namespace {

namespace colorize = gl::cg::colorize_mode;

using widget_look::stream_draw;
using widget_look::triangle_strip;
// Draws a label in two ways, chosen by on_draw: as an editor or as a display. internal_update
// first writes the rectangles into the vertex buffer as group 0 and, for framed kinds, group 1;
// the drawing methods then only set colours and draw those groups. Icon boxes, text area, marker
// boxes and baselines are computed by const methods apart from the drawing, which keeps text,
// caret and icons in agreement. Scissor and text colour are shared with other items, so small
// scope objects put them back.
constexpr rgba edit_box_white{1.0, 1.0, 1.0, 1.0};
constexpr rgba search_frame_hover{0.55, 0.55, 0.55, 1.0};
constexpr rgba search_frame{0.4, 0.4, 0.4, 1.0};
constexpr rgba dark_background{0.1176, 0.1176, 0.1176, 1.0};
constexpr std::int32_t search_icon_right_gap = 3;
constexpr std::int32_t clear_icon_gap = 5;
constexpr std::int32_t state_icon_right_gap = 5;
// The edited text of the search field stops this short of its icons.
constexpr std::int32_t text_area_icon_gap = 2;
// The selection's brightness goes from 0.7 to 0.9 and back once every 2 pi
// of these milliseconds (about 1.6 s).
constexpr double pulse_ms_per_radian = 250.0;

// Corners go top left, bottom left, top right, bottom right, the order in which a strip of two
// triangles covers the rectangle. For x 10, y 20, w 30, h 5 they are (10, 20), (10, 25), (40, 20)
// and (40, 25).
void write_rectangle(gl::vertex_v2f* v, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    const auto f = [](std::int32_t value) { return static_cast<float>(value); };
    v[0] = {f(x), f(y)};
    v[1] = {f(x), f(y + h)};
    v[2] = {f(x + w), f(y)};
    v[3] = {f(x + w), f(y + h)};
}

// A colour for the programs' mode; plain GL colour outside an interface.
void apply_colour(const rgba& c, int mode, float alpha, double brightness)
{
    // The interface takes alpha and brightness apart from the colour. Without it they are
    // multiplied in below, brightness into the first three parts and alpha into the fourth.
    if (wixel_interface* ui = wixel_interface::current()) {
        ui->set_colors_gl(c, mode, alpha, static_cast<float>(brightness), false);
        return;
    }
    glColor4f(static_cast<float>(c[0] * brightness), static_cast<float>(c[1] * brightness),
              static_cast<float>(c[2] * brightness), static_cast<float>(c[3]) * alpha);
}

// The interface's tint colour for the programs' mode.
void paint_tint(int mode, float alpha, double brightness)
{
    if (wixel_interface* ui = wixel_interface::current())
        ui->set_colors_gl(mode, alpha, static_cast<float>(brightness), false);
    else
        apply_colour(white, mode, alpha, brightness);
}

// Types 16 and 18, the two with a state icon, get a red and an amber frame; the rest get black.
rgba frame_color(std::int32_t skin_type)
{
    switch (skin_type) {
    case 16:
        return {0.9, 0.0, 0.0, 1.0};
    case 18:
        return {0.89, 0.65, 0.0, 1.0};
    default:
        return black;
    }
}

// Puts the scissor rectangle and switch back as they were when it was made.
class scissor_scope {
public:
    // The state is read on construction, so the object has to be made before the scissor is
    // changed.
    scissor_scope() { keeper_->get(rect_, enabled_); }
    ~scissor_scope()
    {
        keeper_->set_rect(rect_.x, rect_.y, rect_.width, rect_.height);
        keeper_->set_state(enabled_);
    }
    scissor_scope(const scissor_scope&) = delete;
    scissor_scope& operator=(const scissor_scope&) = delete;

    const gl::scissor_rect& rect() const { return rect_; }
    bool enabled() const { return enabled_; }
    gl::scissor_keeper& keeper() { return *keeper_; }

private:
    gl::scissor_keeper* keeper_ = gl::scissor_keeper::instance();
    gl::scissor_rect rect_;
    bool enabled_ = false;
};

// Puts the interface's text colour back as it was when it was made.
class text_color_scope {
public:
    // Keeps a copy of the colour, because the interface's own one is overwritten while the scope
    // lives.
    explicit text_color_scope(wixel_interface& ui) : ui_(ui), saved_(ui.get_text_color()) {}
    ~text_color_scope() { ui_.set_text_color(saved_); }
    text_color_scope(const text_color_scope&) = delete;
    text_color_scope& operator=(const text_color_scope&) = delete;

private:
    wixel_interface& ui_;
    rgba saved_;
};

// For a tiled texture the size of one tile counts, not that of the whole sheet.
extent image_size(const gl::texture& t)
{
    if (const auto* tiled = dynamic_cast<const gl::texture_tiled*>(&t))
        return {tiled->get_tile_width(), tiled->get_tile_height()};
    return {t.width(), t.height()};
}

// A skin image with the program that suits its kind; a missing or empty
// texture draws nothing.
void draw_skin_image(wixel_interface& ui, gl::texture* t, float x, float y, float w, float h,
                     const std::function<void()>& set_colour)
{
    if (!t || !t->is_valid())
        return;
    const program_scope programs(ui);
    ui.enable_fragment_program(t);
    // The colour comes as a callback so that it is set between enabling the program and drawing.
    set_colour();
    t->draw(x, y, w, h, false, false, false);
}

// An empty texture is reported as null too, so callers that measure an image need only one test.
gl::texture* skin_texture(wixel_interface& ui, std::int32_t type, std::int32_t state)
{
    gl::texture* t = ui.get_skin().get_texture(type, state);
    return t && t->is_valid() ? t : nullptr;
}

// Builds a buffer of four vertices for this one box and drops it on return, as the number of boxes
// changes with the selection. If the buffer cannot be mapped, the box is left out.
void draw_box(const text_box& box)
{
    gl::gl_vertex_array<gl::vertex_v2f> quad;
    quad.init(4, stream_draw);
    if (gl::vertex_v2f* v = quad.map_buffer()) {
        write_rectangle(v, box.x, box.y, box.width, box.height);
        quad.unmap_buffer();
        quad.draw_arrays(triangle_strip, 0, 4);
    }
}

}  // namespace

// Eight vertices hold two rectangles, a frame and its inside. internal_update writes nothing into
// a smaller buffer.
bool label::init_buffers()
{
    return vertices_.init(8, stream_draw);
}

void label::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    // The search field keeps its frame while edited; types 15, 16 and 18 give theirs up for the
    // plain edit box.
    const bool frame = skin_type_ == search_field_skin ||
                       (!(editable_ && edit_enable_) && (skin_type_ == 15 || skin_type_ == 16 || skin_type_ == 18));
    const bool edit_box = !frame && editable_ && edit_enable_;
    if ((!frame && !edit_box) || vertices_.get_count() < 8)
        return;
    gl::vertex_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    if (edit_box) {
        // The edit box takes its extent from size(), which label overrides, whereas the frames use
        // the stored size_.
        const extent box = size();
        write_rectangle(v, origin.x, origin.y, box.width, box.height);
        add_vertex_range(0, {0, 4, triangle_strip});
    } else {
        write_rectangle(v, origin.x, origin.y, w, h);
        // One pixel smaller on each side, so drawing it over the first rectangle leaves a frame
        // one pixel wide: 100 by 20 outside gives 98 by 18 inside. The two are separate groups
        // because each needs its own colour.
        write_rectangle(v + 4, origin.x + 1, origin.y + 1, w - 2, h - 2);
        add_vertex_range(0, {0, 4, triangle_strip});
        add_vertex_range(1, {4, 4, triangle_strip});
    }
    vertices_.unmap_buffer();
}

// Turns both markers into a line and an index, then builds one box for each line from the first to
// the last. Equal markers give a single box one pixel wide, the caret.
std::vector<text_box> label::marker_boxes(const point& origin) const
{
    if (!has_font() || label_text_lines_.empty())
        return {};
    const std::int32_t lh = line_height();
    const auto n = static_cast<std::int32_t>(label_text_lines_.size());
    std::int32_t first_line = 0;
    std::int32_t first_index = 0;
    std::int32_t last_line = 0;
    std::int32_t last_index = 0;
    pos_to_line_index(marker_start_, first_line, first_index);
    pos_to_line_index(marker_end_, last_line, last_index);
    // The end marker may lie before the start marker. The comparison takes the line first and the
    // index within it second.
    if (std::tie(last_line, last_index) < std::tie(first_line, first_index)) {
        std::swap(first_line, last_line);
        std::swap(first_index, last_index);
    }
    std::vector<text_box> boxes;
    for (std::int32_t i = first_line; i <= last_line; ++i) {
        const std::string& s = label_text_lines_[static_cast<std::size_t>(i)].label_string_;
        const auto begin = static_cast<std::size_t>(i == first_line ? first_index : 0);
        const std::size_t end = i == last_line ? static_cast<std::size_t>(last_index) : s.size();
        text_box box;
        box.x = origin.x + line_left(i) + text_width(s.substr(0, begin));
        // At least one pixel, so that the caret and an empty line within a selection can be seen.
        box.width = std::max(1, text_width(s.substr(begin, end > begin ? end - begin : 0)));
        box.height = lh + 2;
        box.y = origin.y + 1 + i * lh;
        if (text_alignment_.vertical == 0) {
            // Moves the boxes along with centred text unless that would push them past the lower
            // edge. With height 24 and one line of height 14, e2 is 4 and y becomes 1 + 3 = 4; the
            // box spans 4 to 20 and encloses the text, whose top first_baseline puts at 5.
            const auto e2 = static_cast<std::int32_t>((size_.height - n * (lh + 2)) * 0.5);
            if (e2 >= 0 && i * lh + 1 + lh + 2 + e2 <= size_.height)
                box.y += e2 - 1;
        }
        boxes.push_back(box);
    }
    return boxes;
}

// Finds the top of the block of lines, then adds one line height. For height 40, two lines of 14
// and a margin of 2, the top alignment gives 2 + 14 = 16, the bottom one 40 - 1 - 28 + 14 = 25 and
// the centre 6 + 14 = 20. For the bottom and the centre the top is held at 0 or more, so text that
// is too tall runs over the lower edge, not the upper.
std::int32_t label::first_baseline(std::int32_t line_count) const
{
    const std::int32_t lh = line_height();
    const std::int32_t h = size_.height;
    std::int32_t v = 0;
    switch (text_alignment_.vertical) {
    case 1:
        v = margin_y_;
        break;
    case 2:
        v = std::max(0, h - margin_y_ / 2 - line_count * lh);
        break;
    default:
        v = std::max(0, h - line_count * lh) / 2;
        break;
    }
    return v + lh;
}

std::optional<text_box> label::state_icon_box(const point& origin) const
{
    if (skin_type_ != 16 && skin_type_ != 18)
        return std::nullopt;
    wixel_interface* ui = wixel_interface::current();
    gl::texture* t = ui ? skin_texture(*ui, skin_type_, 1) : nullptr;
    if (!t)
        return std::nullopt;
    const extent s = image_size(*t);
    // In a label of 100 by 24, an icon of 16 by 16 lands at x 100 - 16 - 5 = 79 and y 12 - 8 = 4.
    return text_box{origin.x + size_.width - s.width - state_icon_right_gap,
                    origin.y + size_.height / 2 - s.height / 2, s.width, s.height};
}

// Works from the right edge to the left. In a field 200 wide, a search icon of 16 lands at 200 - 3
// - 16 = 181 and a clear icon of 12 at 181 - 5 - 12 = 164. Drawing and search_text_area both take
// the boxes from here, so the text ends where the icons begin.
label::search_icons label::search_icon_boxes(const point& origin) const
{
    search_icons icons;
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return icons;
    const bool active = edit_enable_ || !label_.empty();
    // State 3 belongs to a field that is edited or holds text, and outranks hovering. An idle
    // field shows 2 while its text area is hovered and 1 otherwise.
    const std::int32_t search_state = active ? 3 : (hovered_part_ == 3 ? 2 : 1);
    icons.search_state = search_state;
    std::int32_t search_x = origin.x + size_.width - search_icon_right_gap;
    // Without this texture search_x stays at the right gap, and the clear icon moves into the free
    // place.
    if (gl::texture* t = skin_texture(*ui, search_icon_skin, search_state)) {
        const extent s = image_size(*t);
        search_x -= s.width;
        icons.search = text_box{search_x, origin.y + (size_.height - s.height) / 2, s.width, s.height};
    }
    if (label_.empty())
        return icons;
    icons.clear_state = hovered_part_ == 1 ? 2 : 1;
    if (gl::texture* t = skin_texture(*ui, clear_icon_skin, icons.clear_state)) {
        const extent s = image_size(*t);
        icons.clear = text_box{search_x - clear_icon_gap - s.width, origin.y + (size_.height - s.height) / 2,
                               s.width, s.height};
    }
    return icons;
}

text_box label::search_text_area(const point& origin) const
{
    const search_icons icons = search_icon_boxes(origin);
    // Starts inside the frame and moves left of whichever icons are there. With icons at 164 and
    // 181 in a field 200 wide, right becomes 162 and the area covers columns 1 to 161; with the
    // search icon alone, right is 179.
    std::int32_t right = origin.x + size_.width - 1;
    for (const std::optional<text_box>& icon : {icons.clear, icons.search})
        if (icon)
            right = std::min(right, icon->x - text_area_icon_gap);
    return {origin.x + 1, origin.y + 1, std::max(0, right - origin.x - 1), std::max(0, size_.height - 2)};
}

void label::keep_caret_in_view()
{
    // Without lines or a font there is no caret position to work from, so the scroll falls back to
    // 0.
    if (!scrolls_text() || label_text_lines_.empty() || !has_font()) {
        text_scroll_ = 0;
        return;
    }
    std::int32_t line_index = 0;
    std::int32_t index = 0;
    pos_to_line_index(marker_end_, line_index, index);
    const label_text_line& line = label_text_lines_[static_cast<std::size_t>(line_index)];
    const text_box area = search_text_area({0, 0});
    // The caret is one column wide: its column stays inside the area.
    const std::int32_t last = area.x + area.width - 1;
    const std::int32_t start = text_left(line.label_width_);
    const std::int32_t caret = start + text_width(line.label_string_.substr(0, static_cast<std::size_t>(index)));
    // Shifts by the least amount that shows the caret. With last 100, start 4 and a text 150 wide,
    // a caret at 140 gives a scroll of 40. Moved back to the text's start it is at 4, and as 4 -
    // 40 is below start, the scroll returns to 0.
    if (caret - text_scroll_ > last)
        text_scroll_ = caret - last;
    if (caret - text_scroll_ < start)
        text_scroll_ = caret - start;
    // Pulls the text back after a deletion: cut from 150 to 60 pixels, its limit is max(0, 4 + 60
    // - 100) = 0, so no empty stretch stays at the right.
    text_scroll_ = std::clamp(text_scroll_, 0, std::max(0, start + line.label_width_ - last));
}

void label::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("label::on_draw()", 0);
    if (editable_ && edit_enable_)
        draw_editing(origin, alpha);
    else
        draw_display(origin, alpha);
}

void label::draw_group(std::int32_t index)
{
    // The test on count also keeps a negative one from turning into a huge unsigned number in the
    // cast.
    for (const draw_range& range : get_vertex_group(index))
        if (range.first != draw_range::no_vertex && range.count > 0)
            vertices_.draw_arrays(range.mode, range.first, static_cast<std::uint32_t>(range.count));
}

// Works from back to front: background, then caret or selection, then the text, which so stays
// readable over a selection.
void label::draw_editing(const point& origin, float alpha)
{
    // Made before the scissor is switched off, because it also supplies the outer clip for the
    // search field's text.
    const scissor_scope saved_clip;
    gl::scissor_keeper::instance()->set_state(false);
    if (skin_type_ == search_field_skin) {
        // Drawn before clip_to, since the frame and the icons lie outside the text area.
        draw_search_field(origin, alpha);
        // The caret and the text stay in the field, clear of its icons.
        keep_caret_in_view();
        clip_to(search_text_area(origin), saved_clip.rect(), saved_clip.enabled());
    } else {
        apply_colour(edit_box_white, colorize::vertex, alpha, 1.0);
        draw_group(0);
    }
    // An edit waiting for the keyboard to come back shows no caret.
    if (has_focus_)
        draw_markers(origin, alpha);
    wixel_interface* ui = wixel_interface::current();
    if (!ui || !show_label_)
        return;
    const text_color_scope saved_colour(*ui);
    ui->set_text_color(black);
    draw_text_lines(origin, alpha);
}

void label::draw_markers(const point& origin, float alpha)
{
    // The caret turns, or the selection's pulse steps, at set times: each
    // asks for its own frame, and nothing is drawn for it in between.
    const bool selection = marker_start_ != marker_end_;
    const std::uint64_t step_ms = selection ? pulse_step_ms : caret_turn_ms;
    const std::uint64_t elapsed = blink_elapsed_ms();
    // Whole steps decide the look, the remainder the next frame. At 600 ms the caret is in step 1
    // and hidden, and the next frame is asked for in 500 - 100 = 400 ms. A selection is in step 2,
    // so its brightness is that of 500 ms, about 0.89, and its next step is 150 ms away.
    const std::uint64_t steps = elapsed / step_ms;
    if (wixel_interface* ui = wixel_interface::current())
        ui->request_frame_at(ui->platform().now_ms() + step_ms - elapsed % step_ms);
    if (selection)
        paint_tint(colorize::vertex_brightness, alpha,
                   (std::sin(static_cast<double>(steps * step_ms) / pulse_ms_per_radian) * 0.25 + 0.5) * 0.4 + 0.6);
    else
        paint_tint(colorize::vertex_brightness, steps % 2 == 0 ? alpha : 0.0f, 0.5);
    for (const text_box& box : marker_boxes(origin))
        draw_box(box);
}

// Draws the background for the skin type, then the state icon, then the text. Without an interface
// only the framed types draw anything.
void label::draw_display(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    switch (skin_type_) {
    case 15:
    case 16:
    case 18: {
        apply_colour(frame_color(skin_type_), colorize::vertex, alpha, 1.0);
        draw_group(0);
        // Text mode 1, the one that shows a placeholder when empty, gets its inside at full
        // strength; the other modes are dimmed.
        const bool search_mode = text_mode_ == 1;
        const double k = search_mode ? 1.0 : 0.55;
        const double v = search_mode ? 1.0 : 0.6;
        if (automatic_color_) {
            const rgba tint = ui ? ui->get_tint_color() : white;
            apply_colour({tint[0] * k, tint[1] * k, tint[2] * k, 1.0}, colorize::vertex, alpha, v);
        } else {
            apply_colour(colors_[0], colorize::vertex_brightness, alpha, v);
        }
        draw_group(1);
        break;
    }
    // Type 46 has no background and shows its text alone.
    case 46:
        break;
    case search_field_skin:
        draw_search_field(origin, alpha);
        break;
    default:
        if (ui)
            draw_skin_image(*ui, skin_texture(*ui, skin_type_, 1), static_cast<float>(origin.x),
                            static_cast<float>(origin.y), static_cast<float>(size_.width),
                            static_cast<float>(size_.height), [this, alpha] {
                                if (automatic_color_)
                                    paint_tint(colorize::texture, alpha, 1.0);
                                else
                                    apply_colour(colors_[0], colorize::tint_keep_light, alpha, 1.0);
                            });
        break;
    }
    if (!ui)
        return;
    // The state icon looks as a button of the state's skin type does.
    if (const auto box = state_icon_box(origin))
        draw_skin_image(*ui, skin_texture(*ui, skin_type_, 1), static_cast<float>(box->x),
                        static_cast<float>(box->y), static_cast<float>(box->width),
                        static_cast<float>(box->height), [alpha] { paint_tint(colorize::texture, alpha, 1.0); });
    // Tested after the icon, so a label with its text hidden still shows its state.
    if (!show_label_)
        return;
    const scissor_scope saved_clip;
    // The search field's text stops left of its icons, as it does while edited.
    const text_box area = skin_type_ == search_field_skin ? search_text_area(origin)
                                                          : text_box{origin.x, origin.y, size_.width, size_.height};
    clip_to(area, saved_clip.rect(), saved_clip.enabled());
    const text_color_scope saved_colour(*ui);
    // With automatic text colour, the one already set in the interface stays in force.
    if (!automatic_text_color_)
        ui->set_text_color(text_color_);
    if (text_mode_ == 1 && label_.empty())
        draw_placeholder(origin, alpha);
    else
        draw_text_lines(origin, alpha);
}

// Converts the area to window pixels, cuts it against the clip in force and sets the result.
// Nothing is put back here, so callers hold a scissor_scope.
void label::clip_to(const text_box& area, const gl::scissor_rect& current, bool enabled) const
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui || area.width <= 0 || area.height <= 0)
        return;
    // With the scissor off there is no outer clip, and the whole window bounds the area.
    const gl::scissor_rect bound = enabled ? current : gl::scissor_rect{0, 0, ui->width(), ui->height()};
    const point top_left = ui->world_to_screen({area.x, area.y});
    const point bottom_right = ui->world_to_screen({area.x + area.width, area.y + area.height});
    // Window rows count from the bottom.
    const std::int32_t x0 = std::max(top_left.x, bound.x);
    const std::int32_t x1 = std::min(bottom_right.x, bound.x + bound.width);
    // Top and bottom change places: in a window 600 high, an area from 100 down to 120 covers rows
    // 480 to 500.
    const std::int32_t y0 = std::max(ui->height() - bottom_right.y, bound.y);
    const std::int32_t y1 = std::min(ui->height() - top_left.y, bound.y + bound.height);
    if (x1 <= x0 || y1 <= y0)
        return;
    gl::scissor_keeper* keeper = gl::scissor_keeper::instance();
    keeper->set_rect(x0, y0, x1 - x0, y1 - y0);
    keeper->set_state(true);
}

// Sets the lines one line height apart from the first baseline on. Each line brings its own cache,
// and its left edge comes from line_left, which includes the search field's scroll.
void label::draw_text_lines(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui || !has_font() || label_text_lines_.empty())
        return;
    const std::int32_t lh = line_height();
    const auto n = static_cast<std::int32_t>(label_text_lines_.size());
    const std::int32_t baseline = origin.y + first_baseline(n);
    for (std::int32_t i = 0; i < n; ++i) {
        label_text_line& line = label_text_lines_[static_cast<std::size_t>(i)];
        // Has to live until draw_text returns, as shown_text may hand back a reference to it.
        std::string converted;
        ui->draw_text(line.text_cache_, static_cast<float>(origin.x + line_left(i)),
                      static_cast<float>(baseline + i * lh), shown_text(line.label_string_, converted), alpha, font_);
    }
}

void label::draw_placeholder(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui || !has_font())
        return;
    const auto n = static_cast<std::int32_t>(label_text_lines_.size());
    // The placeholder is no line of the label, so its prepared text is kept in label_text_ instead
    // of a line's cache.
    ui->draw_text(label_text_, static_cast<float>(origin.x + text_left(text_width(placeholder_))),
                  static_cast<float>(origin.y + first_baseline(n)), placeholder_, alpha, font_);
}

// Draws frame, inside and icons but no text; draw_editing and draw_display add that afterwards,
// each under its own clip.
void label::draw_search_field(const point& origin, float alpha)
{
    const bool active = edit_enable_ || !label_.empty();
    const rgba& frame = hovered_part_ == 3 ? search_frame_hover : search_frame;
    // The frame's grey is passed on as text colour as well, before draw_display looks at
    // text_color_.
    set_text_color(frame);
    apply_colour(frame, colorize::vertex, alpha, 1.0);
    draw_group(0);
    // The inside is white while the field is edited or holds text, and dark while it is idle.
    apply_colour(active ? white : dark_background, colorize::vertex, alpha, 1.0);
    draw_group(1);
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    const search_icons icons = search_icon_boxes(origin);
    const auto colour = [alpha] { paint_tint(colorize::texture, alpha, 1.0); };
    const auto draw_icon = [&](const std::optional<text_box>& box, std::int32_t type, std::int32_t state) {
        // An icon without a box, for want of a texture or of text to clear, is skipped.
        if (box)
            draw_skin_image(*ui, skin_texture(*ui, type, state), static_cast<float>(box->x),
                            static_cast<float>(box->y), static_cast<float>(box->width),
                            static_cast<float>(box->height), colour);
    };
    draw_icon(icons.search, search_icon_skin, icons.search_state);
    draw_icon(icons.clear, clear_icon_skin, icons.clear_state);
}

}  // namespace kelo::wixel
