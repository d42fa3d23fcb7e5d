#include "libs/zandor_monitoring/application.h"

#include "kelo/directory_registry.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/mouse_data.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/system/virtual_keys.h"
#include "kelo/system/win32_messages.h"
#include "kelo/tests/support/named_pipe.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/program.h"
#include "libs/zandor_monitoring/program_icon.h"
#include "libs/zandor_monitoring/tests/fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace kelo::test {
namespace {

using wixel::container;
using wixel::event;

class application_test : public wixel::test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        folder_ = std::make_unique<working_folder>(temp_.path());
        directory_registry::instance()->set_directory(directory_registry::skin_key, temp_.path() + "/skin");
        app_ = std::make_unique<application>(desktop_, std::make_unique<fake_view>(view_));
    }
    void TearDown() override
    {
        app_.reset();
        folder_.reset();
        wixel_fixture::TearDown();
    }

    void start()
    {
        std::string error;
        ASSERT_TRUE(app_->start(error)) << error;
    }

    // The pop-up opened last, as a message box.
    wixel::message_box* last_box() const
    {
        const auto& popups = ui_->get_popups();
        return popups.empty() ? nullptr : dynamic_cast<wixel::message_box*>(popups.back());
    }

    container* top() const
    {
        return dynamic_cast<container*>(ui_->get_item(application::top_widget_id, wixel::item_type::widget));
    }
    // The view's container: its size is the size the view takes.
    container* view_box() const
    {
        return dynamic_cast<container*>(ui_->get_item(application::view_base_id, wixel::item_type::widget));
    }
    // The view at that size, laid out: the top widget's own size around it.
    wixel::extent view_of(int width, int height)
    {
        view_box()->set_size(width, height);
        app_->tick();
        return top()->size();
    }
    // The window system gives the window that size, as a window manager
    // does, and tells the window, which tells the interface.
    void impose(const wixel::extent& size)
    {
        desktop_.window.notice_size(size.width, size.height);
        ui_->set_screen_size(size.width, size.height);
    }

    static event make_event(std::int32_t id, std::int32_t kind, std::int32_t value)
    {
        event e(0, id, value);
        e.event_type = kind;
        return e;
    }

    temp_folder temp_;
    std::unique_ptr<working_folder> folder_;
    fake_platform desktop_;
    fake_view_state view_;
    std::unique_ptr<application> app_;
};

TEST_F(application_test, start_opens_the_window_and_builds_the_top_widget_around_the_views_container)
{
    start();
    EXPECT_EQ(app_->get_program_name(), "zandor_monitoring");
    EXPECT_EQ(desktop_.created_title, "zandor_monitoring");
    EXPECT_EQ(desktop_.skin_folder, temp_.path() + "/skin");
    EXPECT_EQ(desktop_.window.rect, (window_rect{120, 120, 1280, 720}));
    EXPECT_EQ(desktop_.window.title, "zandor_monitoring");
    EXPECT_EQ(desktop_.window.icon_width, 32);

    container* widget = top();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->get_name(), "zandor_monitoring");
    EXPECT_TRUE(widget->is_bar_visible());
    EXPECT_EQ(widget->bar_size().height, 20);
    EXPECT_TRUE(widget->is_minimizable());
    EXPECT_TRUE(widget->is_closable());
    EXPECT_EQ(widget->position(), (wixel::point{0, 0}));

    container* view_box = dynamic_cast<container*>(widget->get_item(application::view_base_id, 0));
    ASSERT_NE(view_box, nullptr);
    EXPECT_EQ(view_box->get_parent(), widget);
    EXPECT_FALSE(view_box->is_bar_visible());
    EXPECT_EQ(view_.filled, std::vector<std::int32_t>{1000});
    EXPECT_EQ(view_.parent, view_box);
    EXPECT_EQ(view_.shown, std::vector<bool>{true});

    EXPECT_EQ(ui_->get_snap_distance(), 0);
    EXPECT_FALSE(ui_->get_window_selection());
    EXPECT_FALSE(ui_->wheel_zoom_enabled);
    EXPECT_EQ(ui_->get_visual_color_1(), (wixel::rgba{0.9333, 0.1529, 0.1568, 1.0}));
    EXPECT_EQ(ui_->get_visual_color_2(), (wixel::rgba{1.0, 0.4156, 0.2235, 1.0}));
}

TEST_F(application_test, a_qor_png_in_the_working_folder_is_the_window_icon_and_otherwise_the_built_in_one_is)
{
    const auto pixels_of = [](const picture<4>& image) {
        const std::uint8_t* p = image.get_pixels();
        return std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(image.get_width()) * image.get_height() * 4);
    };
    picture<4> own;
    ASSERT_TRUE(own.create(48, 24));
    std::fill(own.get_pixels(), own.get_pixels() + 48 * 24 * 4, std::uint8_t{77});
    const std::vector<std::uint8_t> built_in = pixels_of(program_icon());
    const std::string file = temp_.path() + "/" + application::icon_file;

    enum class kind { none, png, text, folder, pipe };
    struct case_ {
        const char* what;
        kind made;
        int width;
        std::vector<std::uint8_t> pixels;
    };
    const case_ cases[] = {
        {"no file", kind::none, 32, built_in},
        {"a PNG", kind::png, 48, pixels_of(own)},
        {"no PNG", kind::text, 32, built_in},
        {"a folder", kind::folder, 32, built_in},
        {"a pipe", kind::pipe, 32, built_in},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(file);
        if (c.made == kind::png) {
            ASSERT_TRUE(picture<4>::save_png(file, own)) << c.what;
        } else if (c.made == kind::text) {
            write_text_file(file, "not a picture");
        } else if (c.made == kind::folder) {
            std::filesystem::create_directory(file);
        } else if (c.made == kind::pipe) {
            ASSERT_TRUE(make_named_pipe(file)) << c.what;
        }
        app_ = std::make_unique<application>(desktop_, std::make_unique<fake_view>(view_));
        desktop_.window.icon_pixels.clear();
        // A pipe that nothing writes to would hold the start for good.
        auto started = std::async(std::launch::async, [this] { start(); });
        const bool at_once = started.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!at_once)
            release_named_pipe(file);
        started.get();
        EXPECT_TRUE(at_once) << c.what;
        EXPECT_EQ(desktop_.window.icon_width, c.width) << c.what;
        EXPECT_EQ(desktop_.window.icon_pixels, c.pixels) << c.what;
    }
}

TEST_F(application_test, a_window_that_cannot_open_fails_the_start_with_its_reason)
{
    desktop_.window_opens = false;
    std::string error;
    EXPECT_FALSE(app_->start(error));
    EXPECT_EQ(error, "no display");
    EXPECT_EQ(app_->get_window(), nullptr);
    // A tick without a window draws nothing and touches no GL.
    app_->tick();
    EXPECT_EQ(desktop_.frames_ended, 0);
}

TEST_F(application_test, each_event_has_its_effect)
{
    struct case_ {
        const char* what;
        std::int32_t id;
        std::int32_t kind;
        std::int32_t value;
        std::vector<int> quits;
        int minimized;
        bool to_view;
        bool log_opened;
    };
    const case_ cases[] = {
        {"confirmed quit", 5, wixel::event_kind::activation, 1, {0}, 0, false, false},
        {"shortcut quit", 5, wixel::event_kind::shortcut, 81, {0}, 0, false, false},
        {"cancelled quit", 5, wixel::event_kind::activation, 0, {}, 0, false, false},
        {"top widget minimised", 11, wixel::event_kind::collapsed, 0, {}, 1, false, false},
        {"top widget, other kind", 11, wixel::event_kind::activation, 0, {}, 0, false, false},
        {"save settings", 3, wixel::event_kind::activation, 0, {}, 0, false, false},
        {"open the log", 7, wixel::event_kind::activation, 0, {}, 0, false, true},
        {"the view's own", 1029, wixel::event_kind::activation, 1, {}, 0, true, false},
    };
    start();
    for (const auto& c : cases) {
        desktop_.quits.clear();
        desktop_.window.minimized = 0;
        desktop_.opened.clear();
        view_.events.clear();
        top()->minimize();

        event e = make_event(c.id, c.kind, c.value);
        app_->wixel_event(e);

        EXPECT_EQ(desktop_.quits, c.quits) << c.what;
        EXPECT_EQ(desktop_.window.minimized, c.minimized) << c.what;
        EXPECT_EQ(view_.events.size(), c.to_view ? 1u : 0u) << c.what;
        EXPECT_EQ(desktop_.opened.size(), c.log_opened ? 1u : 0u) << c.what;
        // Minimising leaves the widget restored for when the window returns.
        if (c.minimized != 0) {
            EXPECT_FALSE(top()->is_minimized()) << c.what;
        }
        EXPECT_TRUE(top()->visible()) << c.what;
    }
}

