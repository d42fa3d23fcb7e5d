/*
 * Checks the plot panel first by its widgets, through sizes, labels and child counts, and then by
 * its pixels, drawn in a GL window and read back. plot_view holds the curves, the range, the
 * cursor and the pending requests; refresh_plot_panel turns the requests into new widgets in the
 * scale and area containers and clears them. The drawing fixture extends the panel fixture with a
 * window and a generated skin. Its tests fill the area directly, render, and compare colours at
 * positions worked out from the frame width and the value range.
 */
#include "kelo/monitoring/view/plot_panel.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/gl/ui/wixel/custom_item.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/monitoring/view/tests/view_test_support.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo::monitoring {

using kelo::monitoring::test::base;
using kelo::wixel::test::test_container;
using ui_access = kelo::wixel::wixel_interface::state_access;
using draw_access = kelo::wixel::wixel_interface::draw_access;

namespace {

// Returns null, after reporting it, unless the area holds exactly one child, so callers check the
// pointer before using it.
kelo::wixel::custom_item* only_plot(kelo::wixel::container& area)
{
    EXPECT_EQ(area.child_count(), 1u);
    if (area.child_count() != 1)
        return nullptr;
    EXPECT_EQ(area.get_children()[0]->type(), kelo::wixel::custom_item::type_code);
    return static_cast<kelo::wixel::custom_item*>(area.get_children()[0]);
}

// A recording of n frames without any lines, enough where the frame count alone decides the plot's
// width.
recording_frames frames_of(std::size_t n)
{
    return recording_frames(n, {});
}

// The plot widget inside its panel, beside the hierarchy widget.
class plot_panel_test : public kelo::wixel::test::wixel_fixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first because the panel is added to its ui right after. The
        // panel holds the hierarchy and the plot, and the plot holds the scale and the area.
        wixel_fixture::SetUp();
        panel_ = new test_container("", base + 2, 9);
        ui_access::top_containers(ui()).push_back(panel_);
        hierarchy_ = new test_container("Hierarchy", base + 17, 9);
        panel_->insert_item(hierarchy_);
        plot_ = new test_container("Plot", base + 36, 9);
        panel_->insert_item(plot_);
        scale_ = new test_container("", base + 39, 9);
        plot_->insert_item(scale_);
        area_ = new test_container("", base + 37, 9);
        plot_->insert_item(area_);
    }

    plot_view plots_;
    view_data data_;
    test_container* panel_ = nullptr;
    test_container* hierarchy_ = nullptr;
    test_container* plot_ = nullptr;
    test_container* scale_ = nullptr;
    test_container* area_ = nullptr;
};

}  // namespace

