// The frame's logic that runs without GL: delivery, pop-ups, dimming,
// tooltips, title fitting and fades.
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/screenshot.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/tooltip_widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelo::wixel {
namespace {

using test::test_container;
using test::test_item;
using access = wixel_interface::state_access;
using draw_access = wixel_interface::draw_access;

// Drives the frame's steps one at a time, so each can be checked without a GL context. The helpers
// push straight into the interface's own lists through state_access, which lets a test set up a
// state, such as a half-faded pop-up, without playing through the input that leads to it.
class frame_test : public test::wixel_fixture {
protected:
    // A top container the interface owns, placed and sized.
    test_container* add_top(const std::string& name, point at, extent size)
    {
        auto* top = new test_container(name);
        top->set_placement(0);
        top->set_position(at.x, at.y);
        top->set_size(size);
        access::top_containers(ui()).push_back(top);
        return top;
    }
    // Visibility and fade together give the three states the pop-up steps tell apart: visible;
    // hidden with fade above 0, still fading out; hidden with fade 0, ready to be removed. The
    // list order is the stacking order, so the pop-up added last is the topmost one.
    test_container* add_popup(bool visible, float fade, bool modal = false)
    {
        auto* popup = new test_container("popup");
        popup->set_visible(visible);
        popup->set_fade(fade);
        popup->set_modal(modal);
        access::popups(ui()).push_back(popup);
        return popup;
    }
    // Filled by painter_ in call order and not cleared between draw calls. A painted container may
    // be gone by the time a test looks, so the pointers are only compared, not followed.
    std::vector<container*> painted_;
    wixel_interface::container_painter painter_ = [this](container& c) { painted_.push_back(&c); };
};

// The events go straight into the queue, and draw() alone has to bring them out. Suspension skips
// the drawing but neither the delivery nor the frame count, which code that waits for a later
// frame relies on.
TEST_F(frame_test, a_suspended_frame_still_delivers_the_queued_events)
{
    std::vector<std::int32_t> delivered;
    ui().set_callback([&](event& e) { delivered.push_back(e.id); });
    draw_access::drawing_suspended(ui()) = true;
    for (std::int32_t id : {7, 8}) {
        event e;
        e.id = id;
        draw_access::event_queue(ui()).push_back(e);
    }
    ui().draw();
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{7, 8}));
    EXPECT_TRUE(draw_access::event_queue(ui()).empty());
    EXPECT_EQ(ui().get_frame_counter(), 1u);
    // Nothing else of the frame ran: the tooltip is made by the first drawn frame.
    EXPECT_EQ(ui().get_tooltip_widget(), nullptr);
}

TEST_F(frame_test, item_events_left_from_before_the_frame_are_delivered_by_it)
{
    // Posted outside any input handler (a per-frame update, or what the last
    // delivery's limit left): nothing is wrong, the frame delivers them.
    kelo::test::log_capture log;
    // Suspending keeps draw() down to delivery, so the test needs no GL. The handler given to
    // catch_event() puts the event among the internal ones, not in the application's queue.
    draw_access::drawing_suspended(ui()) = true;
    int handled = 0;
    ui().catch_event(event(), [&handled](event&) { ++handled; });
    ui().draw();
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(draw_access::internal_events(ui()).empty());
    EXPECT_EQ(log.count_containing("internal_events_.empty()"), 0);
}

// Layers go from low to high, so the highest ends up on top. b keeps its default layer, which must
// lie strictly between 0 and 2 for this result: at 0 it would tie with c and, standing earlier in
// the list, be drawn before it.
TEST_F(frame_test, top_containers_are_drawn_by_layer_then_in_list_order)
{
    test_container* a = add_top("a", {0, 0}, {10, 10});
    test_container* b = add_top("b", {0, 0}, {10, 10});
    test_container* c = add_top("c", {0, 0}, {10, 10});
    a->set_layer(2);
    c->set_layer(0);
    ui().draw_top_containers(painter_);
    EXPECT_EQ(painted_, (std::vector<container*>{c, b, a}));
}