TEST_F(application_test, the_settings_file_is_there_and_empty_after_a_save_and_after_exit)
{
    const std::string path = temp_.path() + "/" + application::config_file;
    write_text_file(path, "left over");
    start();
    event save = make_event(application::save_config_id, wixel::event_kind::activation, 0);
    app_->wixel_event(save);
    EXPECT_EQ(read_text_file(path), "");

    write_text_file(path, "left over");
    app_.reset();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(application_test, the_window_is_asked_for_the_views_size_and_keeps_its_place)
{
    start();
    desktop_.window.rect = {300, 200, 1280, 720};
    view_box()->set_size(880, 460);
    app_->tick();
    const wixel::extent wanted = top()->size();
    EXPECT_EQ(wanted.width, 880 + 2 * top()->get_edge_margin());
    EXPECT_EQ(wanted.height, 460 + application::title_bar_height + 2 * top()->get_edge_margin());
    EXPECT_EQ(desktop_.window.rect, (window_rect{300, 200, wanted.width, wanted.height}));
    EXPECT_EQ(view_.updates, 2) << "once more with the window at its new size, before the frame";
    EXPECT_EQ(desktop_.window.renders, 1);
    EXPECT_EQ(desktop_.frames_ended, 1);

    // Same size: the window is left alone.
    desktop_.window.moves.clear();
    app_->tick();
    EXPECT_TRUE(desktop_.window.moves.empty());
    EXPECT_EQ(desktop_.window.renders, 2);
}

TEST_F(application_test, a_size_the_window_system_imposes_is_kept_and_the_top_widget_is_laid_out_at_it)
{
    start();
    const wixel::extent own = view_of(1200, 440);
    ASSERT_EQ(desktop_.window.rect.width, own.width);
    ASSERT_EQ(desktop_.window.rect.height, own.height);
    struct case_ {
        const char* what;
        wixel::extent size;
    };
    const case_ cases[] = {
        {"taller", {own.width, own.height + 300}},
        {"shorter", {own.width, 300}},
        {"narrower", {900, own.height}},
        {"wider and shorter", {own.width + 400, 200}},
        {"its own size back", own},
        {"narrower and taller", {700, own.height + 200}},
    };
    for (const auto& c : cases) {
        desktop_.window.moves.clear();
        impose(c.size);
        for (int tick = 0; tick < 10; ++tick)
            app_->tick();
        EXPECT_TRUE(desktop_.window.moves.empty()) << c.what << ": the window was asked back to another size";
        EXPECT_EQ(top()->size(), c.size) << c.what;
        // The bar spans the window: its close and minimise buttons at its right end show.
        EXPECT_EQ(top()->bar_size().width, c.size.width) << c.what;
        EXPECT_EQ(top()->position(), (wixel::point{0, 0})) << c.what;
    }

    // The view taking a new size asks for it once; given, the top widget
    // takes its own size again.
    desktop_.window.moves.clear();
    const wixel::extent grown = view_of(1200, 500);
    for (int tick = 0; tick < 10; ++tick)
        app_->tick();
    EXPECT_EQ(grown.height, own.height + 60);
    ASSERT_EQ(desktop_.window.moves.size(), 1u);
    EXPECT_EQ(desktop_.window.moves[0].width, grown.width);
    EXPECT_EQ(desktop_.window.moves[0].height, grown.height);
    EXPECT_EQ(top()->size(), grown);
    EXPECT_TRUE(top()->auto_resize()) << "the top widget follows the view again";
}

TEST_F(application_test, a_window_manager_that_keeps_its_own_size_is_asked_once_and_never_fought)
{
    start();
    view_of(1200, 440);
    // A tiling window manager: whatever is asked, the window keeps its tile.
    const wixel::extent tile{960, 1040};
    impose(tile);
    desktop_.window.grants = false;
    desktop_.window.on_request = [&](const window_rect&) { impose(tile); };
    desktop_.window.moves.clear();
    for (int tick = 0; tick < 10; ++tick)
        app_->tick();
    EXPECT_TRUE(desktop_.window.moves.empty());
    EXPECT_EQ(top()->size(), tile);

    // The view grows (its grip, a bar shown): the window is asked once.
    view_box()->set_size(1200, 600);
    for (int tick = 0; tick < 30; ++tick)
        app_->tick();
    EXPECT_EQ(desktop_.window.moves.size(), 1u);
    EXPECT_EQ(top()->size(), tile);
}

TEST_F(application_test, only_a_size_the_program_did_not_ask_for_sets_the_views_height)
{
    start();
    view_.least_height = 300;
    // A desktop that answers late: the window keeps its size until the test answers.
    desktop_.window.grants = false;
    const auto ticks = [&] {
        for (int tick = 0; tick < 5; ++tick)
            app_->tick();
    };
    view_box()->set_size(1200, 440);
    ticks();
    // The view grows twice (its grip) before any answer comes.
    view_box()->set_size(1200, 500);
    ticks();
    view_box()->set_size(1200, 560);
    ticks();
    const std::vector<window_rect> asked = desktop_.window.moves;
    ASSERT_EQ(asked.size(), 3u) << "each size once, none given back";
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 560})) << "a size not answered yet is no size given";
    const int chrome = asked.back().height - 560;
    // The answers, in order: each the window's size in turn.
    for (const window_rect& answer : asked) {
        impose({answer.width, answer.height});
        ticks();
        EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 560})) << answer.height;
        EXPECT_EQ(top()->size(), (wixel::extent{answer.width, answer.height}));
    }

    // Sizes nobody asked for: the view takes their height, down to its
    // least; its width stays.
    const int width = asked.back().width;
    struct case_ {
        const char* what;
        wixel::extent size;
        wixel::extent view;
    };
    const case_ cases[] = {
        {"taller", {width, 560 + chrome + 200}, {1200, 760}},
        {"shorter", {width, 400}, {1200, 400 - chrome}},
        {"below its least", {width, 200}, {1200, 300}},
        {"wider", {width + 300, 560 + chrome}, {1200, 560}},
        {"narrower and taller", {900, 560 + chrome + 200}, {1200, 760 - container::scroll_bar_room}},
        {"its own size back", {width, 560 + chrome}, {1200, 560}},
    };
    for (const case_& c : cases) {
        desktop_.window.moves.clear();
        impose(c.size);
        ticks();
        EXPECT_EQ(view_box()->size(), c.view) << c.what;
        EXPECT_EQ(top()->size(), c.size) << c.what;
        EXPECT_TRUE(desktop_.window.moves.empty()) << c.what << ": the window was asked for a size";
        if (c.view.height > view_.least_height) {
            EXPECT_FALSE(top()->is_v_scroll_shown()) << c.what << ": a scroll bar for what the view fills";
        }
    }
}

// The desktop tells the size the window opened at after the program asked
// for the view's (a manager's notice of the map): the window has that size
// already, so it changes nothing, and the request still waits for its grant.
TEST_F(application_test, the_size_the_window_opens_at_told_again_is_no_size_given)
{
    desktop_.window.grants = false;
    start();
    view_box()->set_size(1200, 440);
    app_->tick();
    ASSERT_EQ(desktop_.window.moves.size(), 1u);
    const window_rect asked = desktop_.window.moves.back();
    impose({application::start_rect.width, application::start_rect.height});
    for (int tick = 0; tick < 5; ++tick)
        app_->tick();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 440}));
    impose({asked.width, asked.height});
    for (int tick = 0; tick < 5; ++tick)
        app_->tick();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 440}));
    EXPECT_EQ(top()->size(), (wixel::extent{asked.width, asked.height}));
    EXPECT_EQ(desktop_.window.moves.size(), 1u);
}

