// The program's number fields through the menus and boxes that open while
// a number is half typed: the edit waits for the keyboard to come back.
#include "libs/zandor_monitoring/application.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "libs/zandor_monitoring/tests/drawn_application_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelo::test {
namespace {

using main_view = monitoring::main_view;

constexpr int enter = 13;
constexpr int escape = 27;
constexpr int f4 = 115;
constexpr int double_click = 4;

class application_value_field_test : public drawn_application_fixture {
protected:
    wixel::item* find(std::int32_t offset, std::int32_t type)
    {
        return ui_->get_item(application::view_base_id + offset, type);
    }
    void click_at(const wixel::point& p)
    {
        ui_->mouse_input(p.x, p.y, 0, 0);
        ui_->mouse_input(p.x, p.y, 0, 1);
    }
    static wixel::point centre_of(const wixel::item& it)
    {
        return it.global_position() + wixel::point{it.width() / 2, it.height() / 2};
    }
    void press_key(int key)
    {
        ui_->keyboard_event(key, 1);
        ui_->keyboard_event(key, 3);
    }
    // Each key as the window sends it: down, the character, up.
    void type(const std::string& text)
    {
        for (const char c : text) {
            ui_->keyboard_event(c, 1);
            ui_->treat_char_input(c);
            ui_->keyboard_event(c, 3);
        }
    }
    // A click on the menu of that name in the profiling window's menu bar,
    // then on its entry at that offset (none for 0).
    void choose(const std::string& name, std::int32_t entry)
    {
        auto* window = dynamic_cast<wixel::container*>(find(main_view::id_profiling, wixel::item_type::widget));
        ASSERT_TRUE(window && window->get_menu());
        for (wixel::item* title : window->get_menu()->get_children())
            if (title->get_name() == name)
                click_at(centre_of(*title));
        auto* menu = dynamic_cast<wixel::contextual_menu*>(ui_->get_active_popup());
        ASSERT_NE(menu, nullptr) << name;
        if (entry == 0)
            return;
        wixel::item* chosen = menu->get_entries()->get_item(application::view_base_id + entry, 0);
        ASSERT_NE(chosen, nullptr) << name;
        click_at(centre_of(*chosen));
    }
    wixel::message_box* last_box()
    {
        const auto& boxes = ui_->get_popups();
        return boxes.empty() ? nullptr : dynamic_cast<wixel::message_box*>(boxes.back());
    }
    void load_recording(int frames)
    {
        const std::string pair = monitoring::test::record_fixture_pair(frames);
        ASSERT_FALSE(pair.empty());
        wixel::event load(0, application::view_base_id + main_view::id_load_recording_path, 0);
        load.event_type = wixel::event_kind::activation;
        load.b_value = true;
        load.s_value = pair;
        ui_->catch_event(load);
        ticks(70);
    }

};

TEST_F(application_value_field_test, a_number_half_typed_waits_through_a_menu_or_a_box_and_takes_the_keys_after_it)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    enum class field { frame_slider, plot_maximum };
    enum class opened { file_menu, settings_menu, network_settings_box, quit_box_by_keys };
    struct case_ {
        const char* what;
        field in;
        opened by;
    };
    const case_ cases[] = {
        {"the frame slider's field, File, Escape", field::frame_slider, opened::file_menu},
        {"the frame slider's field, Settings, Escape", field::frame_slider, opened::settings_menu},
        {"the frame slider's field, Network Settings, OK", field::frame_slider, opened::network_settings_box},
        {"the frame slider's field, the quit box by Ctrl+F4, Escape", field::frame_slider, opened::quit_box_by_keys},
        {"the plot's maximum, File, Escape", field::plot_maximum, opened::file_menu},
        {"the plot's maximum, Settings, Escape", field::plot_maximum, opened::settings_menu},
        {"the plot's maximum, Network Settings, OK", field::plot_maximum, opened::network_settings_box},
        {"the plot's maximum, the quit box by Ctrl+F4, Escape", field::plot_maximum, opened::quit_box_by_keys},
    };
    load_recording(100);
    const auto frame_slider = [this] {
        return dynamic_cast<wixel::slider*>(find(main_view::id_frame_slider, wixel::slider::type_code));
    };
    const auto plot_maximum = [this] {
        return dynamic_cast<wixel::label*>(find(main_view::id_plot_max, wixel::item_type::label));
    };
    // What the program took last: the frame shown, or the plot's scale
    // (its second number follows the maximum; the first is the field).
    const auto taken = [&](field f) -> std::string {
        if (f == field::frame_slider)
            return std::to_string(frame_slider()->get_value());
        auto* scale = dynamic_cast<wixel::container*>(find(main_view::id_scale, wixel::item_type::widget));
        return scale && scale->get_children().size() > 1 ? scale->get_children()[1]->get_name() : "";
    };
    const auto shown = [&](field f) {
        return f == field::frame_slider ? frame_slider()->get_value() : std::stod(plot_maximum()->get_name());
    };
    const auto start_editing = [&](field f) {
        if (f == field::frame_slider) {
            const wixel::point p = frame_slider()->global_position() + wixel::point{4, frame_slider()->height() / 2};
            ui_->mouse_input(p.x, p.y, 0, 0);
            ui_->mouse_input(p.x, p.y, 0, 1);
            ui_->mouse_input(p.x, p.y, 0, double_click);
            ui_->mouse_input(p.x, p.y, 0, 1);
            ASSERT_TRUE(frame_slider()->is_editing());
        } else {
            wixel::label& l = *plot_maximum();
            click_at(l.global_position() + wixel::point{6, l.height() / 2});
            ASSERT_TRUE(l.is_editing());
        }
    };
    // A value of its own before each case, taken with Enter.
    const auto set_value = [&](field f, const std::string& text) {
        start_editing(f);
        type(text);
        press_key(enter);
        ticks(4);
        ASSERT_EQ(shown(f), std::stod(text));
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        set_value(c.in, "7");
        const std::string before = taken(c.in);
        start_editing(c.in);
        ticks(2);
        type("5");

        wixel::message_box* box = nullptr;
        switch (c.by) {
        case opened::file_menu: choose("File", 0); break;
        case opened::settings_menu: choose("Settings", 0); break;
        case opened::network_settings_box:
            choose("Settings", main_view::id_network_settings);
            box = last_box();
            break;
        case opened::quit_box_by_keys:
            platform_.keys = {true, false, false};
            press_key(f4);
            platform_.keys = {};
            box = last_box();
            break;
        }
        if (c.by == opened::network_settings_box || c.by == opened::quit_box_by_keys) {
            ASSERT_TRUE(box && box->visible()) << "no box";
        }
        ticks(2);
        EXPECT_EQ(taken(c.in), before) << "the half-typed number was taken as the pop-up opened";

        if (c.by == opened::network_settings_box)
            click_at(centre_of(*box->get_button_row()->get_children().back()));
        else
            press_key(escape);
        ticks(2);
        if (box) {
            EXPECT_FALSE(box->visible()) << "still open";
        }
        type("3");
        press_key(enter);
        ticks(4);
        EXPECT_EQ(shown(c.in), 53.0) << "the edit did not get the keyboard back";
        EXPECT_NE(taken(c.in), before);
        EXPECT_EQ(ui_->get_active_popup(), nullptr) << "an editor is left open";
    }
}

}  // namespace
}  // namespace kelo::test
