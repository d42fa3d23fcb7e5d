// The program's number fields through the menus and boxes that open while
// a number is half typed: the edit waits for the keyboard to come back.
#include "libs/zandor_monitoring/application.h"

#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/tests/support/ui_input.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/system/virtual_keys.h"
#include "libs/zandor_monitoring/tests/drawn_application_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace kelo::test {
namespace {

using main_view = monitoring::main_view;

using application_value_field_test = drawn_application_fixture;

// Each case commits 7 with Enter, reopens the field, types 5 without Enter, opens a pop-up and
// closes it, then types 3 and Enter with no further click on the field. The committed value must
// stay put while the pop-up is open, and the end result must be 53, which needs both digits to
// land in one edit. All cases run on one application, so each starts from the state the last one
// left.
TEST_F(application_value_field_test, a_number_half_typed_waits_through_a_menu_or_a_box_and_takes_the_keys_after_it)
{
    // Must come first: without a ready window the fixture's SetUp returns early and app_ stays
    // null, so loading a recording would dereference it.
    KELO_REQUIRE_GL_WINDOW(window_);
    // This local name hides the fixture's field() method, hence the this->field call further down.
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
    // With 100 frames, both 7 and 53 are frames the slider can reach.
    load_recording(100);
    // The widgets are looked up anew at each call, so no pointer is held across the ticks in
    // between.
    const auto frame_slider = [this] {
        return dynamic_cast<wixel::slider*>(find(main_view::id_frame_slider, wixel::slider::type_code));
    };
    const auto plot_maximum = [this] { return this->field(main_view::id_plot_max); };
    // What the program took last: the frame shown, or the plot's scale
    // (its second number follows the maximum; the first is the field).
    const auto taken = [&](field f) -> std::string {
        if (f == field::frame_slider)
            return std::to_string(frame_slider()->get_value());
        // An empty string stands for a scale not found. It cannot pass unnoticed: if it came back
        // both times, the final check that the value changed would fail.
        auto* scale = dynamic_cast<wixel::container*>(find(main_view::id_scale, wixel::item_type::widget));
        return scale && scale->get_children().size() > 1 ? scale->get_children()[1]->get_name() : "";
    };
    const auto shown = [&](field f) {
        return f == field::frame_slider ? frame_slider()->get_value() : std::stod(plot_maximum()->get_name());
    };
    const auto start_editing = [&](field f) {
        // The slider opens its editor on a double click, the label on a single one.
        if (f == field::frame_slider) {
            wixel::test::double_click_at(
                *ui_, frame_slider()->global_position() + wixel::point{4, frame_slider()->height() / 2});
            ASSERT_TRUE(frame_slider()->is_editing());
        } else {
            wixel::label& l = *plot_maximum();
            click_into(l);
            ASSERT_TRUE(l.is_editing());
        }
    };
    // A value of its own before each case, taken with Enter.
    const auto set_value = [&](field f, const std::string& text) {
        start_editing(f);
        type(text);
        press_key(vk::enter);
        ticks(4);
        ASSERT_EQ(shown(f), std::stod(text));
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed in each case: the one before leaves 53 in the same field, and ending on 53 again
        // would look like no change.
        set_value(c.in, "7");
        const std::string before = taken(c.in);
        start_editing(c.in);
        ticks(2);
        type("5");

        // Stays null for the two menus, and so also selects how closing is checked: by the box's
        // visibility, or by there being no active pop-up.
        wixel::message_box* box = nullptr;
        switch (c.by) {
        // Entry 0 makes choose return once the menu is open, with nothing in it clicked.
        case opened::file_menu: choose(main_view::id_profiling, "File", 0); break;
        case opened::settings_menu: choose(main_view::id_profiling, "Settings", 0); break;
        case opened::network_settings_box:
            choose(main_view::id_profiling, "Settings", main_view::id_network_settings);
            box = last_box();
            break;
        case opened::quit_box_by_keys:
            press_quit_keys();
            box = last_box();
            break;
        }
        if (c.by == opened::network_settings_box || c.by == opened::quit_box_by_keys) {
            ASSERT_TRUE(box && box->visible()) << "no box";
        }
        // Frames run with the pop-up open, so an edit that commits on a later tick is caught too.
        ticks(2);
        EXPECT_EQ(taken(c.in), before) << "the half-typed number was taken as the pop-up opened";

        // The box is closed with the mouse, on the last button of its row; the rest close by key,
        // so both ways of handing the keyboard back are covered.
        if (c.by == opened::network_settings_box)
            click_at(centre_of(*box->get_button_row()->get_children().back()));
        else
            press_key(vk::escape);
        // A closed box is deleted by a frame to come.
        EXPECT_FALSE(box ? box->visible() : ui_->get_active_popup() != nullptr) << "still open";
        ticks(2);
        type("3");
        press_key(vk::enter);
        ticks(4);
        // The 5 replaces the old 7 and the 3 joins it. A lost second part would leave 7 or 5, a
        // restarted edit 3.
        EXPECT_EQ(shown(c.in), 53.0) << "the edit did not get the keyboard back";
        // For the plot, this reads the scale's label and not the field, so it shows that the
        // number went beyond the editor.
        EXPECT_NE(taken(c.in), before);
        EXPECT_EQ(ui_->get_active_popup(), nullptr) << "an editor is left open";
    }
}

}  // namespace
}  // namespace kelo::test