// A desktop that answers late: each request waits until the test gives its
// notice, a grant or a refusal, in any order.
class late_answer_test : public application_test {
protected:
    void SetUp() override
    {
        application_test::SetUp();
        start();
        view_.least_height = 300;
        desktop_.window.grants = false;
        view_box()->set_size(1200, 440);
        ticks();
        own_ = {desktop_.window.moves.back().width, desktop_.window.moves.back().height};
        answer(own_);
        ticks();
        desktop_.window.moves.clear();
    }

    void ticks()
    {
        for (int tick = 0; tick < 5; ++tick)
            app_->tick();
    }
    // The window at the view's size with the view that tall.
    wixel::extent window_for(int view_height) const
    {
        return {own_.width, own_.height - 440 + view_height};
    }
    // The grip pulls the view to that height.
    void pull_to(int view_height)
    {
        view_box()->set_size(1200, view_height);
        ticks();
    }
    // The desktop's notice of a size: a grant, a refusal or a size of its own.
    void answer(const wixel::extent& size)
    {
        desktop_.window.notice_size(size.width, size.height);
        ui_->set_screen_size(size.width, size.height);
    }
    // A case's start: the window at its own size, the view 440 high.
    void back_at_the_start()
    {
        answer(own_);
        pull_to(440);
        ticks();
    }
    // The grip held and pulled to 500, 560 and 620: three requests out.
    void hold_a_pull_to_620()
    {
        view_.grip_held = true;
        for (const int height : {500, 560, 620})
            pull_to(height);
    }
    std::vector<window_rect> asked_for(const std::vector<int>& view_heights) const
    {
        std::vector<window_rect> rects;
        for (const int height : view_heights) {
            const wixel::extent size = window_for(height);
            rects.push_back({desktop_.window.rect.x, desktop_.window.rect.y, size.width, size.height});
        }
        return rects;
    }

    wixel::extent own_;
};

TEST_F(late_answer_test, two_answers_read_together_answer_both_requests_and_a_size_given_later_is_taken)
{
    pull_to(500);
    pull_to(440);
    // Back to the size the window still has, asked all the same: it is on its way to another.
    EXPECT_EQ(desktop_.window.moves, asked_for({500, 440}));
    answer(window_for(500));
    answer(window_for(440));
    ticks();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 440}));

    // Another program gives it the taller size: the view takes its height.
    answer(window_for(500));
    ticks();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 500}));
    EXPECT_EQ(desktop_.window.moves, asked_for({500, 440})) << "a size given is not asked back";
    // The grip pulled back to the height it had asks for that size again.
    pull_to(440);
    EXPECT_EQ(desktop_.window.moves, asked_for({500, 440, 440}));
}

TEST_F(late_answer_test, refusals_change_nothing_and_a_size_never_asked_for_is_taken_as_given)
{
    // A tiling window manager: each request is refused with the tile's size.
    const wixel::extent tile{960, 1040};
    answer(tile);
    ticks();
    desktop_.window.on_request = [&](const window_rect&) { answer(tile); };
    for (const int height : {500, 560, 620})
        pull_to(height);
    EXPECT_EQ(desktop_.window.moves, asked_for({500, 560, 620}));
    EXPECT_EQ(top()->size(), tile);
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 620}));

    // A notice that changes nothing (the window restacked): the view keeps
    // the height it was pulled to.
    desktop_.window.on_request = nullptr;
    answer(tile);
    ticks();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 620}));

    // Made floating, the window is given a size of the manager's own.
    answer(window_for(530));
    ticks();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 530}));
    EXPECT_EQ(top()->size(), window_for(530));
}

// The window system's notices in the orders managers give them. A new size
// asked for answers that request and every one before it, however many
// notices repeat it; any other new size is the window system's own and
// sets the view's height, a clamped one too; the size the window has,
// told again, changes nothing. After each, a size given from outside sets
// the view's height.
TEST_F(late_answer_test, a_new_size_asked_for_answers_it_and_all_before_and_any_other_new_size_is_the_window_systems)
{
    struct case_ {
        const char* what;
        std::vector<int> asked;                 // view heights pulled to, in turn
        std::vector<std::vector<int>> batches;  // the notices read in each tick, as view heights
        std::vector<int> views;                 // the view's height after each batch
    };
    const case_ cases[] = {
        {"each granted in order", {500, 560}, {{500}, {560}}, {560, 560}},
        {"each granted, the manager's own notice after it (openbox)", {500, 560}, {{500, 500}, {560, 560}},
         {560, 560}},
        {"each granted, the manager's own notice twice after it (xfwm4)",
         {500, 560, 620},
         {{500, 500, 500}, {560, 560, 560}, {620, 620, 620}},
         {620, 620, 620}},
        {"two answers and their notices read at once", {500, 560}, {{500, 500, 560, 560}}, {560}},
        {"both refused", {500, 560}, {{440}, {440}}, {560, 560}},
        {"the first refused, the second granted", {500, 560}, {{440}, {560}}, {560, 560}},
        {"only the latest granted", {500, 560, 620}, {{620}}, {620}},
        {"only the latest answered, with an earlier one's size", {500, 560}, {{500}}, {560}},
        {"a tile, its manager's refusal of that size, then a retile", {500}, {{900}, {900}, {700}},
         {900, 900, 700}},
        {"a size from outside while requests wait", {500, 560}, {{640}}, {640}},
        {"a size from outside while requests wait, then one of their sizes", {500, 560}, {{640}, {500}},
         {640, 500}},
        {"a size from outside and its repeat read at once", {}, {{640, 640}}, {640}},
        {"a size from outside and its repeat read at once while a request waits", {500}, {{640, 640}}, {640}},
        {"the latest clamped", {500, 560, 620}, {{500}, {590}}, {620, 590}},
        {"the first granted, the rest clamped", {500, 560, 620}, {{500, 530}}, {530}},
    };
    for (const case_& c : cases) {
        back_at_the_start();
        for (const int height : c.asked)
            pull_to(height);
        for (std::size_t batch = 0; batch < c.batches.size(); ++batch) {
            for (const int height : c.batches[batch])
                answer(window_for(height));
            ticks();
            EXPECT_EQ(view_box()->size(), (wixel::extent{1200, c.views[batch]})) << c.what << ", batch " << batch;
            EXPECT_EQ(top()->size(), window_for(c.batches[batch].back())) << c.what << ", batch " << batch;
        }
        // A size nobody asked for: no request waits for it.
        answer(window_for(660));
        ticks();
        EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 660})) << c.what;
    }
}

TEST_F(late_answer_test, only_the_latest_sixteen_requests_wait_and_the_size_of_one_given_up_is_the_window_systems)
{
    struct case_ {
        const char* what;
        int answered;  // the view height of the size told
        int view;      // the view's height after it
    };
    // 26 requests never answered: the 10 oldest (450 to 540) are given up.
    const case_ cases[] = {
        {"the last one given up: no answer", 540, 540},
        {"the oldest still waiting, granted at last", 550, 700},
        {"the one before the newest, granted late", 690, 700},
    };
    for (const case_& c : cases) {
        back_at_the_start();
        desktop_.window.moves.clear();
        for (int step = 1; step <= 26; ++step)
            pull_to(440 + 10 * step);
        EXPECT_EQ(desktop_.window.moves.size(), 26u) << c.what;
        answer(window_for(c.answered));
        ticks();
        EXPECT_EQ(view_box()->size(), (wixel::extent{1200, c.view})) << c.what;
    }
}