TEST(plot_scale_test, the_scale_runs_from_the_maximum_down_to_the_minimum)
{
    struct case_ {
        double y_min;
        double y_max;
        std::vector<std::string> texts;
    };
    // Two steps give three labels, the middle one halfway: between 10 and 15 that is 12.5.
    const case_ cases[] = {
        {0.0, 100.0, {"100", "50", "0"}},
        {0.0, 1000.0, {"1000", "500", "0"}},
        {0.0, 50.0, {"50", "25", "0"}},
        {10.0, 15.0, {"15", "12.5", "10"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scale_texts(c.y_min, c.y_max, 2), c.texts) << c.y_max;
    // With no steps there is nothing to divide the range by, and the list is empty.
    EXPECT_TRUE(scale_texts(0.0, 100.0, 0).empty());
}

TEST_F(plot_panel_test, the_scale_labels_stand_on_their_marks_and_the_top_one_is_editable)
{
    fill_scale(plots_, *scale_, base);
    ASSERT_EQ(scale_->child_count(), 3u);
    const auto& labels = scale_->get_children();
    const std::int32_t h = labels[1]->height();
    // The top label starts at 0, the middle one is centred on 160 and the bottom one ends at 320,
    // so the outer labels stay inside the 320 pixels of the scale.
    const std::int32_t expected_y[] = {0, 160 - h / 2, 320 - labels[2]->height()};
    const char* texts[] = {"100", "50", "0"};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(labels[i]->type(), kelo::wixel::label::type_code);
        EXPECT_EQ(labels[i]->get_name(), texts[i]);
        EXPECT_EQ(labels[i]->position().y, expected_y[i]) << i;
        EXPECT_EQ(labels[i]->width(), 50) << i;
    }
    const auto* top = static_cast<const kelo::wixel::label*>(labels[0]);
    // The editable top label carries the id base + 38, while the middle label has none.
    EXPECT_EQ(top->get_id(), base + 38);
    EXPECT_TRUE(top->is_editable());
    EXPECT_EQ(labels[1]->get_id(), kelo::wixel::invalid_id);

    // Rebuilt, not added to.
    plots_.set_column(0);
    fill_scale(plots_, *scale_, base);
    ASSERT_EQ(scale_->child_count(), 3u);
    // Column 0 has a range of its own with 1000 at the top, so the new text shows that the labels
    // follow the current column.
    EXPECT_EQ(scale_->get_children()[0]->get_name(), "1000");
}

TEST_F(plot_panel_test, the_panel_makes_a_live_or_a_recorded_plot_item_as_asked)
{
    // The plot takes over the height of the hierarchy beside it, which is why 480 is expected
    // below.
    hierarchy_->set_size(400, 480);
    plots_.request(plot_view::flag_plot_item | plot_view::flag_scale);
    refresh_plot_panel(plots_, data_, *panel_, base);
    // Requests are cleared once they are carried out, so another refresh does not rebuild the
    // item.
    EXPECT_EQ(plots_.get_flags(), 0u);
    EXPECT_EQ(plot_->height(), 480);  // flag 1 is set from the start
    auto* live = only_plot(*area_);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->size(), (kelo::wixel::extent{320, 320}));
    EXPECT_EQ(area_->size(), (kelo::wixel::extent{320, 320}));
    EXPECT_EQ(scale_->child_count(), 3u);

    // Without margins, as the view makes the area: it is the plot's width
    // right of the scale at most, and scrolls longer curves over a bar of
    // its own under them.
    area_->set_edge_margin(0);
    struct case_ {
        std::size_t frames;
        std::int32_t width;
        std::int32_t area_width;
        bool scrolls;
    };
    // A frame takes at least 8 pixels and the plot at least 300: 50 frames give 400, while 10
    // frames and none give 300. The area stops at 335, so only the 400 pixel plot needs to scroll.
    for (const case_& c : {case_{50, 400, 335, true}, case_{10, 300, 300, false}, case_{0, 300, 300, false}}) {
        // Frames together with a frame index are the playback state, which makes the refresh build
        // a recorded plot instead of a live one.
        data_.frames = std::make_unique<recording_frames>(frames_of(c.frames));
        data_.frame_index = std::make_unique<std::int32_t>(0);
        plots_.request(plot_view::flag_plot_item);
        refresh_plot_panel(plots_, data_, *panel_, base);
        auto* recorded = only_plot(*area_);
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(recorded->size(), (kelo::wixel::extent{c.width, 320})) << c.frames;
        EXPECT_EQ(area_->width(), c.area_width) << c.frames;
        EXPECT_EQ(area_->is_h_scroll_shown(), c.scrolls) << c.frames;
        // A shown scroll bar adds its thickness and 2 pixels under the plot, so it covers none of
        // the 320.
        EXPECT_EQ(area_->height(), c.scrolls ? 320 + kelo::wixel::container::scroll_bar_thickness + 2 : 320)
            << c.frames;
    }
}

TEST_F(plot_panel_test, a_hidden_plot_keeps_its_requests)
{
    plot_->set_visible(false);
    plots_.request(plot_view::flag_plot_item);
    refresh_plot_panel(plots_, data_, *panel_, base);
    // The request outlives the refresh, so the plot is built once it becomes visible without being
    // asked for again.
    EXPECT_NE(plots_.get_flags(), 0u);
    EXPECT_EQ(area_->child_count(), 0u);
    plot_->set_visible(true);
    refresh_plot_panel(plots_, data_, *panel_, base);
    EXPECT_EQ(plots_.get_flags(), 0u);
    EXPECT_EQ(area_->child_count(), 1u);
}