TEST_F(frame_test, closed_popups_are_deleted_once_faded_and_drawn_while_fading)
{
    test_container* open = add_popup(true, 1.0f);
    test_container* closed = add_popup(false, 0.0f);
    // Taken before the draw, because afterwards the raw pointer may no longer be used. The weak
    // pointer expires with the container, which proves that it was deleted and not merely dropped
    // from the list.
    const std::weak_ptr<const void> closed_life = closed->lifetime();
    test_container* fading = add_popup(false, 0.4f);
    ui().draw_popups(painter_);
    EXPECT_EQ(painted_, (std::vector<container*>{open, fading}));
    EXPECT_TRUE(closed_life.expired());
    EXPECT_EQ(ui().get_popups(), (std::vector<container*>{open, fading}));
}

// With the lock on, draw_popups() leaves out the last pop-up and draw_modal_popup() paints it
// later, above the rest. Painting it in both steps would draw it twice in a frame.
TEST_F(frame_test, under_the_focus_lock_the_last_popup_waits_for_its_own_step)
{
    test_container* below = add_popup(true, 1.0f);
    add_popup(true, 1.0f, true);
    access::focus_lock(ui()) = true;
    ui().draw_popups(painter_);
    EXPECT_EQ(painted_, (std::vector<container*>{below}));
}

// Each round puts a fully faded modal pop-up on top and runs only the modal step. The lock
// afterwards follows the pop-up below: it stays if that one is modal and is released if it is
// plain or absent. Focus moves down in either case, with exactly one focus-in call.
TEST_F(frame_test, a_vanished_modal_popup_hands_lock_and_focus_to_the_one_below)
{
    struct case_ {
        const char* name;
        bool below_exists;
        bool below_modal;
        bool lock_after;
    };
    for (const case_ c : {case_{"modal below", true, true, true}, case_{"plain below", true, false, false},
                          case_{"none below", false, false, false}}) {
        SCOPED_TRACE(c.name);
        // Empties the list without deleting anything. The pop-up below from the previous round was
        // deleted at the end of that round, so its pointer must not stay here.
        access::popups(ui()).clear();
        test_container* below = c.below_exists ? add_popup(true, 1.0f, c.below_modal) : nullptr;
        test_container* modal = add_popup(false, 0.0f, true);
        access::focus_item(ui()) = modal;
        access::focus_lock(ui()) = true;
        ui().draw_modal_popup(painter_);
        EXPECT_EQ(ui().is_focus_locked(), c.lock_after);
        EXPECT_EQ(ui().get_popups().size(), c.below_exists ? 1u : 0u);
        if (below) {
            EXPECT_EQ(ui().get_focus_item(), below);
            EXPECT_EQ(below->focus_in_calls, 1);
        }
        // The modal one has left the list by now, so only the one below is the test's to free. The
        // case with none below comes last for a reason: it leaves the list empty when the loop
        // ends.
        delete below;
    }
    // The step that removes a pop-up paints nothing in its place, not even a modal one that has
    // just inherited the lock.
    EXPECT_TRUE(painted_.empty());
}

TEST_F(frame_test, a_modal_popup_still_shown_is_drawn_last)
{
    test_container* modal = add_popup(true, 1.0f, true);
    access::focus_lock(ui()) = true;
    ui().draw_modal_popup(painter_);
    EXPECT_EQ(painted_, (std::vector<container*>{modal}));
    EXPECT_TRUE(ui().is_focus_locked());
}