// While the grip is held the view follows the pointer: a size from outside
// that comes with the pointer still is asked back at once, and its grant
// ends the pull where it was let go.
TEST_F(late_answer_test, a_size_from_outside_while_the_grip_is_held_still_is_asked_back_and_its_grant_keeps_the_pull)
{
    view_.grip_held = true;
    pull_to(500);
    answer(window_for(500));
    ticks();
    desktop_.window.moves.clear();
    answer(window_for(640));
    ticks();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 500}));
    EXPECT_EQ(desktop_.window.moves, asked_for({500})) << "the view's size was not asked back";
    answer(window_for(500));
    ticks();
    view_.grip_held = false;
    ticks();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 500}));
    EXPECT_EQ(top()->size(), window_for(500));
}

// A size the window system holds the window at while the grip is held (a
// manager's clamp, told again at each request) is the window's once the
// grip is let go: the view takes its height. One that a later grant
// replaced, or a refusal, leaves the view at the grip's height.
TEST_F(late_answer_test, a_size_given_while_the_grip_is_held_is_taken_at_the_release_unless_a_grant_replaced_it)
{
    struct case_ {
        const char* what;
        std::vector<int> held;      // notices while held, each read in a tick of its own, as view heights
        std::vector<int> released;  // notices read as the grip is let go
        int view;                   // the view's height after the release
    };
    const case_ cases[] = {
        {"clamped, the clamp told again", {500, 530, 530, 530}, {}, 530},
        {"clamped, then clamped again after the release", {500, 530}, {530}, 530},
        {"clamped, then a later request granted", {500, 530, 620}, {}, 620},
        {"clamped, the latest granted as it is let go", {500, 530}, {620}, 620},
        {"refused: the size it has told again", {440, 440}, {}, 620},
        {"granted in turn", {500, 560, 620}, {}, 620},
    };
    for (const case_& c : cases) {
        back_at_the_start();
        hold_a_pull_to_620();
        for (const int height : c.held) {
            answer(window_for(height));
            ticks();
            EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 620})) << c.what << ": the view left the grip";
        }
        for (const int height : c.released)
            answer(window_for(height));
        view_.grip_held = false;
        ticks();
        EXPECT_EQ(view_box()->size(), (wixel::extent{1200, c.view})) << c.what;
        // A size given after the release is taken as before.
        answer(window_for(660));
        ticks();
        EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 660})) << c.what;
    }
}

// A pull let go before all its answers came, in the orders a window system
// may give them: the view ends at the window's height. A grant that comes
// while the grip is held or as it is let go leaves the view where the grip
// left it until its own request is answered. A last move read with the
// release is asked for; once the view took the size the window was held
// at, a late answer to a request of the pull is a size given from outside,
// and nothing is asked any more.
TEST_F(late_answer_test, a_pull_let_go_with_answers_still_to_come_ends_with_the_view_at_the_windows_height)
{
    // The grip pulled to a view height, or a notice of a size, as a view height.
    struct step {
        bool pull;
        int height;
    };
    const auto pull = [](int height) { return step{true, height}; };
    const auto told = [](int height) { return step{false, height}; };
    struct case_ {
        const char* what;
        std::vector<step> held;    // after the pulls to 500, 560 and 620, each read in ticks of its own
        std::vector<step> let_go;  // read in the tick that lets the grip go
        int view;                  // the view's height after that tick
        std::vector<int> asked;    // the view heights asked for from that tick on
        std::vector<int> after;    // notices after the release, each read in ticks of its own
        int ended;                 // the window's height at the end, as the view's: the view's own
    };
    const case_ cases[] = {
        {"clamped, pulled back, then the clamp told again and the grant", {told(530), pull(480)}, {}, 530, {},
         {530, 480}, 480},
        {"clamped, pulled back, then both requests since the clamp granted", {told(530), pull(480)}, {}, 530, {},
         {620, 480}, 480},
        {"clamped, pulled back, then only the clamp told again", {told(530), pull(480)}, {}, 530, {}, {530}, 530},
        {"clamped, pulled back as it is let go, then the grant", {told(530)}, {pull(480)}, 530, {480}, {480}, 480},
        {"clamped, pulled on as it is let go, then the clamp told again", {told(530)}, {pull(660)}, 530, {660},
         {530}, 530},
        {"clamped, pulled on, then an older request granted as it is let go", {told(530), pull(660)},
         {told(620)}, 660, {}, {660}, 660},
        {"clamped, pulled on, then an older request granted while held", {told(530), pull(660), told(620)}, {},
         660, {}, {660}, 660},
        {"no clamp, the first request granted while held", {told(500)}, {}, 620, {}, {560, 620}, 620},
    };
    for (const case_& c : cases) {
        back_at_the_start();
        hold_a_pull_to_620();
        for (const step& s : c.held) {
            if (s.pull) {
                pull_to(s.height);
                continue;
            }
            answer(window_for(s.height));
            ticks();
        }
        desktop_.window.moves.clear();
        for (const step& s : c.let_go) {
            if (s.pull)
                view_box()->set_size(1200, s.height);
            else
                answer(window_for(s.height));
        }
        view_.grip_held = false;
        ticks();
        EXPECT_EQ(view_box()->size(), (wixel::extent{1200, c.view})) << c.what << ": as it is let go";
        for (const int height : c.after) {
            answer(window_for(height));
            ticks();
        }
        EXPECT_EQ(view_box()->size(), (wixel::extent{1200, c.ended})) << c.what;
        EXPECT_EQ(top()->size(), window_for(c.ended)) << c.what;
        EXPECT_EQ(desktop_.window.moves, asked_for(c.asked)) << c.what;
    }
}

// A pull whose last request is refused, told as the size the window has:
// let go, the view waits a while for an answer, then takes the window's
// height. The answer, should it come after all, is a size from outside.
TEST_F(late_answer_test, a_pull_let_go_whose_last_request_is_refused_ends_at_the_windows_height_after_a_wait)
{
    view_.grip_held = true;
    for (const int height : {500, 560, 620}) {
        pull_to(height);
        answer(window_for(height));
        ticks();
    }
    pull_to(660);
    answer(window_for(620));
    ticks();
    view_.grip_held = false;
    ticks();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 660})) << "no wait for the answer";
    platform_.now_ms += application::pull_answer_wait_ms;
    ticks();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 620}));
    EXPECT_EQ(top()->size(), window_for(620));
    answer(window_for(660));
    ticks();
    EXPECT_EQ(view_box()->size(), (wixel::extent{1200, 660}));
}

// The window system's answers to a pull in random orders: grants of any
// request, the latest or an older one, clamped or not, refusals told as the
// size the window has, each notice told up to three times, sizes from
// outside, the release read with a last move or with answers. Once the
// answers stop and the wait is over, the view fills the window at the size
// it was last told, whatever came before.
TEST_F(late_answer_test, whatever_the_answers_and_their_order_a_pull_let_go_ends_at_the_windows_height)
{
    const int chrome = own_.height - 440;
    for (unsigned seed = 1; seed <= 20000; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const auto chance = [&](int percent) { return pick(0, 99) < percent; };
        back_at_the_start();
        desktop_.window.moves.clear();
        const int clamp = chance(50) ? window_for(pick(450, 800)).height : 0;
        const auto answer_something = [&] {
            const std::vector<window_rect>& asked = desktop_.window.moves;
            wixel::extent size{desktop_.window.rect.width, desktop_.window.rect.height};
            const int kind = pick(0, 9);
            if (kind < 7 && !asked.empty()) {
                const std::size_t which =
                    kind < 3 ? asked.size() - 1 : static_cast<std::size_t>(pick(0, static_cast<int>(asked.size()) - 1));
                size = {asked[which].width, clamp != 0 ? std::min(asked[which].height, clamp) : asked[which].height};
            } else if (kind == 9) {
                size = window_for(pick(300, 900));
            }
            for (int times = pick(1, 3); times > 0; --times)
                answer(size);
        };
        const auto steps = [&](int count) {
            for (int step = 0; step < count; ++step) {
                if (view_.grip_held && chance(40))
                    view_box()->set_size(1200, pick(300, 900));
                if (chance(60))
                    answer_something();
                platform_.now_ms += static_cast<std::uint64_t>(pick(0, 300));
                for (int tick = pick(1, 3); tick > 0; --tick)
                    app_->tick();
            }
        };
        view_.grip_held = true;
        steps(pick(1, 12));
        if (chance(30))
            view_box()->set_size(1200, pick(300, 900));
        if (chance(30))
            answer_something();
        view_.grip_held = false;
        app_->tick();
        steps(pick(0, 8));
        platform_.now_ms += application::pull_answer_wait_ms;
        ticks();
        const wixel::extent window{desktop_.window.rect.width, desktop_.window.rect.height};
        ASSERT_EQ(top()->size(), window) << "seed " << seed;
        ASSERT_EQ(view_box()->size(), (wixel::extent{1200, window.height - chrome})) << "seed " << seed;
    }
}

