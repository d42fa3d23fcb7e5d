// The program's boxes in its window: wherever a box is dragged, and however
// the window is made smaller, its title stays in reach; however long its
// text, its title bar and its answers show.
#include "libs/zandor_monitoring/application.h"

#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/window_geometry.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/system/virtual_keys.h"
#include "libs/zandor_monitoring/tests/drawn_application_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace kelo::test {
namespace {

using main_view = monitoring::main_view;
using wixel::point;

class application_box_test : public drawn_application_fixture {
protected:
    void SetUp() override
    {
        drawn_application_fixture::SetUp();
        if (!window_.ready())
            return;
        // As the desktop's window does: the interface takes its size.
        desktop_.window.on_request = [this](const window_rect& r) { ui_->set_screen_size(r.width, r.height); };
        ui_->set_screen_size(desktop_.window.rect.width, desktop_.window.rect.height);
    }

    enum class box_kind { quit, information };

    wixel::message_box* open_box(box_kind kind)
    {
        if (kind == box_kind::quit)
            press_quit_keys();
        else
            choose(main_view::id_profiling, "Settings", main_view::id_network_settings);
        ticks(2);
        wixel::message_box* box = last_box();
        return box && box->visible() ? box : nullptr;
    }

    void close_box(wixel::message_box& box)
    {
        click_at(centre_of(*box.get_button_row()->get_children().back()));
        ticks(40);
    }

    // A press, moves in four steps and a release, as the window sends a drag.
    void drag(const point& from, const point& to)
    {
        ui_->mouse_input(from.x, from.y, 0, 0);
        for (int step = 1; step <= 4; ++step) {
            const point at = from + point{(to.x - from.x) * step / 4, (to.y - from.y) * step / 4};
            ui_->mouse_input(at.x, at.y, -1, -1);
        }
        ui_->mouse_input(to.x, to.y, 0, 1);
        ticks(2);
    }

    // The middle of the part of the box's title bar inside the window, or
    // nothing when the bar is not wholly inside it in height, or when less
    // than the reachable width of it is inside.
    std::optional<point> grip_in_window(const wixel::message_box& box) const
    {
        const point at = box.position();
        const std::int32_t bar_h = box.bar_size().height;
        const std::int32_t left = std::max(at.x, 0);
        const std::int32_t right = std::min(at.x + box.bar_size().width, ui_->width());
        if (at.y < 0 || at.y + bar_h > ui_->height() || right - left < wixel::reachable_bar_width)
            return std::nullopt;
        return point{(left + right) / 2, at.y + bar_h / 2};
    }

    // A drag on the title's grip, by a step toward the window's middle,
    // moves the box by that step.
    void expect_taken_again(wixel::message_box& box, const std::string& what)
    {
        const std::optional<point> grip = grip_in_window(box);
        ASSERT_TRUE(grip) << what << ": the title is out of reach at " << box.position().x << ", "
                          << box.position().y << " in " << ui_->width() << " x " << ui_->height();
        const point step{grip->x < ui_->width() / 2 ? 20 : -20, grip->y < ui_->height() / 2 ? 10 : -10};
        const point before = box.position();
        drag(*grip, *grip + step);
        EXPECT_EQ(box.position(), before + step) << what << ": a drag on its title does not move it";
    }
};

TEST_F(application_box_test, a_box_dragged_out_of_the_window_keeps_its_title_in_reach)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    struct case_ {
        const char* what;
        int dx;  // where the pointer goes, in window widths and heights
        int dy;
    };
    const case_ cases[] = {
        {"right", 1, 0},       {"left", -1, 0},      {"up", 0, -1},        {"down", 0, 1},
        {"up and left", -1, -1}, {"up and right", 1, -1}, {"down and left", -1, 1}, {"down and right", 1, 1},
    };
    for (const box_kind kind : {box_kind::quit, box_kind::information}) {
        for (const case_& c : cases) {
            const std::string what = std::string(kind == box_kind::quit ? "the quit box, " : "an information box, ") +
                                     "dragged " + c.what;
            wixel::message_box* box = open_box(kind);
            ASSERT_NE(box, nullptr) << what;
            // Its title's left end, dragged until the pointer is well
            // outside the window.
            const point grip = box->position() + point{30, box->bar_size().height / 2};
            const point to = grip + point{c.dx * (ui_->width() + box->width()), c.dy * (ui_->height() + box->height())};
            drag(grip, to);
            ASSERT_TRUE(box->visible()) << what;
            // Told the size it has again, the window changes nothing.
            const point let_go = box->position();
            ui_->set_screen_size(ui_->width(), ui_->height());
            EXPECT_EQ(box->position(), let_go) << what << ": the window's same size again";
            expect_taken_again(*box, what);
            close_box(*box);
        }
    }
}

