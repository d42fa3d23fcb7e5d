/*
 * Draws the plotted curves with OpenGL and rebuilds the plot panel's items when flags ask for it.
 * refresh_plot_panel reads the pending flags and fills the plot area with one custom item; that
 * item's callback later enters draw_plot, which copies the steps on screen out of the plot_view
 * and sends them as line strips. The callbacks keep a reference to the plot_view, so it must
 * outlive the items. The data lock is held just long enough to copy the frame count or the playing
 * state, not while items change.
 */
#include "kelo/monitoring/view/plot_panel.h"

#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/scissor_keeper.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/custom_item.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/monitoring/view/plot_geometry.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <sstream>

namespace kelo::monitoring {

namespace {

// The ids are offsets: the panel's base id is added before each lookup.
constexpr std::int32_t id_hierarchy = 17;
constexpr std::int32_t id_plot = 36;
constexpr std::int32_t id_plot_area = 37;
constexpr std::int32_t id_plot_max = 38;
constexpr std::int32_t id_scale = 39;
constexpr std::int32_t recorded_step = 8;
constexpr std::int32_t recorded_min_width = 300;
constexpr std::int32_t scale_label_icon = 15;
constexpr std::int32_t scale_label_mode = 4;

void draw_strip(const std::vector<plot_point>& points)
{
    // A line strip needs two points, so a curve with a single visible step draws nothing.
    if (points.size() < 2)
        return;
    std::vector<gl::vertex_v2f> vertices;
    vertices.reserve(points.size());
    for (const plot_point& p : points)
        vertices.push_back({p.x, p.y});
    gl::engine::instance()->draw_vertices(vertices, GL_LINE_STRIP);
}

// The columns of the interface that are on screen: those the scissor
// rectangle lets through while clipping is on, else those of the viewport.
// A recording's plot is far wider than the screen: only what shows is drawn.
std::array<std::int32_t, 2> shown_columns(const wixel::custom_item& item)
{
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    // With no current interface there is nothing to convert window pixels with, so the widest
    // range is returned and visible_steps cuts nothing off.
    if (!ui)
        return {INT32_MIN, INT32_MAX};
    gl::scissor_rect rect;
    bool enabled = false;
    gl::scissor_keeper* scissor = gl::scissor_keeper::instance();
    scissor->get(rect, enabled);
    if (!enabled || scissor->is_inhibited()) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        rect = {viewport[0], viewport[1], viewport[2], viewport[3]};
    }
    const bool scaled = item.is_alternate_mode();
    // Both edges are converted instead of the width, and sorted afterwards, because visible_steps
    // returns no steps when the right column is not beyond the left one.
    const std::int32_t left = ui->from_window_pixels({rect.x, 0}, scaled).x;
    const std::int32_t right = ui->from_window_pixels({rect.x + rect.width, 0}, scaled).x;
    // A pixel either side: rounding of a scaled view never cuts a line.
    return {std::min(left, right) - 1, std::max(left, right) + 1};
}

void draw_plot(const plot_view& plots, const wixel::point& origin, float alpha, const wixel::custom_item& item,
               bool with_cursor)
{
    // Held for the whole drawing, so that set_range cannot change the scale between the grid and
    // the curves. get_shown_curves locks it again, which the recursive mutex allows.
    std::lock_guard<std::recursive_mutex> guard(plots.get_mutex());
    gl::engine& engine = *gl::engine::instance();
    if (wixel::wixel_interface* ui = wixel::wixel_interface::current())
        ui->set_colors_gl(4, alpha, 1.0f, false);
    const plot_area area{origin.x, origin.y, item.width(), item.height()};
    engine.set_color(0.0f, 0.0f, 0.0f, 1.0f);
    engine.draw_rect(static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
                     static_cast<float>(area.height));

    // Without a range to map onto there is nothing but the background.
    const double range = plots.get_y_max() - plots.get_y_min();
    // A NaN range passes the first test, since NaN compares unequal to 0; isfinite stops it. A
    // negative range goes through and turns the curves upside down: with y_min 100 and y_max 0, a
    // sample of 0 lies on the top row.
    if (!(range != 0.0) || !std::isfinite(range))
        return;

    engine.set_line_width(1.0f);
    engine.set_color(0.3f, 0.3f, 0.3f, alpha);
    for (const plot_segment& line : plot_grid(area, plots.get_grid_lines()))
        engine.draw_line(line[0].x, line[0].y, line[1].x, line[1].y);

    // With 1000 steps on an item 8000 pixels wide at x 0, a step is 8 pixels, and columns 100 to
    // 300 pick steps 12 to 38: 27 samples copied for each curve instead of 1000.
    const auto columns = shown_columns(item);
    const auto curves = plots.get_shown_curves(
        [&](std::size_t steps) { return visible_steps(steps, area, columns[0], columns[1]); });
    for (const auto& curve : curves) {
        engine.set_color(static_cast<float>(curve.color[0]), static_cast<float>(curve.color[1]),
                         static_cast<float>(curve.color[2]), static_cast<float>(curve.color[3]) * alpha);
        // curve.first and curve.steps go along with the samples because a point's x comes from its
        // step in the whole curve, not from its index in the copied part.
        draw_strip(
            plot_curve_points(curve.samples, curve.first, curve.steps, area, plots.get_y_min(), plots.get_y_max()));
    }
    if (!with_cursor || curves.empty())
        return;
    // The span of the first curve, the one with the lowest id, sets the pixels per step for the
    // cursor.
    if (const auto cursor = plot_cursor(curves.front().steps, plots.get_cursor(), area)) {
        engine.set_color(1.0f, 1.0f, 1.0f, 1.0f);
        draw_strip({(*cursor)[0], (*cursor)[1]});
    }
}

// A recording's curves are wider than the plot: they scroll the least that
// shows the cursor's column; the scale beside them does not move.
void show_cursor(const plot_view& plots, const view_data& data, wixel::container& plot, std::int32_t base)
{
    std::size_t frame_count = 0;
    {
        // Only the count is needed, so the lock is released before the items are looked up and
        // scrolled.
        std::lock_guard<std::recursive_mutex> guard(data.lock);
        if (!data.is_playing() || !data.frames || data.frames->empty())
            return;
        frame_count = data.frames->size();
    }
    wixel::container* area = wixel::container::as_container(plot.get_item(base + id_plot_area, wixel::item_type::widget));
    if (!area || area->get_children().empty())
        return;
    // The fill functions put the plot item into a cleared area, so the first child is the drawn
    // plot.
    const wixel::item& drawn = *area->get_children().front();
    // The cursor column counts from the item's left edge; adding the item's position makes it a
    // column of the area. Frame 500 of 1000 on an 8000 pixel item is column 4000.
    const std::int64_t x =
        drawn.position().x + plot_cursor_column(frame_count, plots.get_cursor(), {0, 0, drawn.width(), drawn.height()});
    const auto column = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX));
    area->scroll_to_show_columns(column, column);
}