TEST_F(application_test, a_drag_back_to_where_the_window_still_is_asks_for_that_place)
{
    start();
    desktop_.window.rect = {120, 120, 640, 480};
    // The desktop has not moved the window yet when the pointer comes back.
    desktop_.window.grants = false;
    desktop_.pointer = {130, 128};
    ui_->mouse_input(10, 8, 0, 0);
    desktop_.pointer = {160, 158};
    ui_->mouse_input(40, 38, -1, -1);
    desktop_.pointer = {130, 128};
    ui_->mouse_input(10, 8, -1, -1);
    ui_->mouse_input(10, 8, 0, 1);
    EXPECT_EQ(desktop_.window.moves, (std::vector<window_rect>{{150, 150, 640, 480}, {120, 120, 640, 480}}));
}

TEST_F(application_test, dragging_the_title_bar_moves_the_window_by_the_pointers_travel)
{
    start();
    desktop_.window.rect = {120, 120, 640, 480};
    // Each record with the pointer on the desktop as it was made, its point
    // in the window where the window was then.
    const auto mouse = [this](std::int32_t action, int desktop_x, int desktop_y) {
        desktop_.pointer = {desktop_x, desktop_y};
        const window_rect& at = desktop_.window.rect;
        wixel::mouse_data record(desktop_x - at.x, desktop_y - at.y, 640, 480, 0, action, application::top_widget_id,
                                 "", false, false, false, false);
        app_->wixel_mouse_event(record);
    };

    mouse(0, 500, 130);
    EXPECT_TRUE(app_->is_dragging());
    mouse(3, 530, 110);
    EXPECT_EQ(desktop_.window.rect, (window_rect{150, 100, 640, 480}));
    // The same pointer again: the window stays, and is not set again.
    desktop_.window.moves.clear();
    mouse(3, 530, 110);
    EXPECT_TRUE(desktop_.window.moves.empty());
    // The travel counts from the press, not from the last move.
    mouse(3, 490, 140);
    EXPECT_EQ(desktop_.window.rect, (window_rect{110, 130, 640, 480}));
    mouse(1, 490, 140);
    EXPECT_FALSE(app_->is_dragging());
    mouse(3, 0, 140);
    EXPECT_EQ(desktop_.window.rect, (window_rect{110, 130, 640, 480}));
}

TEST_F(application_test, a_quick_drag_handled_after_the_window_moved_lands_by_the_pointers_travel)
{
    start();
    desktop_.window.rect = {120, 120, 640, 480};
    // A hand faster than the program: the press and ten steps of 20, 15 are
    // all made while the window is still at 120, 120, and handled one after
    // the other through the interface, the window moving after each.
    desktop_.pointer = {130, 128};
    ui_->mouse_input(10, 8, 0, 0);
    ASSERT_TRUE(app_->is_dragging());
    for (int step = 1; step <= 10; ++step) {
        desktop_.pointer = {130 + 20 * step, 128 + 15 * step};
        ui_->mouse_input(10 + 20 * step, 8 + 15 * step, -1, -1);
        EXPECT_EQ(desktop_.window.rect, (window_rect{120 + 20 * step, 120 + 15 * step, 640, 480})) << step;
    }
    ui_->mouse_input(210, 158, 0, 1);
    EXPECT_FALSE(app_->is_dragging());
    EXPECT_EQ(desktop_.window.rect, (window_rect{320, 270, 640, 480}));
}

TEST_F(application_test, a_drags_release_moves_the_window_to_where_the_pointer_was_let_go)
{
    start();
    desktop_.screens = {{0, 0, 1920, 1080}};
    struct case_ {
        const char* what;
        int steps_seen;  // of 10 steps of 20, 15, the moves that came
        desktop_point released;
        window_rect lands;
    };
    const case_ cases[] = {
        // The desktop drops a move that leaves the pointer where it was in
        // the window: the window had just followed the step before.
        {"the last step's move never came", 9, {330, 278}, {320, 270, 640, 480}},
        {"no move came at all", 0, {330, 278}, {320, 270, 640, 480}},
        {"let go below the screen", 10, {330, 1300}, {320, 1060, 640, 480}},
    };
    for (const auto& c : cases) {
        desktop_.window.rect = {120, 120, 640, 480};
        desktop_.pointer = {130, 128};
        ui_->mouse_input(10, 8, 0, 0);
        ASSERT_TRUE(app_->is_dragging()) << c.what;
        for (int step = 1; step <= c.steps_seen; ++step) {
            desktop_.pointer = {130 + 20 * step, 128 + 15 * step};
            ui_->mouse_input(10 + 20, 8 + 15, -1, -1);
        }
        // The release's point in the window is the last move's.
        desktop_.pointer = c.released;
        ui_->mouse_input(c.steps_seen > 0 ? 30 : 10, c.steps_seen > 0 ? 23 : 8, 0, 1);
        EXPECT_FALSE(app_->is_dragging()) << c.what;
        EXPECT_EQ(desktop_.window.rect, c.lands) << c.what;
    }
}

TEST_F(application_test, a_drag_never_takes_the_title_bar_off_the_screens)
{
    start();
    desktop_.screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct case_ {
        const char* what;
        desktop_point to;  // the pointer, pressed at 130, 128
        window_rect lands;
    };
    const case_ cases[] = {
        {"inside the first screen", {330, 278}, {320, 270, 640, 480}},
        {"below the first screen", {130, 1300}, {120, 1060, 640, 480}},
        {"above the screens", {130, 0}, {120, 0, 640, 480}},
        {"left, a strip of the bar left", {-1000, 128}, {64 - 640, 120, 640, 480}},
        {"onto the second screen", {2130, 1100}, {2120, 1004, 640, 480}},
        {"right of everything", {9000, 128}, {3200 - 64, 120, 640, 480}},
    };
    for (const auto& c : cases) {
        desktop_.window.rect = {120, 120, 640, 480};
        desktop_.pointer = {130, 128};
        ui_->mouse_input(10, 8, 0, 0);
        desktop_.pointer = c.to;
        ui_->mouse_input(c.to.x - 120, c.to.y - 120, -1, -1);
        ui_->mouse_input(c.to.x - 120, c.to.y - 120, 0, 1);
        EXPECT_EQ(desktop_.window.rect, c.lands) << c.what;
    }
}