// Ten steps under the lock end near 0.7, not at 1, so the growth has a ceiling. On the way back 7
// or 8 calls still report dimming, which makes a step about 0.1. The range of two leaves room for
// float rounding, where a tiny remainder costs one more frame, yet the end value must be exactly
// 0.
TEST_F(frame_test, dimming_grows_under_the_lock_and_fades_back_after)
{
    access::focus_lock(ui()) = true;
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_TRUE(ui().step_dim_fade());
    EXPECT_NEAR(ui().get_dim_fade(), 0.7f, 0.051f);
    access::focus_lock(ui()) = false;
    int dimmed_frames = 0;
    while (ui().step_dim_fade())
        ++dimmed_frames;
    EXPECT_GE(dimmed_frames, 7);
    EXPECT_LE(dimmed_frames, 8);
    EXPECT_EQ(ui().get_dim_fade(), 0.0f);
}

class tooltip_test : public frame_test {
protected:
    void SetUp() override
    {
        frame_test::SetUp();
        draw_access::set_screen_size(ui(), 300, 200);
        top_ = add_top("top", {0, 0}, {300, 200});
        target_ = new test_item("target");
        target_->set_placement(0);
        target_->set_position(10, 10);
        target_->set_tooltip("Hint");
        top_->insert_item(target_);
        // Comes last, since the target must already be in the container when the mouse update
        // looks for the item under the pointer.
        point_at({20, 15});
    }
    // Puts the pointer somewhere as if it had just moved there. The movement time is set to now,
    // so the resting time counts from this call.
    void point_at(point p)
    {
        ui().update_mouse(p.x, p.y);
        access::pointer(ui()).position = p;
        access::pointer(ui()).state = mouse_state::moved;
        // What the pointer input does on a move.
        draw_access::last_movement_time(ui()) = static_cast<double>(platform_.now_ms);
        draw_access::tooltip_shown(ui()) = false;
    }
    // Needs one update_tooltip() first: the widget does not exist until then and the pointer would
    // be null.
    bool shown() { return ui().get_tooltip_widget()->visible(); }

    test_container* top_ = nullptr;
    test_item* target_ = nullptr;
};

// The wait must be exceeded, not just reached: at 500 ms the tooltip is still hidden, at 501 it
// shows. It stands 20 pixels below the pointer, so the pointer at (20, 15) gives (20, 35).
TEST_F(tooltip_test, shows_after_the_pointer_rested_over_500_ms)
{
    ui().update_tooltip();
    ASSERT_NE(ui().get_tooltip_widget(), nullptr);
    EXPECT_FALSE(shown());
    platform_.now_ms += 500;
    ui().update_tooltip();
    EXPECT_FALSE(shown());
    platform_.now_ms += 1;
    ui().update_tooltip();
    EXPECT_TRUE(shown());
    EXPECT_EQ(ui().get_tooltip_widget()->label().get_name(), "Hint");
    EXPECT_TRUE(ui().get_tooltip_widget()->label().visible());
    EXPECT_FALSE(ui().get_tooltip_widget()->icon().visible());
    EXPECT_EQ(ui().get_tooltip_widget()->position(), (point{20, 35}));
    // A press hides it.
    access::pointer(ui()).state = mouse_state::pressed;
    ui().update_tooltip();
    EXPECT_FALSE(shown());
}

TEST_F(tooltip_test, goes_when_the_pointer_leaves_the_window)
{
    ui().update_tooltip();
    platform_.now_ms += 501;
    ui().update_tooltip();
    ASSERT_TRUE(shown());
    ui().pointer_left();
    ui().update_tooltip();
    EXPECT_FALSE(shown());
    // The target still lies under the last known position, so a long rest alone would bring the
    // tooltip back if leaving the window were not remembered.
    platform_.now_ms += 1000;
    ui().update_tooltip();
    EXPECT_FALSE(shown()) << "until the pointer comes back";
}

// The clock is not moved between the two updates, so only the Alt key can account for the tooltip.
TEST_F(tooltip_test, shows_at_once_while_alt_is_held)
{
    ui().update_tooltip();
    platform_.keys.alt = true;
    ui().update_tooltip();
    EXPECT_TRUE(shown());
}