std::string decimal(double value)
{
    // The classic locale keeps the point as decimal separator and groups no digits, whatever the
    // global locale. The stream's default precision is six significant digits, so a third reads
    // 0.333333.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

}  // namespace

void draw_live(const plot_view& plots, const wixel::point& origin, float alpha, const wixel::custom_item& item)
{
    draw_plot(plots, origin, alpha, item, false);
}

void draw_recorded(const plot_view& plots, const wixel::point& origin, float alpha, const wixel::custom_item& item)
{
    draw_plot(plots, origin, alpha, item, true);
}

void fill_plot_area(plot_view& plots, wixel::container& area)
{
    auto plot = std::make_unique<wixel::custom_item>("", wixel::invalid_id);
    plot->set_draw_callback([&plots](wixel::point origin, float alpha, wixel::custom_item& self) {
        draw_live(plots, origin, alpha, self);
    });
    plot->set_size(plot_area_side, plot_area_side);
    area.set_size(plot_area_side, plot_area_side);
    // The area is the plot's own size: no scroll bar may cover the plot.
    area.set_scroll_modes(wixel::container::scroll_never, wixel::container::scroll_never);
    // release() gives up ownership, so from here the container holds the only pointer to the item.
    area.insert_item(plot.release());
}

void fill_recorded_plot_area(plot_view& plots, wixel::container& area, std::size_t frame_count)
{
    const std::int64_t wanted = static_cast<std::int64_t>(frame_count) * recorded_step;
    // 10 frames ask for 80 pixels but get 300, which spreads them 30 pixels apart; 1000 frames get
    // 8000, at 8 pixels each. The 64-bit product keeps a large frame count from overflowing before
    // the clamp.
    const auto width = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, recorded_min_width, INT32_MAX));
    auto plot = std::make_unique<wixel::custom_item>("", wixel::invalid_id);
    plot->set_draw_callback([&plots](wixel::point origin, float alpha, wixel::custom_item& self) {
        draw_recorded(plots, origin, alpha, self);
    });
    plot->set_size(width, plot_area_side);
    // The area takes the plot's width right of the scale at most; longer
    // curves scroll inside it over a bar of its own, and the scale stays.
    area.set_scroll_modes(wixel::container::scroll_when_needed, wixel::container::scroll_never);
    // The limit is 385 - 50 = 335 pixels: 41 frames (328 pixels) still fit, 42 (336 pixels)
    // scroll.
    area.set_max_size(plot_curves_width, wixel::item::no_limit);
    area.set_auto_resize(true);
    area.insert_item(plot.release());
}