TEST_F(application_test, containers_maximise_onto_the_desktops_screens_as_they_stand_to_the_window)
{
    desktop_.screens = {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
    start();
    // A window of the view that may be maximised, in front of the top widget.
    auto* box = new wixel::widget("box", 77, true, true, false, {0, 0});
    box->set_size(300, 200);
    box->set_maximizable(true);
    ui_->insert_container(box);
    ui_->set_foreground_container(77);
    box->set_position(200, 200);

    // Its maximise button, left of its close button at the bar's right end:
    // the largest screen, the second, seen from the window at 120, 120.
    const int x = 200 + box->bar_size().width - box->get_hotspot_size().width - 8;
    ui_->mouse_input(x, 205, 0, 0);
    ui_->mouse_input(x, 205, 0, 1);
    EXPECT_TRUE(box->is_maximized());
    EXPECT_EQ(box->position(), (wixel::point{1800, -120}));
    EXPECT_EQ(box->size(), (wixel::extent{2560, 1440}));

    // The window moved and the displays changed: the next frame tells the
    // interface, and Ctrl+Alt+Shift+Up maximises onto the screen as it is now.
    desktop_.window.rect = {300, 200, 1280, 720};
    desktop_.screens = {{0, 0, 1280, 1024}};
    app_->tick();
    wixel_fixture::platform_.keys = {true, true, true};
    ui_->keyboard_event(vk::up, 1);
    EXPECT_EQ(box->position(), (wixel::point{-300, -200}));
    EXPECT_EQ(box->size(), (wixel::extent{1280, 1024}));
}

TEST_F(application_test, presses_below_the_bar_or_elsewhere_start_no_drag)
{
    start();
    struct case_ {
        const char* what;
        std::int32_t y;
        std::int32_t button;
        std::int32_t item;
        bool drags;
    };
    const case_ cases[] = {
        {"in the bar", 19, 0, application::top_widget_id, true},
        {"just below the bar", 20, 0, application::top_widget_id, false},
        {"right button", 5, 2, application::top_widget_id, false},
        {"another item", 5, 0, 1000, false},
        {"no item", 5, 0, wixel::mouse_data::no_item_id, false},
    };
    for (const auto& c : cases) {
        wixel::mouse_data release(10, c.y, 640, 480, 0, 1, application::top_widget_id, "", false, false, false,
                                  false);
        app_->wixel_mouse_event(release);
        wixel::mouse_data press(10, c.y, 640, 480, c.button, 0, c.item, "", false, false, false, false);
        app_->wixel_mouse_event(press);
        EXPECT_EQ(app_->is_dragging(), c.drags) << c.what;
    }
}

TEST_F(application_test, closing_the_top_widget_asks_before_quitting_and_keeps_the_widget_shown)
{
    start();
    top()->hide();
    event closed = make_event(application::top_widget_id, wixel::event_kind::closed, 0);
    app_->wixel_event(closed);

    EXPECT_TRUE(top()->visible());
    auto* box = last_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_title(), "Confirmation Box");
    EXPECT_EQ(box->get_text(), "Quit zandor_monitoring ?");
    EXPECT_EQ(box->get_buttons()[0].text, "Yes");
    EXPECT_EQ(box->get_buttons()[1].text, "Cancel");
    EXPECT_TRUE(desktop_.quits.empty());
}

TEST_F(application_test, a_drag_released_over_the_close_button_asks_nothing)
{
    start();
    desktop_.window.rect = {120, 120, 640, 480};
    container* widget = top();
    ASSERT_NE(widget, nullptr);
    // Pressed at the bar's left end; the window lagged behind the pointer,
    // which was let go over the close button, the bar's last hot spot.
    const int close_x = widget->bar_size().width - widget->get_hotspot_size().width / 2;
    desktop_.pointer = {130, 130};
    ui_->mouse_input(10, 10, 0, 0);
    ASSERT_TRUE(app_->is_dragging());
    desktop_.pointer = {120 + close_x, 130};
    ui_->mouse_input(close_x, 10, 0, 1);
    EXPECT_EQ(last_box(), nullptr) << "the quit box opened";
    EXPECT_FALSE(app_->is_dragging());
    EXPECT_EQ(desktop_.window.rect, (window_rect{110 + close_x, 120, 640, 480}));
    EXPECT_TRUE(desktop_.quits.empty());

    // A click on the close button still asks.
    ui_->mouse_input(close_x, 10, 0, 0);
    ui_->mouse_input(close_x, 10, 0, 1);
    ASSERT_NE(last_box(), nullptr);
    EXPECT_EQ(last_box()->get_text(), "Quit zandor_monitoring ?");
}

TEST_F(application_test, enter_in_the_quit_box_quits_and_escape_only_closes_it)
{
    struct case_ {
        const char* what;
        std::int32_t key;
        std::vector<int> quits;
    };
    const case_ cases[] = {{"Enter", 13, {0}}, {"Escape", 27, {}}};
    start();
    for (const auto& c : cases) {
        desktop_.quits.clear();
        event ask = make_event(application::quit_box_id, wixel::event_kind::activation, 0);
        app_->wixel_event(ask);
        auto* box = last_box();
        ASSERT_NE(box, nullptr) << c.what;
        box->key_event(c.key, 1);
        ui_->throw_all_events();
        EXPECT_EQ(desktop_.quits, c.quits) << c.what;
        EXPECT_FALSE(box->is_armed()) << c.what;
    }
}

TEST_F(application_test, ctrl_alt_shift_q_quits_without_a_box)
{
    start();
    const auto& shortcuts = ui_->get_global_shortcuts();
    const auto quit = std::find_if(shortcuts.begin(), shortcuts.end(),
                                   [](const wixel::shortcut& s) { return s.name == "Quit (no prompt)"; });
    ASSERT_NE(quit, shortcuts.end());
    EXPECT_EQ(quit->key_code, 81);
    EXPECT_TRUE(quit->ctrl && quit->alt && quit->shift);
    EXPECT_EQ(quit->target_id, application::quit_id);

    wixel_fixture::platform_.keys = {true, true, true};
    ui_->keyboard_event(81, 1);
    ui_->throw_all_events();
    EXPECT_EQ(desktop_.quits, std::vector<int>{0});
    EXPECT_TRUE(ui_->get_popups().empty());
}

TEST_F(application_test, each_about_box_is_a_pop_up_of_its_own)
{
    start();
    const std::size_t before = ui_->get_popups().size();
    event about = make_event(application::about_id, wixel::event_kind::activation, 0);
    app_->wixel_event(about);
    auto* first = last_box();
    app_->wixel_event(about);
    auto* second = last_box();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->get_title(), "About QOR Olvane Montitoring");
    EXPECT_GE(ui_->get_popups().size(), before + 2);
    // No logo in this skin folder: nothing to upload.
    EXPECT_FALSE(app_->get_logo_texture().is_valid());
}

TEST_F(application_test, the_about_box_opens_centred_by_the_rule_of_every_box)
{
    start();
    struct case_ {
        const char* what;
        window_rect window;
        std::vector<window_rect> screens;
        wixel::point centre;
    };
    // The centre of the window's largest part on one screen.
    const case_ cases[] = {
        {"a window 1900 x 700 partly left of its screen", {-400, 100, 1900, 700}, {{0, 0, 1920, 1080}}, {1150, 350}},
        {"a window across two screens", {1700, 0, 1000, 600}, {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, {610, 300}},
    };
    for (const case_& c : cases) {
        desktop_.window.rect = c.window;
        desktop_.screens = c.screens;
        ui_->set_screen_size(c.window.width, c.window.height);
        app_->tick();
        for (const std::int32_t id : {application::about_id, application::quit_box_id}) {
            event open = make_event(id, wixel::event_kind::activation, 0);
            app_->wixel_event(open);
            const wixel::message_box* box = last_box();
            ASSERT_NE(box, nullptr) << c.what;
            const wixel::point centre = box->position() + wixel::point{box->width() / 2, box->height() / 2};
            EXPECT_EQ(centre, c.centre) << c.what << ": " << box->get_title() << " centred at " << centre.x << ", "
                                        << centre.y;
        }
    }
}

// The application with the monitoring view the program shows.
class application_with_view_test : public wixel::test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        folder_ = std::make_unique<working_folder>(temp_.path());
        directory_registry::instance()->set_directory(directory_registry::records_key, temp_.path());
        app_ = std::make_unique<application>(desktop_, make_program_view());
        std::string error;
        ASSERT_TRUE(app_->start(error)) << error;
    }
    void TearDown() override
    {
        app_.reset();
        folder_.reset();
        wixel_fixture::TearDown();
    }

    // An event for the view, then a frame.
    void send(std::int32_t id, bool value = false, const std::string& text = "")
    {
        event e(0, id, 0);
        e.event_type = wixel::event_kind::activation;
        e.b_value = value;
        e.s_value = text;
        app_->wixel_event(e);
        app_->tick();
    }

    temp_folder temp_;
    std::unique_ptr<working_folder> folder_;
    fake_platform desktop_;
    std::unique_ptr<application> app_;
};