TEST_F(tooltip_test, an_item_without_tooltip_shows_none)
{
    target_->set_tooltip("");
    ui().update_tooltip();
    platform_.now_ms += 1000;
    ui().update_tooltip();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(ui().get_tooltip_widget()->label().visible());
}

// Unclamped, the tooltip would start at x 290 and end at 326 on a screen 300 wide. Both axes are
// pulled back until its far edges touch the screen's, at (264, 178).
TEST_F(tooltip_test, stays_inside_the_screen_near_its_bottom_right_corner)
{
    target_->set_position(250, 180);
    point_at({290, 190});
    ui().update_tooltip();
    platform_.now_ms += 501;
    ui().update_tooltip();
    ASSERT_TRUE(shown());
    // "Hint": 4 characters of 7 pixels, a 14-pixel line, 4 pixels around.
    const extent size = ui().get_tooltip_widget()->size();
    EXPECT_EQ(size, (extent{36, 22}));
    EXPECT_EQ(ui().get_tooltip_widget()->position(), (point{300 - 36, 200 - 22}));
}

// The slider builds its tooltip from its values. With precision 0, 121.15927 reads "121", and the
// unnamed slider must not leave an empty first line, which would also add 14 pixels to the height.
TEST_F(tooltip_test, a_sliders_lines_show_one_under_the_other_without_the_blank_of_a_missing_label)
{
    auto* frames = new slider("", 5, 121.15927, 0, 999);
    frames->set_slider_precision(0);
    frames->set_placement(0);
    frames->set_position(10, 100);
    top_->insert_item(frames);
    point_at({20, 105});
    ui().update_tooltip();
    platform_.now_ms += 501;
    ui().update_tooltip();
    ASSERT_TRUE(shown());
    EXPECT_EQ(ui().get_tooltip_widget()->label().get_lines(),
              (std::vector<std::string>{"value : 121", "min : 0", "max : 999"}));
    // The longest line, "value : 121", of 7-pixel characters; three 14-pixel lines; 4 pixels around.
    EXPECT_EQ(ui().get_tooltip_widget()->size(), (extent{11 * 7 + 8, 3 * 14 + 8}));
}

// The fade is worked out from the time since show(), not added up per call: 150 of 300 ms gives
// 0.5, 299 gives 0.9967, and from 300 on it stays at 1. Frame rate therefore does not change how
// long it takes.
TEST_F(frame_test, a_shown_container_fades_in_over_300_ms)
{
    test_container* top = add_top("top", {0, 0}, {50, 50});
    top->hide();
    EXPECT_EQ(top->get_fade(), 0.0f);
    const std::uint64_t shown_at = platform_.now_ms;
    top->show();
    struct case_ {
        std::uint64_t after_ms;
        float fade;
    };
    for (const case_ c : {case_{0, 0.0f}, case_{150, 0.5f}, case_{299, 0.9967f}, case_{300, 1.0f}, case_{900, 1.0f}}) {
        top->step_fade(shown_at + c.after_ms);
        EXPECT_NEAR(top->get_fade(), c.fade, 0.001f) << c.after_ms;
    }
}

// The buttons and the air take 2 x 16 + 10 = 42 pixels, so a window 200 wide leaves 158 and one 60
// wide leaves 18. A title of 30 characters needs 210; 19 characters with the dots take 154, while
// 20 would take 161. At 18 pixels the 21 of the dots do not fit.
TEST_F(frame_test, a_container_title_is_fitted_beside_its_buttons)
{
    // Not fixed: close and minimise buttons of 16 pixels, and 10 pixels of air.
    struct case_ {
        std::int32_t width;
        bool bar;
        std::string label;
        std::string shown;
    };
    const std::string long_label(30, 'x');
    const case_ cases[] = {
        {200, true, "Profiling", "Profiling"},
        {200, true, long_label, std::string(19, 'x') + "..."},  // 158 pixels: 19 x 7 + 21
        {60, true, "a", ""},                                    // no room for "...": even a fitting title goes
        {200, false, "Profiling", ""},                          // no bar, no title
    };
    for (const case_& c : cases) {
        container window(c.label, invalid_id, true, c.bar, false, {0, 0});
        window.set_size(c.width, 100);
        // Must follow set_size(), as the fitting depends on the width.
        window.update_label();
        EXPECT_EQ(window.get_displayed_label(), c.shown) << c.label << " in " << c.width;
        EXPECT_EQ(window.get_label_size().width, static_cast<std::int32_t>(c.shown.size()) * 7);
    }
}