TEST_F(application_box_test, a_box_low_in_a_window_made_smaller_keeps_its_title_in_reach)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    auto* profiling = dynamic_cast<wixel::container*>(find(main_view::id_profiling, wixel::item_type::widget));
    ASSERT_NE(profiling, nullptr);
    // The window made taller and shorter by the grip at the lower right corner of the view.
    const auto drag_grip = [&](int dy) {
        const point grip = profiling->global_position() + point{profiling->width() - 5, profiling->height() - 5};
        drag(grip, grip + point{0, dy});
    };
    const std::int32_t least = ui_->height();
    drag_grip(300);
    ASSERT_EQ(ui_->height(), least + 300) << "the window did not grow";

    wixel::message_box* box = open_box(box_kind::information);
    ASSERT_NE(box, nullptr);
    // To the bottom of the taller window, then the window back to its least height.
    const point grip = box->position() + point{30, box->bar_size().height / 2};
    drag(grip, {grip.x, ui_->height() - 4});
    ASSERT_GT(box->position().y, least) << "the box is not below the smaller window's bottom";
    drag_grip(-300);
    ASSERT_EQ(ui_->height(), least) << "the window did not shrink";
    expect_taken_again(*box, "a box left low in a taller window");
}

TEST_F(application_box_test, the_box_of_a_recording_of_300_threads_shows_its_title_and_its_ok_button_before_and_after_f3)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    load_recording(monitoring::test::write_pair_without_ids(temp_.path(), "many",
                                                            monitoring::test::long_thread_names(300, 40)));
    wixel::message_box* box = last_box();
    ASSERT_TRUE(box && box->visible()) << "no box";
    std::cout << "the box is " << box->width() << " x " << box->height() << " px in a window of " << ui_->width()
              << " x " << ui_->height() << " px" << std::endl;
    const auto inside = [this](const wixel::item& it) {
        const point at = it.global_position();
        return at.x >= 0 && at.y >= 0 && at.x + it.width() <= ui_->width() && at.y + it.height() <= ui_->height();
    };
    const wixel::item* ok = box->get_button_row()->get_children().back();
    for (const char* when : {"opened", "after F3"}) {
        EXPECT_TRUE(inside(*box)) << when << ": the box at " << box->position().y << " is " << box->height()
                                  << " high in " << ui_->height();
        EXPECT_TRUE(inside(*ok)) << when << ": OK at " << ok->global_position().y;
        EXPECT_TRUE(grip_in_window(*box)) << when;
        press_key(vk::f3);
        ticks(2);
    }
    // Its answer is where it shows: a click on it closes the box.
    const std::weak_ptr<const void> alive = box->lifetime();
    click_at(centre_of(*ok));
    ticks(40);
    EXPECT_TRUE(alive.expired()) << "OK did not close the box";
}

TEST_F(application_box_test, a_box_opened_while_another_is_open_takes_its_place)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    enum class first { information_left_by_a_click, quit };
    enum class then { ctrl_f4, close_button, a_recording_that_fails };
    struct case_ {
        const char* what;
        first opened;
        then next;
        const char* shown;
    };
    const case_ cases[] = {
        {"an information box left by a click, then Ctrl+F4", first::information_left_by_a_click, then::ctrl_f4,
         "Confirmation Box"},
        {"an information box left by a click, then the close button", first::information_left_by_a_click,
         then::close_button, "Confirmation Box"},
        {"the quit box, then a recording that fails to open", first::quit, then::a_recording_that_fails,
         "Information Box"},
    };
    const auto shown_titles = [this] {
        std::vector<std::string> titles;
        for (const wixel::container* open : ui_->get_popups())
            if (open->visible())
                titles.push_back(open->get_name());
        return titles;
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        wixel::message_box* before = open_box(c.opened == first::quit ? box_kind::quit : box_kind::information);
        ASSERT_NE(before, nullptr);
        if (c.opened == first::information_left_by_a_click) {
            click_at({before->position().x / 2, before->position().y + before->height() / 2});
            ticks(2);
        }
        switch (c.next) {
        case then::ctrl_f4: press_quit_keys(); break;
        case then::close_button: {
            auto& top = *dynamic_cast<wixel::container*>(ui_->get_item(application::top_widget_id,
                                                                        wixel::item_type::widget));
            click_at(top.global_position() +
                     point{top.bar_size().width - top.get_hotspot_size().width / 2, top.bar_size().height / 2});
            break;
        }
        case then::a_recording_that_fails: load_recording(temp_.path() + "/missing.kvr"); break;
        }
        ticks(2);
        EXPECT_EQ(shown_titles(), std::vector<std::string>{c.shown});
        wixel::message_box* after = last_box();
        ASSERT_TRUE(after && after->visible());
        close_box(*after);
        EXPECT_TRUE(shown_titles().empty()) << "the first box came back";
        EXPECT_TRUE(ui_->get_popups().empty());
    }
}

}  // namespace
}  // namespace kelo::test