namespace {

// Side of the square window in pixels. Window, canvas and ui must agree on it, because at() uses
// it to turn rows upside down.
constexpr int screen_side = 400;

// The plot drawn on a GL window and read back.
class plot_drawing_test : public plot_panel_test {
protected:
    void SetUp() override
    {
        plot_panel_test::SetUp();
        // Without a window the widgets exist but no skin is loaded, so each drawing test checks
        // the window before it renders.
        if (!window_.ready())
            return;
        std::string error;
        ASSERT_TRUE(kelo::wixel::write_skin(skin_folder_.path(), error)) << error;
        ui().initialize(skin_folder_.path());
        draw_access::set_screen_size(ui(), screen_side, screen_side);
    }
    void TearDown() override
    {
        plot_panel_test::TearDown();
        // window_ is destroyed after TearDown, so the texture manager, a singleton that outlives
        // the test, is emptied here while the window still exists.
        if (window_.ready()) {
            kelo::gl::tex_manager::instance()->clear();
            kelo::gl::tex_manager::instance()->update();
        }
    }
    void render()
    {
        kelo::test::prepare_canvas(screen_side, screen_side);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ui().draw();
        // Waits until the drawing is complete before any pixel is read.
        glFinish();
    }
    // A pixel of the plot item, in its own coordinates (top left first).
    kelo::test::rgba at(const kelo::wixel::item& plot, int x, int y)
    {
        const kelo::wixel::point origin = plot.global_position();
        // GL counts rows from the bottom and widgets from the top, so global row 0 is read as row
        // 399.
        return kelo::test::read_pixel(origin.x + x, screen_side - 1 - (origin.y + y));
    }
    // Compares colour only: the expected alpha is set to the one read, and a tolerance of 6
    // absorbs rounding.
    void expect_near(const kelo::wixel::item& plot, int x, int y, kelo::test::rgba expected)
    {
        const kelo::test::rgba actual = at(plot, x, y);
        expected.a = actual.a;
        EXPECT_TRUE(kelo::test::near_colour(actual, expected, 6))
            << "at (" << x << ", " << y << "): " << actual << ", expected " << expected;
    }
    // A one-pixel line on a pixel edge lands on either side of it.
    void expect_line(const kelo::wixel::item& plot, int x, int y, int dx, int dy, kelo::test::rgba expected)
    {
        // dx and dy lead to the pixel across the edge: (0, -1) for a level line and (-1, 0) for an
        // upright one. One match is enough, and alpha is left out for both.
        const kelo::test::rgba first = at(plot, x, y);
        const kelo::test::rgba second = at(plot, x + dx, y + dy);
        expected.a = first.a;
        const bool hit = kelo::test::near_colour(first, expected, 6) ||
                         kelo::test::near_colour(second, {expected.r, expected.g, expected.b, second.a}, 6);
        EXPECT_TRUE(hit) << "at (" << x << ", " << y << "): " << first << " and " << second << ", expected "
                         << expected;
    }

    kelo::test::gl_test_window window_{screen_side, screen_side};
    kelo::test::temp_folder skin_folder_;
};

constexpr kelo::test::rgba black{0, 0, 0, 255};
constexpr kelo::test::rgba grid{77, 77, 77, 255};
constexpr kelo::test::rgba line_red{255, 0, 0, 255};
constexpr kelo::test::rgba white{255, 255, 255, 255};

// Sets the statistics directly instead of timing calls, which makes the usage exact. The count of
// 1 marks the profiler as called.
profiler usage_of(double usage)
{
    profiler p;
    p.get_cpu_stats().count = 1;
    p.get_cpu_stats().min = 1.0;
    p.get_cpu_stats().usage = usage;
    return p;
}

}  // namespace

TEST_F(plot_drawing_test, a_live_curve_is_drawn_over_the_grid_on_black)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    plot_color color{};
    ASSERT_TRUE(plots_.add(7, color));
    // At 3 pixels a sample, 100 samples cover about 300 of the 320 pixels, so the curve passes x =
    // 150.
    for (int i = 0; i < 100; ++i)
        plots_.update(7, usage_of(50.0));
    fill_plot_area(plots_, *area_);
    const auto* plot = only_plot(*area_);
    ASSERT_NE(plot, nullptr);
    render();
    // Usage 50 of 0..100: the middle of 320 pixels; 3 pixels a sample.
    expect_line(*plot, 150, 160, 0, -1, line_red);
    expect_near(*plot, 150, 100, black);
    // A grid line lies at 64, a fifth of the height. Row 100, checked before and after, is clear
    // of both this line and the curve.
    expect_line(*plot, 150, 64, 0, -1, grid);
    expect_near(*plot, 250, 100, black);
}