// The title has 30 characters but 60 bytes. Width and cut both count characters: 19 and three dots
// make 154 pixels, as for plain letters. A cut by bytes could split a pair and leave invalid
// UTF-8.
TEST_F(frame_test, a_utf8_title_is_cut_between_its_characters)
{
    std::string title;
    for (int i = 0; i < 30; ++i)
        title += "\xC3\xA9";  // e with acute, in UTF-8
    container window(title, invalid_id, true, true, false, {0, 0});
    window.set_size(200, 100);
    window.update_label();
    std::string shown;
    for (int i = 0; i < 19; ++i)
        shown += "\xC3\xA9";
    EXPECT_EQ(window.get_displayed_label(), shown + "...");
    EXPECT_EQ(window.get_label_size().width, (19 + 3) * 7);
}

// Letters, digits, dots, hyphens and underscores stay; every other byte in these labels becomes
// one underscore, so a two-byte character yields two. Slashes go too, which keeps a label from
// naming another directory. The path is used as given, and the cap counts the label alone, not the
// path, the joining underscore or the extension.
TEST(screenshot_name, labels_become_safe_capped_file_names)
{
    struct case_ {
        std::string path;
        std::string label;
        std::string file;
    };
    const case_ cases[] = {
        {"screenshots/", "Profiling", "screenshots/_Profiling.png"},
        {"screenshots/", "Main/Panel 1", "screenshots/_Main_Panel_1.png"},
        {"screenshots/x", "Main/Panel 1", "screenshots/x_Main_Panel_1.png"},
        {"s/", "../../etc\\passwd:*?\"<>|\t\n", "s/_.._.._etc_passwd_________.png"},
        {"s/", "v1.2_final-b", "s/_v1.2_final-b.png"},
        {"s/", "\xc3\xa9t\xc3\xa9", "s/___t__.png"},
        {"s/", std::string(500, 'a'), "s/_" + std::string(max_screenshot_name, 'a') + ".png"},
    };
    for (const case_& c : cases)
        EXPECT_EQ(screenshot_file_name(c.path, c.label), c.file) << c.label;
}

// The four limits are two pairs of width and height, and a picture has to fit both. A side equal
// to its limit passes; the refused cases each break a single limit. The last one fits all four and
// still fails, so there is a fixed ceiling besides GL's, somewhere from 16384 up to below 40000.
TEST(screenshot_size, pictures_beyond_what_gl_holds_are_refused)
{
    EXPECT_EQ(screenshot_size_problem(100, 80, 16384, 16384, 16384, 16384), "");
    EXPECT_EQ(screenshot_size_problem(16384, 16384, 16384, 16384, 16384, 16384), "");
    EXPECT_NE(screenshot_size_problem(20000, 10, 16384, 16384, 32768, 32768), "");
    EXPECT_NE(screenshot_size_problem(10, 5000, 16384, 4096, 16384, 16384), "");
    EXPECT_NE(screenshot_size_problem(5000, 10, 16384, 16384, 4096, 16384), "");
    // Larger than any picture, whatever GL says.
    EXPECT_NE(screenshot_size_problem(40000, 10, 65536, 65536, 65536, 65536), "");
}

}  // namespace
}  // namespace kelo::wixel