TEST_F(application_with_view_test, opening_and_closing_recordings_keeps_the_window_height)
{
    const std::string pair = monitoring::test::record_fixture_pair(3);
    ASSERT_FALSE(pair.empty());
    app_->tick();
    const std::int32_t height = desktop_.window.rect.height;
    constexpr std::int32_t load_by_path = application::view_base_id + 9;
    constexpr std::int32_t resume_live = application::view_base_id + 7;
    for (int round = 0; round < 6; ++round) {
        send(load_by_path, true, pair);
        EXPECT_EQ(desktop_.window.rect.height, height) << "open " << round;
        send(resume_live);
        EXPECT_EQ(desktop_.window.rect.height, height) << "resume " << round;
    }
    // The commands did run: the playback bar was switched on and off.
    auto* playback = ui_->get_item(application::view_base_id + 32, wixel::item_type::widget);
    ASSERT_NE(playback, nullptr);
    EXPECT_FALSE(playback->enabled());
}

TEST_F(application_with_view_test, dragging_the_grip_stops_the_window_at_the_bottom_of_its_screen)
{
    // The view's grip at the lower right corner of its "Profiling" window.
    auto* profiling =
        dynamic_cast<container*>(ui_->get_item(application::view_base_id + 1, wixel::item_type::widget));
    ASSERT_NE(profiling, nullptr);
    ASSERT_TRUE(profiling->is_resizable());
    // Presses the grip, moves the pointer dy down in 4 steps, lets go and
    // lets the window follow.
    const auto drag_grip = [&](int dy) {
        const wixel::point grip =
            profiling->global_position() + wixel::point{profiling->width() - 5, profiling->height() - 5};
        ui_->mouse_input(grip.x, grip.y, 0, 0);
        for (int step = 1; step <= 4; ++step)
            ui_->mouse_input(grip.x, grip.y + dy * step / 4, -1, -1);
        ui_->mouse_input(grip.x, grip.y + dy, 0, 1);
        app_->tick();
    };
    const std::vector<window_rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct case_ {
        const char* what;
        desktop_point at;  // the window's place
        int bottom;        // where its bottom edge stops
    };
    const case_ cases[] = {
        {"at the top of the first screen", {120, 0}, 1080},
        {"low on the first screen", {120, 500}, 1080},
        {"on the second, lower screen", {2000, 100}, 1024},
        {"its bar on the first, its body beside the second", {1000, 300}, 1080},
    };
    desktop_.screens = two;
    app_->tick();
    const int least = desktop_.window.rect.height;  // the view's own height, its least
    for (const auto& c : cases) {
        desktop_.window.rect.x = c.at.x;
        desktop_.window.rect.y = c.at.y;
        app_->tick();
        drag_grip(2000);
        EXPECT_EQ(desktop_.window.rect.y + desktop_.window.rect.height, c.bottom) << c.what;
        drag_grip(-2000);
        EXPECT_EQ(desktop_.window.rect.height, least) << c.what;
    }

    // A window 700 high moved by its bar until its foot is past the
    // screen's bottom does not grow further, and still shrinks.
    desktop_.window.rect.y = 0;
    app_->tick();
    drag_grip(700 - least);
    ASSERT_EQ(desktop_.window.rect.height, 700);
    desktop_.window.rect.y = 600;
    app_->tick();
    drag_grip(300);
    EXPECT_EQ(desktop_.window.rect.height, 700);
    drag_grip(-50);
    EXPECT_EQ(desktop_.window.rect.height, 650);
}

TEST_F(application_with_view_test, a_grip_pulled_on_while_the_window_has_not_yet_grown_stops_at_the_screens_bottom)
{
    auto* profiling =
        dynamic_cast<container*>(ui_->get_item(application::view_base_id + 1, wixel::item_type::widget));
    ASSERT_NE(profiling, nullptr);
    desktop_.screens = {{0, 0, 1920, 1080}};
    desktop_.window.rect.y = 120;
    app_->tick();
    const int least = desktop_.window.rect.height;
    // Steps of 30 down to past the screen's foot, each laid out by a tick
    // before the next, while the desktop has granted none of the sizes
    // asked; then it grants the last one.
    desktop_.window.grants = false;
    const wixel::point grip =
        profiling->global_position() + wixel::point{profiling->width() - 5, profiling->height() - 5};
    ui_->mouse_input(grip.x, grip.y, 0, 0);
    const int steps = (1080 - 120 - least) / 30 + 3;
    for (int step = 1; step <= steps; ++step) {
        ui_->mouse_input(grip.x, grip.y + 30 * step, -1, -1);
        app_->tick();
    }
    ui_->mouse_input(grip.x, grip.y + 30 * steps, 0, 1);
    app_->tick();
    ASSERT_FALSE(desktop_.window.moves.empty());
    desktop_.window.rect = desktop_.window.moves.back();
    desktop_.window.grants = true;
    for (int tick = 0; tick < 5; ++tick)
        app_->tick();
    EXPECT_EQ(desktop_.window.rect.y + desktop_.window.rect.height, 1080)
        << "the window is " << desktop_.window.rect.height << " high";
}

// A desktop switched to with a panel on the last one only: the press that
// begins a pull reads the screens again, though the whole pull comes in one
// burst with no tick before its end (a busy machine).
TEST_F(application_with_view_test, a_pull_in_one_burst_stops_at_the_foot_of_the_screens_as_they_are_at_its_press)
{
    auto* profiling =
        dynamic_cast<container*>(ui_->get_item(application::view_base_id + 1, wixel::item_type::widget));
    ASSERT_NE(profiling, nullptr);
    desktop_.screens = {{0, 0, 1920, 1040}};
    desktop_.window.rect.y = 120;
    app_->tick();
    desktop_.screens = {{0, 0, 1920, 1080}};
    const wixel::point grip =
        profiling->global_position() + wixel::point{profiling->width() - 5, profiling->height() - 5};
    // The press as the program's message source hands it over.
    gl::window_message press;
    press.message = wm_lbuttondown;
    program_message_source(*app_).dispatch(press);
    ui_->mouse_input(grip.x, grip.y, 0, 0);
    for (int step = 1; step <= 40; ++step)
        ui_->mouse_input(grip.x, grip.y + 30 * step, -1, -1);
    ui_->mouse_input(grip.x, grip.y + 30 * 40, 0, 1);
    for (int tick = 0; tick < 5; ++tick)
        app_->tick();
    EXPECT_EQ(desktop_.window.rect.y + desktop_.window.rect.height, 1080)
        << "the window is " << desktop_.window.rect.height << " high";
}

// The grip's pull refused with the size the window has, told at each
// request: while held the view follows the pointer, shorter or taller than
// the window; let go, it waits a while for an answer and then fills the
// window again.
TEST_F(application_with_view_test, under_a_manager_that_keeps_the_windows_size_a_pull_let_go_ends_at_its_height)
{
    auto* profiling =
        dynamic_cast<container*>(ui_->get_item(application::view_base_id + 1, wixel::item_type::widget));
    ASSERT_NE(profiling, nullptr);
    app_->tick();
    const window_rect tile{0, 0, 1920, 1080};
    desktop_.screens = {tile};
    desktop_.window.grants = false;
    desktop_.window.rect = tile;
    desktop_.window.on_request = [&](const window_rect&) { desktop_.window.notice_size(tile.width, tile.height); };
    desktop_.window.notice_size(tile.width, tile.height);
    ui_->set_screen_size(tile.width, tile.height);
    for (int tick = 0; tick < 5; ++tick)
        app_->tick();
    const int tall = profiling->height();
    const auto pull_grip = [&](int dy) {
        const wixel::point grip =
            profiling->global_position() + wixel::point{profiling->width() - 5, profiling->height() - 5};
        ui_->mouse_input(grip.x, grip.y, 0, 0);
        for (int step = 1; step <= 4; ++step) {
            ui_->mouse_input(grip.x, grip.y + dy * step / 4, -1, -1);
            app_->tick();
        }
        ui_->mouse_input(grip.x, grip.y + dy, 0, 1);
        for (int tick = 0; tick < 5; ++tick)
            app_->tick();
    };
    for (const int dy : {-200, -80}) {
        pull_grip(dy);
        EXPECT_EQ(profiling->height(), tall + dy) << dy << ": as it is let go";
        platform_.now_ms += application::pull_answer_wait_ms;
        for (int tick = 0; tick < 5; ++tick)
            app_->tick();
        EXPECT_EQ(profiling->height(), tall) << dy << ": after the wait";
    }
    pull_grip(300);
    EXPECT_EQ(profiling->height(), tall) << "down to the screen's foot";
    EXPECT_EQ(desktop_.window.rect, tile);
}