std::vector<std::string> scale_texts(double y_min, double y_max, std::int32_t intervals)
{
    std::vector<std::string> texts;
    if (intervals <= 0)
        return texts;
    // There is one text more than there are intervals: 0 to 100 in 2 intervals gives 100, 50 and
    // 0.
    for (std::int32_t i = 0; i <= intervals; ++i)
        texts.push_back(decimal((intervals - i) * ((y_max - y_min) / intervals) + y_min));
    return texts;
}

void fill_scale(const plot_view& plots, wixel::container& scale, std::int32_t base)
{
    scale.clear(false);
    const std::int32_t n = plot_scale_intervals;
    const auto texts = scale_texts(plots.get_y_min(), plots.get_y_max(), n);
    for (std::int32_t i = 0; i <= n; ++i) {
        const bool top = i == 0;
        auto text = std::make_unique<wixel::label>(texts[static_cast<std::size_t>(i)], top ? base + id_plot_max
                                                                                            : wixel::invalid_id);
        if (top) {
            text->set_label_icon(scale_label_icon);
            text->set_label_mode(scale_label_mode);
            text->set_editable(true);
        }
        text->set_size(plot_scale_width, text->height());
        const std::int32_t h = text->height();
        // The end labels stay inside the scale and the others are centred on their mark. With
        // labels 20 pixels high, the three lie at y 0, 150 (160 - 10) and 300 (320 - 20).
        const std::int32_t y = top ? 0 : i == n ? (i * plot_area_side) / n - h : (i * plot_area_side) / n - h / 2;
        text->set_placement(0);
        text->set_position(0, y);
        scale.insert_item(text.release());
    }
}

void refresh_plot_panel(plot_view& plots, const view_data& data, wixel::container& panel, std::int32_t base)
{
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    // The early returns leave the flags set, so work requested while the plot is hidden is done on
    // the first refresh that finds it shown.
    if (!ui || !ui->widgets_visible() || plots.get_flags() == 0)
        return;
    wixel::container* plot = wixel::container::as_container(panel.get_item(base + id_plot, wixel::item_type::widget));
    if (!plot || !plot->visibility())
        return;
    const std::uint32_t flags = plots.get_flags();
    if (flags & plot_view::flag_height) {
        if (wixel::item* hierarchy = panel.get_item(base + id_hierarchy, wixel::item_type::widget))
            plot->set_size(plot->width(), hierarchy->height());
    }
    if (flags & plot_view::flag_plot_item) {
        if (wixel::container* area = wixel::container::as_container(plot->get_item(base + id_plot_area, wixel::item_type::widget))) {
            // The old item goes first, since the area must hold a single plot item for show_cursor
            // to measure.
            area->clear(false);
            std::size_t frame_count = 0;
            bool playing = false;
            {
                std::lock_guard<std::recursive_mutex> guard(data.lock);
                playing = data.is_playing();
                frame_count = data.frames ? data.frames->size() : 0;
            }
            if (playing)
                fill_recorded_plot_area(plots, *area, frame_count);
            else
                fill_plot_area(plots, *area);
        }
    }
    if (flags & plot_view::flag_scale) {
        if (wixel::container* scale = wixel::container::as_container(plot->get_item(base + id_scale, wixel::item_type::widget)))
            fill_scale(plots, *scale, base);
    }
    // Comes after the plot item is rebuilt, so that the scroll position is worked out from the new
    // item's width.
    if (flags & plot_view::flag_show_cursor)
        show_cursor(plots, data, *plot, base);
    plots.clear_flags();
}

}  // namespace kelo::monitoring