TEST_F(plot_drawing_test, a_recorded_plot_shows_its_cursor_and_an_empty_range_only_the_background)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    plot_color color{};
    ASSERT_TRUE(plots_.add(7, color));
    // Usage 50 in every frame.
    std::vector<recording_frame> frames(10);
    for (auto& frame : frames) {
        // The last CPU value is the usage, the 50 that puts the curve at half height.
        std::vector<recorded_profiler> lines{{7, 1, {1.0, 1.0, 1.0, 1.0, 50.0}, {}}};
        lines[0].gpu[1] = 2147483648.0;
        frame.merge(lines);
    }
    plots_.fill_from_recording(7, recording_frames(std::move(frames)));
    plots_.set_cursor(4.0f);
    fill_recorded_plot_area(plots_, *area_, 10);
    const auto* plot = only_plot(*area_);
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->width(), 300);
    render();
    // 30 pixels a frame: the cursor stands at 120, bottom to top.
    expect_line(*plot, 120, 100, -1, 0, white);
    expect_line(*plot, 120, 250, -1, 0, white);
    expect_near(*plot, 100, 100, black);
    // Frame 2 at 30 pixels a frame, with usage 50 again halfway down at 160.
    expect_line(*plot, 60, 160, 0, -1, line_red);

    // A range without height leaves nothing to scale by. The item is not refilled, since it reads
    // plots_ when drawn; curve, cursor and grid must all be gone from the places checked.
    plots_.set_range(5.0, 5.0);
    render();
    for (const int y : {159, 160})
        expect_near(*plot, 60, y, black);
    for (const int x : {119, 120})
        expect_near(*plot, x, 100, black);
    expect_near(*plot, 60, 64, black);
}

TEST_F(plot_drawing_test, a_recorded_plot_scrolled_far_into_a_long_recording_draws_the_frames_on_screen)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    plot_color color{};
    ASSERT_TRUE(plots_.add(7, color));
    // Usage 50 in frames 100,000 to 100,009 of more than a million.
    std::vector<recording_frames::filled_frame> filled;
    for (std::size_t frame = 100000; frame < 100010; ++frame) {
        std::vector<recorded_profiler> lines{{7, 1, {1.0, 1.0, 1.0, 1.0, 50.0}, {}}};
        lines[0].gpu[1] = 2147483648.0;
        filled.push_back({frame, {}});
        filled.back().frame.merge(lines);
    }
    // The plot becomes 8,388,616 pixels wide, so it can be checked only by scrolling to the filled
    // frames.
    const std::size_t frames = 1048577;
    plots_.fill_from_recording(7, recording_frames(frames, filled));
    plots_.set_cursor(100005.0f);
    fill_recorded_plot_area(plots_, *area_, frames);
    auto* plot = only_plot(*area_);
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->width(), static_cast<std::int32_t>(frames * 8));
    // Frame 100,000 stands 40 pixels into the area.
    plot->set_display_offset({-(100000 * 8 - 40), 0});
    render();
    const int first = 100000 * 8;
    expect_line(*plot, first + 20, 160, 0, -1, line_red);
    expect_line(*plot, first + 60, 160, 0, -1, line_red);
    // The cursor's frame 100,005 is five frames of 8 pixels past the first one, hence 40.
    expect_line(*plot, first + 40, 100, -1, 0, white);
    expect_line(*plot, first + 40, 250, -1, 0, white);
    // 20 pixels before the first filled frame and 28 after the last, which stands at first + 72,
    // there is neither curve nor cursor at this height.
    expect_near(*plot, first - 20, 100, black);
    expect_near(*plot, first + 100, 100, black);
    // The lines from the frames beside, which lie on the bottom edge.
    expect_line(*plot, first - 4, 240, -1, 0, line_red);
    expect_line(*plot, first + 76, 240, -1, 0, line_red);
}

}  // namespace kelo::monitoring