// A desktop that answers late and tells each grant three times (xfwm4):
// while the grip is held the view follows the pointer whatever comes in
// between, a size given from outside and its repeat too, and the pull
// ends where it was let go once every request is answered in turn.
TEST_F(application_with_view_test, while_the_grip_is_held_the_view_follows_the_pointer_whatever_the_window_system_tells)
{
    auto* profiling =
        dynamic_cast<container*>(ui_->get_item(application::view_base_id + 1, wixel::item_type::widget));
    ASSERT_NE(profiling, nullptr);
    desktop_.screens = {{0, 0, 1920, 1080}};
    desktop_.window.rect.y = 120;
    for (int tick = 0; tick < 5; ++tick)
        app_->tick();
    const int view_before = profiling->height();
    const int window_before = desktop_.window.rect.height;
    desktop_.window.grants = false;
    desktop_.window.moves.clear();
    const auto tell = [&](int width, int height, int times) {
        for (int notice = 0; notice < times; ++notice)
            desktop_.window.notice_size(width, height);
        ui_->set_screen_size(width, height);
        app_->tick();
    };
    std::size_t granted = 0;
    const auto grant_next = [&] {
        const window_rect asked = desktop_.window.moves.at(granted++);
        tell(asked.width, asked.height, 3);
    };
    const wixel::point grip =
        profiling->global_position() + wixel::point{profiling->width() - 5, profiling->height() - 5};
    ui_->mouse_input(grip.x, grip.y, 0, 0);
    for (int step = 1; step <= 10; ++step) {
        ui_->mouse_input(grip.x, grip.y + 20 * step, -1, -1);
        app_->tick();
        EXPECT_EQ(profiling->height(), view_before + 20 * step) << "step " << step;
        if (step == 4 || step == 5)
            grant_next();
        if (step == 6) {
            // A size from outside and its repeat: the grip holds the view,
            // and the window is asked again for the view's size.
            tell(desktop_.window.rect.width, window_before + 50, 2);
            EXPECT_EQ(profiling->height(), view_before + 120);
            EXPECT_EQ(desktop_.window.moves.back().height, window_before + 120);
        }
    }
    ui_->mouse_input(grip.x, grip.y + 200, 0, 1);
    app_->tick();
    while (granted < desktop_.window.moves.size())
        grant_next();
    EXPECT_EQ(profiling->height(), view_before + 200);
    EXPECT_EQ(desktop_.window.rect.height, window_before + 200);
}

TEST_F(application_with_view_test, a_size_given_from_outside_sets_the_views_height_as_its_grip_would)
{
    auto* profiling =
        dynamic_cast<container*>(ui_->get_item(application::view_base_id + 1, wixel::item_type::widget));
    auto* hierarchy = ui_->get_item(application::view_base_id + 17, wixel::item_type::widget);
    ASSERT_NE(profiling, nullptr);
    ASSERT_NE(hierarchy, nullptr);
    app_->tick();
    const wixel::extent own{desktop_.window.rect.width, desktop_.window.rect.height};
    const wixel::extent least = profiling->size();
    const auto given = [&](const wixel::extent& size) {
        desktop_.window.moves.clear();
        desktop_.window.notice_size(size.width, size.height);
        ui_->set_screen_size(size.width, size.height);
        for (int tick = 0; tick < 5; ++tick)
            app_->tick();
    };
    struct case_ {
        const char* what;
        wixel::extent size;
        int taller;  // than its least
    };
    const case_ cases[] = {
        {"taller", {own.width, own.height + 300}, 300},
        {"shorter than that", {own.width, own.height + 100}, 100},
        {"below its least", {own.width, own.height - 100}, 0},
        {"wider and taller", {own.width + 300, own.height + 50}, 50},
        {"its own size back", own, 0},
    };
    std::optional<wixel::extent> hierarchy_300;
    for (const case_& c : cases) {
        given(c.size);
        EXPECT_EQ(profiling->size(), (wixel::extent{least.width, least.height + c.taller})) << c.what;
        EXPECT_TRUE(desktop_.window.moves.empty()) << c.what << ": the window was asked for a size";
        if (c.taller == 300)
            hierarchy_300 = hierarchy->size();
    }
    // The grip pulled 300 down from there lays the view out the same way.
    const wixel::point grip =
        profiling->global_position() + wixel::point{profiling->width() - 5, profiling->height() - 5};
    ui_->mouse_input(grip.x, grip.y, 0, 0);
    ui_->mouse_input(grip.x, grip.y + 300, -1, -1);
    ui_->mouse_input(grip.x, grip.y + 300, 0, 1);
    for (int tick = 0; tick < 5; ++tick)
        app_->tick();
    EXPECT_EQ(profiling->size(), (wixel::extent{least.width, least.height + 300}));
    ASSERT_TRUE(hierarchy_300);
    EXPECT_EQ(hierarchy->size(), *hierarchy_300);
}

TEST(window_drag, moves_by_the_travel_since_the_press_and_keeps_the_size)
{
    kelo::window_drag drag;
    EXPECT_FALSE(drag.is_active());
    drag.begin({100, 100}, {10, 20, 300, 200});
    EXPECT_TRUE(drag.is_active());
    EXPECT_EQ(drag.moved_to({100, 100}), (window_rect{10, 20, 300, 200}));
    EXPECT_EQ(drag.moved_to({50, 180}), (window_rect{-40, 100, 300, 200}));
    drag.end();
    EXPECT_FALSE(drag.is_active());
}

TEST(window_drag, the_title_bar_stays_reachable_on_the_nearest_screen)
{
    const std::vector<window_rect> two = {{0, 0, 1920, 1080}, {1920, -200, 1080, 1920}};
    struct case_ {
        const char* what;
        window_rect rect;
        std::vector<window_rect> screens;
        window_rect kept;
    };
    const case_ cases[] = {
        {"no screen known", {5000, 5000, 300, 200}, {}, {5000, 5000, 300, 200}},
        {"on a screen", {100, 100, 300, 200}, two, {100, 100, 300, 200}},
        {"body below the screen, bar on it", {100, 1060, 300, 200}, two, {100, 1060, 300, 200}},
        {"bar partly below", {100, 1061, 300, 200}, two, {100, 1060, 300, 200}},
        {"bar above the top", {100, -5, 300, 200}, two, {100, 0, 300, 200}},
        {"64 of the bar left on the left", {-236, 10, 300, 200}, two, {-236, 10, 300, 200}},
        {"less than 64 on the left", {-290, 10, 300, 200}, two, {-236, 10, 300, 200}},
        {"a narrow window keeps its whole bar", {-10, 10, 40, 200}, two, {0, 10, 40, 200}},
        {"below the first, beside the taller second", {1900, 1500, 300, 200}, two, {1900, 1500, 300, 200}},
        {"right of the second", {3100, 500, 300, 200}, two, {3000 - 64, 500, 300, 200}},
        {"below both", {2500, 5000, 300, 200}, two, {2500, 1700, 300, 200}},
        {"a screen lower than the bar", {50, 50, 300, 200}, {{0, 0, 800, 10}}, {50, 0, 300, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelo::window_drag::keep_bar_reachable(c.rect, 20, c.screens), c.kept) << c.what;
}

}  // namespace
}  // namespace kelo::test
