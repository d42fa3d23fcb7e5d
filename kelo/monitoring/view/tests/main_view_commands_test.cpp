/*
 * Drives main_view as a user or the network would and checks the data, the rows, the plot and the
 * boxes that result. A test first calls make_view(), then either make_controls() for the few
 * controls the commands look for, or make_gui_with_recording() for the whole GUI with a recording
 * loaded. Commands go straight to the view through send(), while clicks, drags and keys go through
 * the wixel interface and come back as events. Much of what they ask for takes effect in
 * view_->update(), which stands for a frame of the program. A derived fixture draws the GUI in a
 * GL window and reads pixels back.
 */
#include "kelo/monitoring/view/main_view.h"

#include "kelo/directory_registry.h"
#include "kelo/gl/file_chooser.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/monitoring/profiler_repositories.h"
#include "kelo/monitoring/shared_thread_map.h"
#include "kelo/monitoring/view/network_dialog_model.h"
#include "kelo/monitoring/view/network_settings_checks.h"
#include "kelo/monitoring/view/plot_panel.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/monitoring/view/tests/view_test_support.h"
#include "kelo/monitoring/view/view_commands.h"
#include "kelo/monitoring/view/view_list.h"
#include "kelo/network/mesh_network.h"
#include "kelo/system/system_tools.h"
#include "kelo/system/virtual_keys.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelo::monitoring {

using kelo::monitoring::test::base;
namespace wixel = kelo::wixel;
namespace flags = kelo::monitoring::hierarchy_flags;

namespace {

// A chooser that answers with a path set by the test.
class scripted_chooser : public kelo::gl::file_chooser {
public:
    // Empty means the user cancelled; other text is handed back as the chosen path without being
    // looked at.
    std::string answer;
    bool installed = true;
    int asked = 0;
    kelo::gl::file_chooser_request request;  // the last one
    kelo::gl::file_chooser_answer choose_file(const kelo::gl::file_chooser_request& asked_with) override
    {
        ++asked;
        request = asked_with;
        kelo::gl::file_chooser_answer result;
        result.result = answer.empty() ? kelo::gl::choice_outcome::cancelled
                                       : kelo::gl::choice_outcome::chosen;
        // Comes after the choice between cancelled and chosen, so a chooser that is not installed
        // wins over a set answer.
        if (!installed)
            result.result = kelo::gl::choice_outcome::unavailable;
        result.path = answer;
        return result;
    }
};

// Holds the view, the scripted chooser and the texts of the boxes shown. The pointers to controls
// stay null until make_controls() or make_gui_with_recording() sets them: the first sets
// profiling_, record_ and slider_, the second list_ and pair_.
class main_view_commands_test : public wixel::test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        // The registry and the profiler repositories are shared by the whole process. The records
        // folder is therefore pointed at a temporary one and put back in TearDown(), and profiling
        // is switched off at both ends, so that no test sees what another left behind.
        previous_folder_ = kelo::directory_registry::instance()->get_directory(kelo::directory_registry::records_key);
        kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, folder_.path());
        current()->set_enabled(false);
    }
    void TearDown() override
    {
        // The view goes while the wixel interface is still up; the base class takes that down
        // last.
        view_.reset();
        current()->set_enabled(false);
        kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, previous_folder_);
        wixel_fixture::TearDown();
    }

    static kelo::monitoring::repository* current() { return profiler_repositories::instance()->get_current(); }

    void make_view(std::shared_ptr<profiler_network_manager> manager = nullptr)
    {
        view_ = std::make_unique<main_view>(manager);
        view_->set_base_id(base);
        // Boxes are collected as texts and do not pop up. Tests about the real box pass nullptr as
        // the hook to get it back.
        view_->set_information_box_hook([this](const std::string& text, bool, bool) { boxes_.push_back(text); });
        view_->set_file_chooser(chooser_);
    }

    // The parts of the "Profiling" tree the commands look for.
    void make_controls()
    {
        // The ids are the base plus the offsets the commands use: 29 for "Enable", 30 for the
        // record toggle, 35 for the frame slider, 36 for the plot and 39 for its scale. The view
        // must exist already, because its plots fill the scale at the end.
        profiling_ = new wixel::widget("Profiling", base + 1, true, false, true, {});
        ui().insert_container(profiling_);
        profiling_->insert_item(new wixel::toggle("Enable", base + 29, true));
        record_ = new wixel::toggle("", base + 30, false);
        record_->set_look(86);
        profiling_->insert_item(record_);
        slider_ = new wixel::slider("", base + 35, 0.0, 0.0, 100.0);
        profiling_->insert_item(slider_);
        auto* plot = new wixel::widget("Plot", base + 36, true, true, true, {});
        auto* scale = new wixel::widget("", base + 39, true, false, true, {});
        plot->insert_item(scale);
        profiling_->insert_item(plot);
        fill_scale(view_->get_plots(), *scale, base);
    }

    bool send(std::int32_t offset, std::int32_t kind = 12, bool value = false, const std::string& text = "",
              bool from_network = false)
    {
        // The event skips the interface's queue and reaches the view before send() returns. The
        // result tells whether the view takes the id, not whether the command had an effect.
        wixel::event e;
        e.id = base + offset;
        e.event_type = kind;
        e.b_value = value;
        e.s_value = text;
        e.network_event = from_network;
        return view_->wixel_event(e);
    }

    // The whole "Profiling" GUI in a top widget that hands its events to
    // the view, showing a recording with every row unfolded (with Update
    // beside Frame when asked: record_fixture_pair).
    void make_gui_with_recording(int frame_count = 2, bool with_update = false)
    {
        ui().set_screen_size(1920, 1080);
        auto* top = new wixel::widget("", 11, true, false, false, {});
        ui().insert_container(top);
        // The order matters from here on: the GUI is filled, the callback set, the recording
        // loaded, and update() makes the rows. Only then is the list looked up and unfolded. An
        // ASSERT that fails here leaves this helper, not the test that called it.
        view_->fill_gui(base, top);
        ui().set_callback([this](wixel::event& e) { view_->wixel_event(e); });
        pair_ = test::record_fixture_pair(frame_count, with_update);
        ASSERT_FALSE(pair_.empty());
        send(9, 0, true, pair_);
        view_->update();
        list_ = dynamic_cast<wixel::list*>(ui().get_item(base + 20, wixel::list::type_code));
        ASSERT_NE(list_, nullptr);
        expand_all();
    }

    void expand_all()
    {
        // row_count() is asked again on each pass and not kept, so the loop follows the count
        // should unfolding change it.
        for (std::int32_t r = 0; r < list_->row_count(); ++r)
            list_->expand(r, false);
    }

    wixel::list_item* row(const std::string& name) const
    {
        // The first row of that name, or null after a reported failure. Tests look a row up again
        // by name after a command that may have made the rows anew, instead of keeping the
        // pointer.
        for (wixel::list_item* entry : list_->get_list_items())
            if (entry->get_name() == name)
                return entry;
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }

    // The view's entry of that name.
    std::shared_ptr<hierarchy_node> entry(const std::string& name)
    {
        for (const auto& [host, nodes] : view_->get_data().hosts)
            for (const auto& [id, node] : nodes)
                if (node->name == name)
                    return node;
        ADD_FAILURE() << "no entry " << name;
        // A blank entry follows the reported failure, so callers can use the result without
        // checking it for null.
        return std::make_shared<hierarchy_node>();
    }

    void select_row(const std::string& name)
    {
        // Selects by row index, without a click and without its side effects. A missing name has
        // already been reported by row().
        if (wixel::list_item* found = row(name))
            list_->set_selected(found->get_row_index());
    }

    bool shows_row(const std::string& name) const
    {
        const auto names = row_names();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    std::vector<std::string> row_names() const
    {
        std::vector<std::string> names;
        for (const wixel::list_item* entry : list_->get_list_items())
            names.push_back(entry->get_name());
        return names;
    }

    // Where a click on the item lands.
    static wixel::point spot_of(const wixel::item& it)
    {
        // Four pixels in from the left edge and half way down, which lands on short items too.
        return it.global_position() + wixel::point{4, it.height() / 2};
    }

    // A press and a release at the point, as the window sends them.
    void click_at(wixel::point p, std::int32_t button, bool ctrl = false)
    {
        // Ctrl is held for both the press and the release, then the keys are let go, so that one
        // click does not colour the next. In the last argument 0 is the press and 1 the release.
        platform_.keys.ctrl = ctrl;
        ui().mouse_input(p.x, p.y, button, 0);
        ui().mouse_input(p.x, p.y, button, 1);
        platform_.keys = {};
    }

    void click(const wixel::item& it, std::int32_t button, bool ctrl = false) { click_at(spot_of(it), button, ctrl); }

    // A click on the entry base + offset of the open menu.
    void choose_menu_entry(std::int32_t offset)
    {
        // Goes through the open menu as a user does, so a test also sees the menu close and its
        // event travel back to the view. The offset is the same one send() takes.
        auto* menu = dynamic_cast<wixel::contextual_menu*>(ui().get_active_popup());
        ASSERT_NE(menu, nullptr) << "no menu open";
        wixel::item* chosen = menu->get_entries()->get_item(base + offset, 0);
        ASSERT_NE(chosen, nullptr) << "no entry base + " << offset;
        click(*chosen, 0);
    }

    // The title of the drop-down of that name in the holder's menu bar.
    static wixel::item* menu_title(const wixel::container& holder, const std::string& name)
    {
        if (const auto bar = holder.get_menu())
            for (wixel::item* title : bar->get_children())
                if (title->get_name() == name)
                    return title;
        ADD_FAILURE() << "no menu " << name;
        return nullptr;
    }

    // A key pressed and let go, as the window sends it.
    void press_key(std::int32_t key)
    {
        ui().keyboard_event(key, 1);
        ui().keyboard_event(key, 3);
    }

    std::vector<std::string> selected_names() const
    {
        // In the order the rows were selected, not in row order: Draw clicked before Frame gives
        // Draw, Frame.
        std::vector<std::string> names;
        for (const wixel::list_item* entry : list_->get_selected_items())
            names.push_back(entry->get_name());
        return names;
    }

    // Each row's name and whether it is folded, in order.
    std::vector<std::pair<std::string, bool>> folds() const
    {
        std::vector<std::pair<std::string, bool>> rows;
        for (const wixel::list_item* entry : list_->get_list_items())
            rows.emplace_back(entry->get_name(), entry->is_collapsed());
        return rows;
    }

    // The entries' names in the tree's order: each before its subtree,
    // children in the order the recording lists them.
    std::vector<std::string> tree_order() const
    {
        std::vector<std::string> names;
        // The lambda gets itself as an argument because it cannot name itself while it is being
        // defined. The walk starts at the root's children, so the nameless top is left out.
        const auto walk = [&names](const hierarchy_node& node, const auto& self) -> void {
            names.push_back(node.name);
            for (const auto& child : node.children)
                self(*child, self);
        };
        for (const auto& host : view_->get_data().root->children)
            walk(*host, walk);
        return names;
    }

    // The names of the rows drawn in grey, sorted.
    std::vector<std::string> grey_names() const
    {
        std::vector<std::string> names;
        // The colour is compared exactly with the grey that inactive rows are given. Set beside
        // inactive_names(), it shows whether the rows have caught up with the entries.
        for (const wixel::list_item* entry : list_->get_list_items())
            if (entry->get_text_color() == wixel::rgba{0.5, 0.5, 0.5, 1.0})
                names.push_back(entry->get_name());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The names of the inactive entries, sorted.
    std::vector<std::string> inactive_names() const
    {
        // Read from the entries, not from the rows, and sorted so that it can be compared with
        // grey_names() and with one written list.
        std::vector<std::string> names;
        view_->get_data().for_each_node([&names](hierarchy_node& node) {
            if (!node.active)
                names.push_back(node.name);
        });
        std::sort(names.begin(), names.end());
        return names;
    }

    // The profiler rows' cell texts by name.
    std::map<std::string, std::vector<std::string>> cells() const
    {
        std::map<std::string, std::vector<std::string>> texts;
        // Hosts and threads have no column texts and are left out, which leaves the profiler rows.
        for (const wixel::list_item* entry : list_->get_list_items())
            if (!entry->get_column_texts().empty())
                texts[entry->get_name()] = entry->get_column_texts();
        return texts;
    }

    // The command, sent from a thread of its own while the test holds the
    // view lock, waits for the lock; then it runs.
    void send_while_the_view_is_locked(std::int32_t offset)
    {
        // The mutex is recursive, so the command has to come from a second thread: sent from this
        // one it would get through while the lock is held and prove nothing.
        std::unique_lock<std::recursive_mutex> held(view_->get_view_lock());
        std::atomic<bool> done{false};
        std::thread sender([&] {
            send(offset, 0);
            done = true;
        });
        // Long enough for a command that takes no lock to end first.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(done) << "base + " << offset << " ran without the view lock";
        // Has to come before join(): the sender waits for this lock, and joining first would leave
        // both waiting for each other.
        held.unlock();
        sender.join();
        EXPECT_TRUE(done) << "base + " << offset;
    }

    // Valid while a recording is shown; in live view there is no frame index to read.
    std::int32_t shown_frame() { return *view_->get_data().frame_index; }

    // ---- The plot of a recording shown in the whole GUI ----

    wixel::container* plot_widget()
    {
        return dynamic_cast<wixel::container*>(ui().get_item(base + 36, wixel::item_type::widget));
    }
    wixel::slider* frame_slider()
    {
        return dynamic_cast<wixel::slider*>(ui().get_item(base + 35, wixel::slider::type_code));
    }
    // The item the curves are drawn in.
    const wixel::item* curves()
    {
        // The area at base + 37 holds the curves as its first child. Before the plot has been
        // built the result is null, which tests assert against before they use it.
        auto* area = dynamic_cast<wixel::container*>(plot_widget()->get_item(base + 37, wixel::item_type::widget));
        return area && !area->get_children().empty() ? area->get_children().front() : nullptr;
    }
    // How far the curves are scrolled: the columns of the plot hidden left
    // of the place the scale leaves them.
    std::int32_t curves_scrolled()
    {
        // With the plot at x 100 and a scale 50 wide, curves that start at 150 are not scrolled
        // and give 0. Curves that start at 110 have 40 columns hidden behind the scale and give
        // 40.
        return plot_widget()->global_position().x + plot_scale_width - curves()->global_position().x;
    }
    // The scroll bar under the curves: the one of the nearest container
    // around them that shows one.
    wixel::slider* curves_bar()
    {
        // Walks up from the curves and does not look for a fixed id, so it finds the bar in
        // whichever container shows one. A plot that needs no scrolling gives null.
        for (wixel::item* it = curves()->get_parent(); it; it = it->get_parent()) {
            auto* box = dynamic_cast<wixel::container*>(it);
            if (box && box->is_h_scroll_shown())
                return dynamic_cast<wixel::slider*>(box->get_h_scroll_bar());
        }
        return nullptr;
    }
    // The bar's thumb pressed, moved dx pixels and let go, as the window sends it.
    void drag_curves_bar(std::int32_t dx)
    {
        wixel::slider* bar = curves_bar();
        ASSERT_NE(bar, nullptr);
        const wixel::scroll_geometry g = bar->get_scroll_geometry();
        // The middle of the thumb, in the bar's own coordinates and then on the screen. A press
        // beside the thumb would page or step and not drag.
        const wixel::point p =
            bar->global_position() + wixel::point{g.thumb_start + g.thumb_length / 2, bar->height() / 2};
        ui().mouse_input(p.x, p.y, 0, 0);
        // The move has -1 for both button and action. The queued events are thrown after the
        // release and update() applies them, so callers can read the new scroll at once.
        ui().mouse_input(p.x + dx, p.y, -1, -1);
        ui().mouse_input(p.x + dx, p.y, 0, 1);
        ui().throw_all_events();
        view_->update();
    }
    void plot_row(const std::string& name)
    {
        select_row(name);
        // The command toggles: a second call for the same row takes the curve away again.
        send(22, 0);
        view_->update();
    }
    // Each key as the window sends it: down, the character, up.
    void keys(const std::string& text)
    {
        for (const char c : text) {
            ui().keyboard_event(c, 1);
            ui().treat_char_input(c);
            ui().keyboard_event(c, 3);
        }
    }
    // A click with the window's frames going on between the press and the
    // release.
    void click_with_a_frame_between(const wixel::item& it, std::int32_t button)
    {
        // The spot is taken before the press. The update in between may make the rows again, after
        // which the item may be gone, but the release still has to come at the same place.
        const wixel::point p = spot_of(it);
        ui().mouse_input(p.x, p.y, button, 0);
        view_->update();
        ui().mouse_input(p.x, p.y, button, 1);
    }
    // From every row shown and unfolded, none selected and the search field
    // left empty: the text typed into the field, then Enter when asked.
    void search_from_every_row(wixel::label& field, const std::string& text, bool then_enter)
    {
        // Shows every row again and clears the selection, so that each case starts from the same
        // list whatever the last one filtered. The field must not be in editing yet, or the click
        // would merely move its caret.
        send(15, 0);
        view_->update();
        expand_all();
        list_->set_selected(-1);
        ASSERT_FALSE(field.is_editing());
        click(field, 0);
        ASSERT_TRUE(field.is_editing());
        keys(text);
        if (then_enter)
            press_key(kelo::vk::enter);
        view_->update();
    }
    // The keys, then Enter.
    void type(const std::string& text)
    {
        keys(text);
        ui().keyboard_event(13, 1);
        ui().keyboard_event(13, 3);
        ui().throw_all_events();
    }
    // A double click on the frame slider, the number, Enter.
    void type_frame(const std::string& text)
    {
        const wixel::point p = frame_slider()->global_position() + wixel::point{4, frame_slider()->height() / 2};
        constexpr int double_click = 4;
        // Two full clicks, the second with the double-click action in place of the press. That
        // opens the slider's number for typing.
        ui().mouse_input(p.x, p.y, 0, 0);
        ui().mouse_input(p.x, p.y, 0, 1);
        ui().mouse_input(p.x, p.y, 0, double_click);
        ui().mouse_input(p.x, p.y, 0, 1);
        ASSERT_TRUE(frame_slider()->is_editing()) << text;
        // The program's frames go on while the user types.
        ui().throw_all_events();
        // The opened number has to survive a frame of the program before the digits are typed; an
        // update that wrote the slider's value back would end the typing.
        view_->update();
        type(text);
        view_->update();
    }
    std::string plot_max_text()
    {
        // Reads through profiling_, so it works after make_controls() and not with the whole GUI.
        return profiling_->get_item(base + 38, wixel::label::type_code)->get_name();
    }

    kelo::test::temp_folder folder_;
    std::string previous_folder_;
    std::shared_ptr<scripted_chooser> chooser_ = std::make_shared<scripted_chooser>();
    std::vector<std::string> boxes_;
    std::unique_ptr<main_view> view_;
    wixel::widget* profiling_ = nullptr;
    wixel::toggle* record_ = nullptr;
    wixel::slider* slider_ = nullptr;
    wixel::list* list_ = nullptr;
    std::string pair_;
};

}  // namespace

TEST_F(main_view_commands_test, ids_outside_the_table_are_refused_and_resizes_only_count_when_they_are_resizes)
{
    make_view();
    // A new view may have work pending. The take calls hand out the flags and clear them, so what
    // is read after each event below belongs to that event.
    view_->get_core().take_dirty_flags();
    view_->get_core().take_hierarchy_flags();
    view_->get_plots().clear_flags();
    // 0, 4, 53 and 63 are not in the table of commands, and the result says so. Offset 1 is in it:
    // kind 12 is accepted but marks nothing, while kind 9, a resize, marks the view's size.
    EXPECT_FALSE(send(0));
    EXPECT_FALSE(send(4));
    EXPECT_FALSE(send(53));
    EXPECT_FALSE(send(63));
    EXPECT_TRUE(send(1, 12));
    EXPECT_EQ(view_->get_core().take_dirty_flags(), 0u);
    EXPECT_TRUE(send(1, 9));
    EXPECT_EQ(view_->get_core().take_dirty_flags(), view_core::dirty_view_size);
    // Resizing the hierarchy marks the plot as well, whose height follows it. Resizing the plot
    // below works the other way round and asks for the panel height.
    EXPECT_TRUE(send(17, 9));
    EXPECT_EQ(view_->get_core().take_dirty_flags(), view_core::dirty_plot_size | view_core::dirty_hierarchy_size);
    EXPECT_EQ(view_->get_plots().get_flags(), plot_view::flag_height);
    EXPECT_TRUE(send(36, 9));
    EXPECT_EQ(view_->get_core().take_dirty_flags(), view_core::dirty_plot_size);
    EXPECT_EQ(view_->get_core().take_hierarchy_flags(), flags::panel_height);
}

TEST_F(main_view_commands_test, a_recording_opened_through_the_chooser_is_stepped_within_its_frames)
{
    make_view();
    make_controls();
    chooser_->answer = test::record_fixture_pair(3);
    ASSERT_FALSE(chooser_->answer.empty());

    // From the network: no dialog.
    EXPECT_TRUE(send(8, 0, false, "", true));
    // The event counted as handled, yet no chooser may open: someone elsewhere on the network must
    // not bring up a dialog here.
    EXPECT_EQ(chooser_->asked, 0);
    EXPECT_TRUE(send(8, 0));
    EXPECT_EQ(chooser_->asked, 1);
    ASSERT_TRUE(view_->get_data().is_playing());
    EXPECT_EQ(shown_frame(), 0);

    // Frame 0 has nothing before it, so stepping back stays there. Of the three steps forward the
    // last one has no effect, as the three frames end at index 2.
    EXPECT_TRUE(send(33));
    EXPECT_EQ(shown_frame(), 0);
    send(34);
    send(34);
    send(34);
    EXPECT_EQ(shown_frame(), 2);
    // A step that arrives from the network leaves the shown frame alone.
    send(33, 12, false, "", true);
    EXPECT_EQ(shown_frame(), 2);

    struct case_ {
        double value;
        std::int32_t frame;
    };
    // The nearest frame is taken and halves go up: 2.49 gives 2, 0.5 gives 1 and 1.5 gives 2.
    // Values past the ends stop there, -1 at frame 0 and 2.5 at frame 2.
    for (const case_& c : {case_{2.49, 2}, case_{0.5, 1}, case_{-1.0, 0}, case_{2.5, 2}, case_{1.5, 2}}) {
        slider_->set_value(c.value, true);
        send(35);
        EXPECT_EQ(shown_frame(), c.frame) << c.value;
    }

    // Back to live; a second resume finds nothing to close.
    EXPECT_TRUE(send(7, 0));
    EXPECT_FALSE(view_->get_data().is_playing());
    // Clears the marks of the first resume, so that the zero below speaks for the second one
    // alone.
    view_->get_core().take_dirty_flags();
    EXPECT_TRUE(send(7, 0));
    EXPECT_EQ(view_->get_core().take_dirty_flags(), 0u);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(main_view_commands_test, with_nothing_loaded_steps_slider_and_resume_do_nothing)
{
    make_view();
    make_controls();
    view_->get_core().take_dirty_flags();
    // Stepping back and forward, the slider and the resume are accepted as commands, yet without a
    // recording they may mark nothing to be redrawn.
    for (const std::int32_t offset : {33, 34, 35, 7})
        EXPECT_TRUE(send(offset));
    EXPECT_FALSE(view_->get_data().is_playing());
    EXPECT_EQ(view_->get_core().take_dirty_flags(), 0u);
    EXPECT_EQ(view_->get_core().take_hierarchy_flags(), 0u);
}

TEST_F(main_view_commands_test, a_file_that_is_no_recording_is_refused_with_a_word)
{
    make_view();
    const std::string bad = folder_ / "bad.kvr";
    // Makes sure the folder is there before the stream opens a file in it. The braces around the
    // stream close the file, so its text is on disk when the view reads it.
    std::filesystem::create_directories(folder_.path());
    { std::ofstream(bad) << "not json"; }
    EXPECT_TRUE(send(9, 0, true, bad));
    EXPECT_FALSE(view_->get_data().is_playing());
    ASSERT_EQ(boxes_.size(), 1u);
    // The box has to name the file, which the user needs to tell which choice went wrong.
    EXPECT_NE(boxes_[0].find(bad), std::string::npos);
    // Without its flag the event loads nothing.
    EXPECT_TRUE(send(9, 0, false, bad));
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(main_view_commands_test, open_recording_starts_the_chooser_where_the_recordings_are)
{
    make_view();
    // The program works in its own folder; with no records folder set, the
    // recorder writes there.
    const std::string program_folder = std::filesystem::canonical(folder_.path()).string();
    // The program folder above is canonical because the current directory is reported with
    // symbolic links resolved, and the two are compared as text.
    const std::string start = kelo::system_tools::get_current_directory();
    ASSERT_TRUE(kelo::system_tools::change_directory(program_folder));
    kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, "");
    send(8, 0);
    // Goes back before the first check, so that a failing one does not leave the whole process in
    // the temporary folder.
    kelo::system_tools::change_directory(start);
    ASSERT_EQ(chooser_->asked, 1);
    // Without a folder zenity opens its recent files instead.
    EXPECT_EQ(chooser_->request.folder, program_folder);
    const auto zenity = kelo::gl::zenity_arguments(chooser_->request);
    // The slash at the end makes zenity take the path as a folder to start in and not as a file
    // name to preselect.
    EXPECT_NE(std::find(zenity.begin(), zenity.end(), "--filename=" + program_folder + "/"), zenity.end());
    const auto kdialog = kelo::gl::kdialog_arguments(chooser_->request);
    ASSERT_GE(kdialog.size(), 3u);
    EXPECT_EQ(kdialog[2], program_folder);

    // A records folder of its own is where the chooser starts.
    const std::string records = folder_ / "records";
    kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, records);
    // The records folder has not been created here, and it is still the one handed to the chooser.
    send(8, 0);
    EXPECT_EQ(chooser_->request.folder, records);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(main_view_commands_test, a_choice_that_cannot_be_opened_is_told_in_a_box_and_a_cancel_is_not)
{
    make_view();
    const std::string kept = test::record_fixture_pair(2);
    ASSERT_FALSE(kept.empty());
    const std::string absent = folder_ / "absent.kvr";
    struct case_ {
        const char* what;
        std::string answer;
        bool installed;
        std::string box;  // empty: none
    };
    // Odd answers are described by their length and not repeated in the box. Two copies of the
    // path with a line break between them make twice the size plus 1; the escape sequence adds 4
    // bytes; a slash and 5000 letters make 5001, over the limit of 4096.
    const case_ cases[] = {
        {"cancelled", "", true, ""},
        {"a path that does not exist", absent, true, "No recording was opened: " + absent + " does not exist."},
        {"a folder", folder_.path(), true, "No recording was opened: " + folder_.path() + " is a folder."},
        {"two lines", kept + "\n" + kept, true,
         "No recording was opened: the file chooser's answer is no file path (" +
             std::to_string(2 * kept.size() + 1) + " bytes: more than one line)."},
        {"a control byte", kept + "\x1b[2J", true,
         "No recording was opened: the file chooser's answer is no file path (" + std::to_string(kept.size() + 4) +
             " bytes: control bytes)."},
        {"too long", "/" + std::string(5000, 'a'), true,
         "No recording was opened: the file chooser's answer is no file path (5001 bytes: longer than 4096 bytes)."},
        {"no chooser", "", false, "No recording was opened: no file chooser is installed (zenity or kdialog)."},
    };
    for (const auto& c : cases) {
        // A recording shown before stays shown.
        send(9, 0, true, kept);
        // The recording is loaded anew for each case, so the same check after the command shows
        // that a refused choice left it open.
        ASSERT_TRUE(view_->get_data().is_playing()) << c.what;
        boxes_.clear();
        chooser_->answer = c.answer;
        chooser_->installed = c.installed;
        EXPECT_TRUE(send(8, 0)) << c.what;
        EXPECT_TRUE(view_->get_data().is_playing()) << c.what;
        if (c.box.empty()) {
            EXPECT_TRUE(boxes_.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        EXPECT_EQ(boxes_[0], c.box) << c.what;
    }
}

TEST_F(main_view_commands_test, record_follows_what_the_recorder_did)
{
    make_view();
    make_controls();
    const wixel::extent size = record_->size();

    // Profiling off: nothing starts, the toggle stays off and says why.
    record_->set_value(true);
    // The toggle was switched on by hand just before, as a click would do ahead of its event. The
    // view has to switch it back when nothing starts.
    send(30, 12, true);
    EXPECT_FALSE(view_->get_recorder()->is_recording());
    EXPECT_FALSE(record_->value());
    EXPECT_EQ(record_->get_skin_type(), 86);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], record_needs_profiling_text);

    send(29, 12, true);
    ASSERT_TRUE(current()->is_enabled());
    EXPECT_TRUE(record_->enabled());
    send(30, 12, true);
    EXPECT_TRUE(view_->get_recorder()->is_recording());
    EXPECT_TRUE(record_->value());
    EXPECT_EQ(record_->get_skin_type(), 87);
    // The look changes from 86 to 87 while recording; the toggle's size must survive the change,
    // or the controls beside it would shift.
    EXPECT_EQ(record_->size(), size);
    // Taken while the recording runs, so that its file can be looked for after the recorder has
    // stopped.
    const std::string data = view_->get_recorder()->get_data_path();

    // "Enable" off stops it; no frame was recorded, so nothing is left.
    send(29, 12, false);
    EXPECT_FALSE(current()->is_enabled());
    EXPECT_FALSE(view_->get_recorder()->is_recording());
    EXPECT_FALSE(record_->enabled());
    EXPECT_FALSE(record_->value());
    EXPECT_EQ(record_->get_skin_type(), 86);
    ASSERT_EQ(boxes_.size(), 2u);
    // The second box: the recorder stopped with no frame written and removed its file.
    EXPECT_EQ(boxes_[1], record_empty_removed_text);
    EXPECT_FALSE(std::filesystem::exists(data));

    // From the network: ignored.
    send(29, 12, true);
    // Profiling is on this time, so it is the network flag alone that keeps the recorder from
    // starting.
    send(30, 12, true, "", true);
    EXPECT_FALSE(view_->get_recorder()->is_recording());
}

TEST_F(main_view_commands_test, loading_a_recording_stops_a_running_one_and_resets_the_toggle)
{
    make_view();
    make_controls();
    const std::string pair = test::record_fixture_pair(2);
    send(29, 12, true);
    send(30, 12, true);
    ASSERT_TRUE(view_->get_recorder()->is_recording());
    // Loading stops the recorder, puts the toggle back to its idle look and brings one box about
    // the empty recording that was removed.
    send(9, 0, true, pair);
    EXPECT_TRUE(view_->get_data().is_playing());
    EXPECT_FALSE(view_->get_recorder()->is_recording());
    EXPECT_FALSE(record_->value());
    EXPECT_EQ(record_->get_skin_type(), 86);
    EXPECT_EQ(boxes_, (std::vector<std::string>{record_empty_removed_text}));
}

// An open with a word of its own tells the stop of the running recording
// in the same box: a box of each would leave only the open's to be read.
TEST_F(main_view_commands_test, an_open_that_says_something_says_in_the_same_box_that_the_recording_was_removed)
{
    make_view();
    make_controls();
    const std::string bad = folder_ / "bad.kvr";
    std::filesystem::create_directories(folder_.path());
    { std::ofstream(bad) << "not json"; }
    send(29, 12, true);
    send(30, 12, true);
    ASSERT_TRUE(view_->get_recorder()->is_recording());
    send(9, 0, true, bad);
    EXPECT_FALSE(view_->get_recorder()->is_recording());
    EXPECT_FALSE(view_->get_data().is_playing());
    ASSERT_EQ(boxes_.size(), 1u);
    // rfind() from position 0 asks whether the text starts with this line. The removal is told
    // first and the failed open after the line break.
    EXPECT_EQ(boxes_[0].rfind(std::string(record_empty_removed_text) + "\n", 0), 0u) << boxes_[0];
    EXPECT_NE(boxes_[0].find("could not be opened"), std::string::npos) << boxes_[0];
}

TEST_F(main_view_commands_test, the_plot_maximum_takes_only_numbers_above_the_minimum)
{
    make_view();
    make_controls();
    auto* field = profiling_->get_item(base + 38, wixel::label::type_code);
    ASSERT_NE(field, nullptr);
    // The field holds the typed text before its event is sent, as it does after Enter.
    field->set_label("200");
    send(38, 7);
    EXPECT_DOUBLE_EQ(view_->get_plots().get_y_max(), 200.0);
    EXPECT_EQ(plot_max_text(), "200");

    // Empty and "abc" are no numbers, "0" is not above the minimum and "-5" lies below it. For
    // each of them the field goes back to "200", so it does not show a maximum that is not in use.
    for (const char* refused : {"", "0", "-5", "abc"}) {
        profiling_->get_item(base + 38, wixel::label::type_code)->set_label(refused);
        send(38, 7);
        EXPECT_DOUBLE_EQ(view_->get_plots().get_y_max(), 200.0) << refused;
        EXPECT_EQ(plot_max_text(), "200") << refused;
    }
    // So close to 200 that it counts as no change: the value stays at 200 and no redraw is asked
    // for.
    profiling_->get_item(base + 38, wixel::label::type_code)->set_label("200.0004");
    view_->get_plots().clear_flags();
    send(38, 7);
    EXPECT_DOUBLE_EQ(view_->get_plots().get_y_max(), 200.0);
    EXPECT_EQ(view_->get_plots().get_flags(), 0u);
}

TEST_F(main_view_commands_test, a_view_without_network_says_so_instead_of_showing_settings)
{
    make_view();
    EXPECT_TRUE(send(55, 0));
    EXPECT_EQ(ui().get_item(base + 56, wixel::widget::type_code), nullptr);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], no_network_text);
    // The settings file commands and the dialog's own ids have nothing to act on.
    send(6, 0);
    // The view was made without a network manager. The five events here must get by without one;
    // together they add two boxes to the first and do not open the chooser.
    send(5, 0);
    EXPECT_EQ(chooser_->asked, 0);
    send(58, 12, false);
    send(61, 7, false, "239.1.1.1");
    send(62, 7, false, "6000");
    EXPECT_EQ(boxes_.size(), 3u);
}

TEST_F(main_view_commands_test, the_network_dialog_shows_the_hosts_and_checks_what_is_typed)
{
    auto manager = std::make_shared<profiler_network_manager>(std::make_shared<shared_thread_map>());
    kelo::network::mesh_network& mesh = manager->get_mesh_network();
    const std::string local = mesh.get_server_name();
    // Two hosts are written in by hand, so the dialog has something to list without a real
    // network.
    mesh.set_servers(local, {{local, "127.0.0.1", false}, {"ZZ_OTHER", "127.0.0.2", false}});
    make_view(manager);
    EXPECT_TRUE(send(55, 0));
    auto* dialog = dynamic_cast<wixel::container*>(ui().get_item(base + 56, wixel::widget::type_code));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->get_name(), "Profiler Network Settings");
    auto* servers = dynamic_cast<wixel::container*>(dialog->get_item(base + 57, wixel::widget::type_code));
    ASSERT_NE(servers, nullptr);
    ASSERT_EQ(servers->child_count(), 2u);
    EXPECT_EQ(servers->get_children()[0]->get_name(), "(local) " + local);
    // The string id names source and destination with a space between them. The event sent further
    // down uses the same form to say which pair was ticked.
    EXPECT_EQ(servers->get_children()[0]->get_string_id(), local + " " + local);
    EXPECT_EQ(servers->get_children()[1]->get_name(), "ZZ_OTHER");
    EXPECT_FALSE(dynamic_cast<wixel::toggle*>(servers->get_children()[1])->value());
    auto* advanced = dynamic_cast<wixel::container*>(dialog->get_item(base + 59, wixel::widget::type_code));
    ASSERT_NE(advanced, nullptr);
    // The address and port fields can be found and used although the advanced part starts out
    // folded.
    EXPECT_TRUE(advanced->is_minimized());
    wixel::item* address = dialog->get_item(base + 61, wixel::label::type_code);
    wixel::item* port = dialog->get_item(base + 62, wixel::label::type_code);
    ASSERT_NE(address, nullptr);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(address->get_name(), mesh.get_multicast_ip());
    EXPECT_EQ(port->get_name(), std::to_string(mesh.get_port()));

    const std::string group = mesh.get_multicast_ip();
    // Two dots in a row make this no address. The network keeps its old group, the field is set
    // back to it and one box tells why.
    address->set_label("224..0.0.1");
    send(61, 7, false, "224..0.0.1");
    EXPECT_EQ(mesh.get_multicast_ip(), group);
    EXPECT_EQ(address->get_name(), group);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], invalid_multicast_address_text);
    send(61, 7, false, "239.255.255.255");
    EXPECT_EQ(mesh.get_multicast_ip(), "239.255.255.255");

    // 65535 is refused although it is a valid 16-bit number; the field returns to the port in use,
    // and 5000 is then taken.
    send(62, 7, false, "65535");
    EXPECT_EQ(boxes_.back(), invalid_port_text);
    EXPECT_EQ(port->get_name(), std::to_string(mesh.get_port()));
    send(62, 7, false, "5000");
    EXPECT_EQ(mesh.get_port(), 5000);

    // The other host may now send here; a second open only refreshes.
    wixel::event checked;
    checked.id = base + 58;
    checked.string_id = "ZZ_OTHER " + local;
    checked.b_value = true;
    view_->wixel_event(checked);
    EXPECT_TRUE(mesh.has_destination("ZZ_OTHER", local));
    // A second open has to reuse the dialog. That is why there is one item with its id and why the
    // servers pointer from before can still be read, now with the tick set.
    send(55, 0);
    EXPECT_EQ(ui().get_items(base + 56, wixel::widget::type_code).size(), 1u);
    EXPECT_TRUE(dynamic_cast<wixel::toggle*>(servers->get_children()[1])->value());

    // Saved and loaded through the commands.
    mesh.set_port(5123);
    // The port is 5123 when saved and is set to 6000 before loading, so the 5123 at the end can
    // have come from the file alone.
    send(6, 0);
    const std::string saved = folder_ / "default_project.kv";
    ASSERT_TRUE(std::filesystem::exists(saved));
    mesh.set_port(6000);
    chooser_->answer = saved;
    send(5, 0);
    EXPECT_EQ(mesh.get_port(), 5123);
}

TEST_F(main_view_commands_test, the_information_box_pops_up_with_one_ok_button)
{
    make_view();
    // Without the hook the view brings up the real message box, which then sits in the interface's
    // list of popups.
    view_->set_information_box_hook(nullptr);
    send(55, 0);
    ASSERT_EQ(ui().get_popups().size(), 1u);
    auto* box = dynamic_cast<wixel::message_box*>(ui().get_popups()[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_title(), "Information Box");
    EXPECT_EQ(box->get_id(), wixel::invalid_id);
}

TEST_F(main_view_commands_test, failed_opens_one_after_another_leave_one_box_with_the_last_word_and_one_ok_closes_it)
{
    make_view();
    view_->set_information_box_hook(nullptr);
    ui().set_screen_size(1920, 1080);
    std::filesystem::create_directories(folder_.path());
    const std::string absent = folder_ / "absent.kvr";
    const auto open_boxes = [this] {
        std::vector<wixel::message_box*> open;
        // Popups that are no message boxes and boxes no longer visible are passed over, so a
        // closed box that is still in the list does not count as open.
        for (wixel::container* popup : ui().get_popups())
            if (auto* box = dynamic_cast<wixel::message_box*>(popup); box && box->visible())
                open.push_back(box);
        return open;
    };
    // Left unanswered, a missing file and a folder by turns.
    for (int i = 0; i < 20; ++i) {
        // The last pass has i = 19, an odd number, so the last word is about the folder and not
        // about the missing file.
        chooser_->answer = i % 2 == 0 ? absent : folder_.path();
        send(8, 0);
    }
    ASSERT_EQ(open_boxes().size(), 1u);
    wixel::message_box* box = open_boxes().front();
    EXPECT_EQ(box->get_text(), "No recording was opened: " + folder_.path() + " is a folder.");
    ASSERT_EQ(box->get_button_row()->child_count(), 1u);
    const wixel::item* ok = box->get_button_row()->get_children().front();
    EXPECT_EQ(ok->get_name(), "OK");
    click(*ok, 0);
    EXPECT_TRUE(open_boxes().empty());
}

TEST_F(main_view_commands_test, the_row_menu_plots_the_current_row_of_several_selected)
{
    make_view();
    make_gui_with_recording();
    wixel::list_item* frame = row("Frame");
    wixel::list_item* net = row("Net");
    ASSERT_TRUE(frame && net);
    // Which of the two rows stands higher depends on the recording, so it is found out here and
    // not assumed.
    wixel::list_item* upper = frame->get_row_index() < net->get_row_index() ? frame : net;
    wixel::list_item* lower = upper == frame ? net : frame;

    // The upper row, then the lower one with Ctrl; the right click on the
    // lower one keeps both selected and opens the row menu for it.
    click(*upper, 0);
    click(*lower, 0, true);
    click(*lower, 2);
    // The right click must not reduce the selection to one row, but the clicked row becomes the
    // current one, and the current one is what gets plotted.
    EXPECT_EQ(list_->get_selection().size(), 2u);
    EXPECT_EQ(list_->get_selected_item(), lower);
    auto* menu = dynamic_cast<wixel::contextual_menu*>(ui().get_active_popup());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_id(), base + 21);
    std::vector<std::pair<std::int32_t, std::string>> entries;
    for (const wixel::item* e : menu->get_entries()->get_children())
        entries.emplace_back(e->get_id() - base, e->get_name());
    EXPECT_EQ(entries, (std::vector<std::pair<std::int32_t, std::string>>{{22, "Plot/unplot"},
                                                                          {23, "Activate/deactivate"},
                                                                          {24, "Activate recursively"},
                                                                          {25, "Deactivate others"}}));
    wixel::item* plot_entry = menu->get_entries()->get_item(base + 22, 0);
    ASSERT_NE(plot_entry, nullptr);
    click(*plot_entry, 0);

    // A row's custom id is the id of its entry, which is also the key of its curve.
    const auto lower_id = static_cast<std::uint32_t>(lower->get_custom_id());
    const auto upper_id = static_cast<std::uint32_t>(upper->get_custom_id());
    EXPECT_TRUE(view_->get_plots().has_curve(lower_id));
    EXPECT_FALSE(view_->get_plots().has_curve(upper_id));
}

TEST_F(main_view_commands_test, the_row_menu_going_with_the_view_while_open_is_reached_by_nothing_as_it_goes)
{
    // An item of the menu's own, after its entries: as the menu takes it
    // down, it runs the work queued meanwhile, as an item may set off.
    struct parting_item : wixel::test::test_item {
        using test_item::test_item;
        // Runs the queue in the middle of the menu's destruction, the worst moment for deferred
        // work that still points into the menu.
        ~parting_item() override { wixel::wixel_interface::current()->throw_all_events(); }
    };
    make_view();
    make_gui_with_recording();
    std::vector<wixel::event> reported;
    // Takes the place of the callback that hands events to the view: from here on events are noted
    // and not acted on.
    ui().set_callback([&reported](wixel::event& e) { reported.push_back(e); });
    click(*row("Frame"), 2);
    auto* menu = dynamic_cast<wixel::contextual_menu*>(ui().get_active_popup());
    ASSERT_NE(menu, nullptr);
    const std::int32_t row_menu = base + 21;
    ASSERT_EQ(menu->get_id(), row_menu);
    ASSERT_EQ(ui().get_focus_item(), menu);
    // Empties the queue and then the record of events, so that whatever is reported from here on
    // comes from the menu's end.
    ui().throw_all_events();
    reported.clear();
    menu->insert_item(static_cast<wixel::item*>(new parting_item("parting", wixel::invalid_id)));
    // Work deferred for the menu, as its own handler's events are: it
    // reaches into the menu.
    std::vector<std::size_t> entries_seen;
    const auto look_in = [menu, &entries_seen](wixel::event&) {
        entries_seen.push_back(menu->get_entries()->get_children().size());
    };
    // The work is tied to the menu's lifetime. The interface must drop it once that lifetime ends,
    // even when the queue runs while the menu is still being taken down.
    ui().catch_event(wixel::event(), look_in, menu->lifetime());

    // The view goes with the menu open: the menu goes with its last row.
    ui().remove_container(list_->get_top_container(), true);
    // A last run of the queue, to catch work that was put off past the destruction.
    ui().throw_all_events();
    EXPECT_TRUE(entries_seen.empty()) << "the menu's deferred work ran after its destruction began";
    EXPECT_TRUE(std::none_of(reported.begin(), reported.end(),
                             [row_menu](const wixel::event& e) { return e.id == row_menu; }))
        << "the menu reported something of itself as it went";
    EXPECT_EQ(ui().get_active_popup(), nullptr);
    EXPECT_EQ(ui().get_focus_item(), nullptr);
}

TEST_F(main_view_commands_test, the_actions_search_and_row_menu_commands_run_under_the_view_lock)
{
    make_view();
    make_gui_with_recording();
    // One value for each of the two threads, in the order for_each_node meets them. Switching all
    // profilers must reach the thread entries as well.
    const auto threads_active = [this] {
        std::vector<bool> flags;
        view_->get_data().for_each_node([&flags](hierarchy_node& node) {
            if (node.kind == hierarchy_node::kind_thread)
                flags.push_back(node.active);
        });
        return flags;
    };
    ASSERT_EQ(threads_active(), (std::vector<bool>{true, true}));

    // Row menu: "Activate/deactivate" takes the selected row and its subtree off.
    select_row("Frame");
    // From here each command runs through the helper that holds the lock. The rows are checked
    // right afterwards without update(), so the commands that filter have to apply their filter
    // themselves.
    send_while_the_view_is_locked(23);
    EXPECT_FALSE(entry("Frame")->active);
    EXPECT_FALSE(entry("Draw")->active);
    // "Show active profilers", then "Show all profilers".
    send_while_the_view_is_locked(14);
    EXPECT_FALSE(shows_row("Frame"));
    EXPECT_TRUE(shows_row("Net"));
    send_while_the_view_is_locked(15);
    EXPECT_TRUE(shows_row("Frame"));
    // "Activate recursively" brings it back with its subtree.
    select_row("Frame");
    send_while_the_view_is_locked(24);
    EXPECT_TRUE(entry("Frame")->active);
    EXPECT_TRUE(entry("Draw")->active);
    // "Deactivate others" leaves the selected row and its ancestors on.
    select_row("Net");
    send_while_the_view_is_locked(25);
    EXPECT_TRUE(entry("Net")->active);
    EXPECT_FALSE(entry("Frame")->active);
    // "Activate all profilers", "Deactivate all profilers".
    send_while_the_view_is_locked(12);
    EXPECT_TRUE(entry("Frame")->active);
    EXPECT_EQ(threads_active(), (std::vector<bool>{true, true}));
    send_while_the_view_is_locked(11);
    EXPECT_EQ(threads_active(), (std::vector<bool>{false, false}));
    // Switches everything on again, so that the plot and search steps start from active rows.
    send_while_the_view_is_locked(12);

    // "Plot/unplot", then "Show plot profilers".
    select_row("Net");
    send_while_the_view_is_locked(22);
    EXPECT_TRUE(view_->get_plots().has_curve(entry("Net")->id));
    send_while_the_view_is_locked(13);
    EXPECT_TRUE(shows_row("Net"));
    EXPECT_FALSE(shows_row("Frame"));

    // The search field's text.
    wixel::item* field = ui().get_item(base + 16, wixel::label::type_code);
    ASSERT_NE(field, nullptr);
    // The command reads the text from the field itself. Draw matches, Frame is shown as its
    // ancestor, and Net goes.
    field->set_label("draw");
    send_while_the_view_is_locked(16);
    EXPECT_TRUE(shows_row("Draw"));
    EXPECT_TRUE(shows_row("Frame"));
    EXPECT_FALSE(shows_row("Net"));
}

TEST_F(main_view_commands_test, reset_clears_the_data_and_the_rows)
{
    make_view();
    make_gui_with_recording();
    ASSERT_FALSE(row_names().empty());
    EXPECT_TRUE(send(31, 0));
    EXPECT_TRUE(view_->get_data().hosts.empty());
    // The tree keeps an empty root, so the next header has something to be merged into. The rows
    // follow with the next update().
    ASSERT_NE(view_->get_data().root, nullptr);
    view_->update();
    EXPECT_TRUE(row_names().empty());
}

TEST_F(main_view_commands_test, activate_deactivate_takes_the_rows_in_the_order_they_were_selected)
{
    make_view();
    make_gui_with_recording();
    enum class pick { click, ctrl_click, middle_click };
    struct case_ {
        const char* what;
        std::vector<std::pair<pick, const char*>> clicks;
        // The order the command takes the rows in.
        std::vector<std::string> selection;
        // Thread 4242, Frame, Draw afterwards.
        std::vector<bool> active;
    };
    // Each row is flipped in turn. Frame goes off with Draw, then Draw comes on and takes Frame
    // along: all on. In the other order Draw goes off, then Frame, still on, goes off too. For the
    // thread: everything goes off, Frame comes on with Draw below it and 4242 above, then Draw, on
    // by now, goes off.
    const case_ cases[] = {
        {"a parent, then its child",
         {{pick::click, "Frame"}, {pick::ctrl_click, "Draw"}},
         {"Frame", "Draw"},
         {true, true, true}},
        {"a child, then its parent",
         {{pick::click, "Draw"}, {pick::ctrl_click, "Frame"}},
         {"Draw", "Frame"},
         {true, false, false}},
        // Off with the subtree, then on again with the rows above.
        {"a middle click on a row whose rows under it have none",
         {{pick::middle_click, "Frame"}},
         {"Frame", "Draw"},
         {true, true, true}},
        // Two levels down the last switch is "off".
        {"a middle click on a thread", {{pick::middle_click, "4242"}}, {"4242", "Frame", "Draw"}, {true, true, false}},
    };
    for (const case_& c : cases) {
        // Everything on, every row unfolded.
        send(12, 0);
        view_->update();
        expand_all();
        for (const auto& [how, name] : c.clicks) {
            wixel::list_item* target = row(name);
            ASSERT_NE(target, nullptr) << c.what;
            // Button 1 is the middle one, which selects a row together with its subtree; Ctrl adds
            // a row to those already selected.
            click(*target, how == pick::middle_click ? 1 : 0, how == pick::ctrl_click);
        }
        std::vector<std::string> selection;
        for (const wixel::list_item* entry : list_->get_selected_items())
            selection.push_back(entry->get_name());
        EXPECT_EQ(selection, c.selection) << c.what;

        send(23, 0);
        view_->update();
        EXPECT_EQ((std::vector<bool>{entry("4242")->active, entry("Frame")->active, entry("Draw")->active}), c.active)
            << c.what;
    }
}

TEST_F(main_view_commands_test, after_an_activation_command_the_rebuilt_rows_show_the_recorded_frame)
{
    make_view();
    make_gui_with_recording();
    const auto shown = cells();
    // Frame, Draw, Net and recv are the profiler rows. The check on Draw makes sure that real
    // figures are shown, as comparing placeholders later would prove little.
    ASSERT_EQ(shown.size(), 4u);
    ASSERT_NE(shown.at("Draw").front(), "...");
    struct case_ {
        const char* what;
        const char* selected;
        std::vector<std::int32_t> commands;
    };
    // In turn: every command rebuilds rows whose state it changed.
    const case_ cases[] = {
        {"Deactivate all, then Activate all profilers", nullptr, {11, 12}},
        {"Activate/deactivate, switching off", "Frame", {23}},
        {"Activate recursively", "Frame", {24}},
        {"Deactivate others", "Net", {25}},
        {"Activate/deactivate, switching on", "Frame", {23}},
    };
    // The cases build on each other: everything off and on, Frame off, Frame back with its
    // subtree, all but Net off, Frame on again. The update after each has to fill the rebuilt rows
    // from the recorded frame, not leave them at "...".
    for (const case_& c : cases) {
        if (c.selected)
            select_row(c.selected);
        for (const std::int32_t offset : c.commands)
            send(offset, 0);
        view_->update();
        EXPECT_EQ(cells(), shown) << c.what;
    }
}

TEST_F(main_view_commands_test, the_plot_scrolls_to_the_shown_frame_of_a_long_recording)
{
    make_view();
    // 300 frames make the curves wider than the plot, so a scroll bar has to appear.
    make_gui_with_recording(300);
    wixel::container* plot = plot_widget();
    ASSERT_TRUE(plot && curves());
    ASSERT_NE(curves_bar(), nullptr);
    wixel::slider* slider = frame_slider();
    ASSERT_NE(slider, nullptr);

    // Where the cursor line of the shown frame is drawn, and whether it lies
    // in the plot's columns right of the scale.
    const auto cursor_x = [&] { return curves()->global_position().x + curves()->width() / 300 * shown_frame(); };
    // The cursor's place moves with the curves, so it is worked out again on each call. The left
    // bound is the scale's right edge, since a line behind the scale would be hidden.
    const auto in_view = [&] {
        const std::int32_t left = plot->global_position().x + plot_scale_width;
        return left <= cursor_x() && cursor_x() < plot->global_position().x + plot->width();
    };
    ASSERT_TRUE(in_view());
    EXPECT_EQ(curves_scrolled(), 0);

    // The slider, as a drag or the typed field sends it.
    slider->set_value(200.0, true);
    // A frame far outside the view: the plot must scroll to bring its line in.
    send(35);
    view_->update();
    EXPECT_EQ(shown_frame(), 200);
    EXPECT_TRUE(in_view()) << "frame 200 at " << cursor_x();
    // A step that stays in view keeps the scroll.
    const std::int32_t scrolled = curves_scrolled();
    send(33);
    view_->update();
    EXPECT_EQ(shown_frame(), 199);
    EXPECT_EQ(curves_scrolled(), scrolled);
    // Steps past the right edge follow the cursor, a step at a time.
    for (int i = 0; i < 60; ++i) {
        // Sixty steps from 199 end at 259. One frame is 8 pixels wide, so following the cursor may
        // move the plot by 8 at most; a larger jump would mean that it is centred or paged
        // instead.
        const std::int32_t before = curves_scrolled();
        send(34);
        view_->update();
        ASSERT_TRUE(in_view()) << "frame " << shown_frame();
        ASSERT_LE(curves_scrolled() - before, 8) << "frame " << shown_frame();
    }
    EXPECT_EQ(shown_frame(), 259);
    // Back to the first frame: the plot shows its start again.
    slider->set_value(0.0, true);
    send(35);
    view_->update();
    EXPECT_TRUE(in_view());
    EXPECT_EQ(curves_scrolled(), 0);
}

TEST_F(main_view_commands_test, a_slider_click_or_a_typed_frame_in_view_leaves_the_plot_where_it_was_scrolled)
{
    make_view();
    make_gui_with_recording(300);
    struct case_ {
        const char* what;
        // How far the thumb of the plot's scroll bar is dragged.
        std::int32_t drag;
        // Typed into the frame slider; empty: the slider clicked once.
        const char* typed;
        std::int32_t frame;
    };
    const case_ cases[] = {
        {"a click on the slider that keeps frame 0", 40, "", 0},
        {"frame 30 typed after a small scroll", 4, "30", 30},
    };
    for (const case_& c : cases) {
        // The recording opened anew, a row plotted, the plot scrolled.
        send(9, 0, true, pair_);
        // Opening the recording again puts the frame and the scroll back to 0, so the cases do not
        // depend on each other. The rows are unfolded before one of them is plotted.
        view_->update();
        expand_all();
        plot_row("Frame");
        ASSERT_EQ(shown_frame(), 0) << c.what;
        ASSERT_EQ(curves_scrolled(), 0) << c.what;
        drag_curves_bar(c.drag);
        const std::int32_t scrolled = curves_scrolled();
        ASSERT_GT(scrolled, 0) << c.what;
        if (*c.typed) {
            // Checks the case itself: frame 30 has its line at 240 pixels, so the plot may be
            // scrolled by no more than that if the line is to be in view without moving.
            ASSERT_LE(scrolled, 8 * c.frame) << c.what << ": the typed frame's line is in view";
        }

        if (*c.typed) {
            type_frame(c.typed);
        } else {
            // The click lands near the slider's left end and changes nothing, since frame 0 is
            // shown already. The plot must not jump back to that frame's line because of it.
            click(*frame_slider(), 0);
            ui().throw_all_events();
            view_->update();
        }
        EXPECT_EQ(shown_frame(), c.frame) << c.what;
        EXPECT_EQ(curves_scrolled(), scrolled) << c.what;
    }
}

TEST_F(main_view_commands_test, the_scale_stays_in_view_and_takes_a_typed_maximum_while_the_curves_are_scrolled)
{
    make_view();
    make_gui_with_recording(300);
    plot_row("Frame");
    // The scale has to stay where it is while the curves move beneath it, so the checks are made
    // with the curves scrolled.
    drag_curves_bar(40);
    ASSERT_GT(curves_scrolled(), 0);

    // Every label of the scale lies between the plot's left edge and the curves.
    wixel::container* plot = plot_widget();
    auto* scale = dynamic_cast<wixel::container*>(plot->get_item(base + 39, wixel::item_type::widget));
    ASSERT_TRUE(scale && scale->child_count() == 3u);
    const std::int32_t left = plot->global_position().x;
    for (const wixel::item* label : scale->get_children()) {
        EXPECT_GE(label->global_position().x, left) << label->get_name();
        EXPECT_LE(label->global_position().x + label->width(), left + plot_scale_width) << label->get_name();
    }

    // A click on the top number, a new maximum and Enter.
    auto* top = dynamic_cast<wixel::label*>(ui().get_item(base + 38, wixel::label::type_code));
    ASSERT_NE(top, nullptr);
    // A real click and not send(): if the scrolled curves covered the scale or took the click, the
    // field would not open.
    click(*top, 0);
    ASSERT_TRUE(top->is_editing());
    type("200");
    EXPECT_DOUBLE_EQ(view_->get_plots().get_y_max(), 200.0);
    view_->update();
    // Looked up again, because the update may have filled the scale with new labels.
    top = dynamic_cast<wixel::label*>(ui().get_item(base + 38, wixel::label::type_code));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->get_name(), "200");
}

TEST_F(main_view_commands_test, a_press_on_the_plot_bars_right_button_scrolls_the_curves_instead_of_taking_the_grip)
{
    make_view();
    make_gui_with_recording(300);
    wixel::slider* bar = curves_bar();
    ASSERT_NE(bar, nullptr);
    auto* profiling = dynamic_cast<wixel::container*>(ui().get_item(base + 1, wixel::item_type::widget));
    // The window can be resized, so a grip competes for presses near its edge. Its size is kept to
    // show afterwards which of the two took the press.
    ASSERT_TRUE(profiling && profiling->is_resizable());
    const wixel::extent size = profiling->size();
    ASSERT_EQ(curves_scrolled(), 0);

    // The middle of the bar's right end button, pressed; the pointer moves
    // down a little before it lets go, as a hand does.
    const wixel::scroll_geometry g = bar->get_scroll_geometry();
    ASSERT_GT(g.button, 0);
    const wixel::point p = bar->global_position() + wixel::point{bar->width() - g.button / 2, bar->height() / 2};
    ui().mouse_input(p.x, p.y, 0, 0);
    // Had the press taken the grip, this move would pull the window's height by 5 pixels and the
    // size check would tell.
    ui().mouse_input(p.x, p.y + 5, -1, -1);
    ui().mouse_input(p.x, p.y + 5, 0, 1);
    ui().throw_all_events();
    view_->update();
    EXPECT_GT(curves_scrolled(), 0) << "the press at (" << p.x << ", " << p.y << ") scrolled nothing";
    EXPECT_EQ(profiling->size(), size) << "the press took the window's grip";

    // The bar keeps its place under the curves, which keep their width.
    EXPECT_EQ(bar->global_position().x, curves()->get_parent()->global_position().x + 2);
    EXPECT_EQ(curves()->get_parent()->width(), plot_curves_width);
}

TEST_F(main_view_commands_test, a_recording_opened_while_the_plot_is_scrolled_shows_it_from_its_first_frame)
{
    make_view();
    make_gui_with_recording(300);
    // Scrolled far off, so that a scroll kept over from the old recording would be noticed.
    drag_curves_bar(200);
    ASSERT_GT(curves_scrolled(), 0);
    const std::string longer = test::record_fixture_pair(400);
    ASSERT_FALSE(longer.empty());
    send(9, 0, true, longer);
    view_->update();
    // At 8 pixels a frame the new recording is 3200 wide against 2400 before, which shows that the
    // curves are those of the longer one.
    ASSERT_EQ(curves()->width(), 400 * 8);
    EXPECT_EQ(shown_frame(), 0);
    EXPECT_EQ(curves_scrolled(), 0);
}

TEST_F(main_view_commands_test, a_typed_frame_past_the_end_leaves_the_slider_on_the_last_frame)
{
    make_view();
    make_gui_with_recording(100);
    auto* slider = dynamic_cast<wixel::slider*>(ui().get_item(base + 35, wixel::slider::type_code));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->get_value_text(), "0");

    struct case_ {
        const char* typed;
        std::int32_t frame;
        const char* shows;
    };
    // 100 frames end at index 99. The slider must show the frame that is in use and not the number
    // typed: 999 becomes 99 in its text as well as in its value, and -5 becomes 0.
    const case_ cases[] = {{"999", 99, "99"}, {"42", 42, "42"}, {"-5", 0, "0"}};
    for (const case_& c : cases) {
        // F2 on the focused slider, the number, Enter.
        ui().set_focus(slider);
        constexpr int f2 = 113;
        ui().keyboard_event(f2, 1);
        ui().keyboard_event(f2, 3);
        ASSERT_TRUE(slider->is_editing()) << c.typed;
        // The characters go in without key presses around them; the number field takes its text
        // from the character input.
        for (const char* p = c.typed; *p; ++p)
            ui().treat_char_input(*p);
        ui().keyboard_event(13, 1);
        ui().keyboard_event(13, 3);
        ui().throw_all_events();
        view_->update();
        EXPECT_EQ(shown_frame(), c.frame) << c.typed;
        EXPECT_EQ(slider->get_value_text(), c.shows) << c.typed;
        EXPECT_EQ(slider->value(), c.frame) << c.typed;
    }
}

TEST_F(main_view_commands_test, resume_live_preview_leaves_the_frame_slider_empty_as_before_any_recording)
{
    // The GUI is set up here without the helper, because the helper loads a recording at once and
    // the slider's look before that is what the end is compared with.
    make_view();
    ui().set_screen_size(1920, 1080);
    auto* top = new wixel::widget("", 11, true, false, false, {});
    ui().insert_container(top);
    view_->fill_gui(base, top);
    ui().set_callback([this](wixel::event& e) { view_->wixel_event(e); });
    view_->update();
    auto* slider = dynamic_cast<wixel::slider*>(ui().get_item(base + 35, wixel::slider::type_code));
    ASSERT_NE(slider, nullptr);
    constexpr std::int32_t track = 200;
    const auto fill = [&] {
        // The length of the filled part on a track of 200 pixels, worked out from the slider's
        // value and range. The last of three frames fills the whole 200, an unused slider 0.
        return wixel::slider_fill_length(slider->value(), slider->get_min_value(), slider->get_max_value(), track);
    };
    const std::int32_t empty_fill = fill();
    const std::string empty_text = slider->get_value_text();
    ASSERT_EQ(empty_fill, 0);

    pair_ = test::record_fixture_pair(3);
    ASSERT_FALSE(pair_.empty());
    send(9, 0, true, pair_);
    send(34);
    send(34);
    view_->update();
    ASSERT_EQ(shown_frame(), 2);
    ASSERT_EQ(fill(), track);

    wixel::item* file = menu_title(*view_->find_profiling_widget(), "File");
    ASSERT_NE(file, nullptr);
    click(*file, 0);
    // "Resume" chosen from the File menu, the way a user gets there, and not sent to the view.
    choose_menu_entry(7);
    ASSERT_FALSE(view_->get_data().is_playing());
    view_->update();
    EXPECT_EQ(fill(), empty_fill);
    EXPECT_EQ(slider->get_value_text(), empty_text);
}

namespace {

// The window is as large as the screen size the GUI is given, so a point of the interface is a
// pixel of the window; at() relies on that.
constexpr int screen_w = 1920;
constexpr int screen_h = 1080;

// The whole view drawn on a GL window with the generated skin, and read back.
class main_view_drawing_test : public main_view_commands_test {
protected:
    void SetUp() override
    {
        // The base class comes first, since the skin is loaded into the interface it sets up.
        // Without a window the rest is left out, and the tests check the window themselves before
        // they draw.
        main_view_commands_test::SetUp();
        if (!window_.ready())
            return;
        std::string error;
        ASSERT_TRUE(kelo::wixel::write_skin(skin_folder_.path(), error)) << error;
        ui().initialize(skin_folder_.path());
    }
    void TearDown() override
    {
        // The interface goes first, then the textures, while the window and its GL context still
        // exist; they are members and live until after TearDown().
        main_view_commands_test::TearDown();
        if (window_.ready()) {
            kelo::gl::tex_manager::instance()->clear();
            kelo::gl::tex_manager::instance()->update();
        }
    }
    void render()
    {
        kelo::test::prepare_canvas(screen_w, screen_h);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ui().draw();
        // Waits until the drawing is done, so that the pixels read next belong to this frame.
        glFinish();
    }
    // A pixel of the interface, top left first.
    static kelo::test::rgba at(wixel::point p) { return kelo::test::read_pixel(p.x, screen_h - 1 - p.y); }

    kelo::test::gl_test_window window_{screen_w, screen_h};
    kelo::test::temp_folder skin_folder_;
};

}  // namespace

TEST_F(main_view_drawing_test, a_white_line_marks_the_shown_frame_from_frame_0_on)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    make_view();
    make_gui_with_recording(10);
    plot_row("Frame");
    struct case_ {
        const char* what;
        const char* typed;  // into the frame slider; empty: the recording just opened
        std::int32_t frame;
    };
    const case_ cases[] = {
        {"frame 0 of a recording just opened", "", 0},
        {"frame 1", "1", 1},
        {"frame 9, the last", "9", 9},
        {"a frame below 0 typed", "-4", 0},
    };
    for (const case_& c : cases) {
        // The first case types nothing and looks at the recording as it was opened, where frame 0
        // must have its line already.
        if (*c.typed)
            type_frame(c.typed);
        ASSERT_EQ(shown_frame(), c.frame) << c.what;
        render();
        // 300 pixels over 10 frames: frame f's line fills column 30 f of the
        // curves, from their bottom to their top, and no column beside it.
        const wixel::point origin = curves()->global_position() + wixel::point{30 * c.frame, 0};
        // The wanted alpha is copied from the pixel, so the colour alone is compared, with a
        // tolerance of 6.
        const auto white = [](kelo::test::rgba shown) {
            return kelo::test::near_colour(shown, {255, 255, 255, shown.a}, 6);
        };
        for (const std::int32_t y : {40, 200, 300}) {
            const kelo::test::rgba on = at(origin + wixel::point{0, y});
            const kelo::test::rgba left = at(origin + wixel::point{-1, y});
            const kelo::test::rgba right = at(origin + wixel::point{1, y});
            EXPECT_TRUE(white(on)) << c.what << ", " << y << " pixels down: " << on;
            EXPECT_FALSE(white(left)) << c.what << ", " << y << " pixels down, the column left of it: " << left;
            EXPECT_FALSE(white(right)) << c.what << ", " << y << " pixels down, the column right of it: " << right;
        }
        // Beside it, black.
        const kelo::test::rgba beside = at(origin + wixel::point{2, 100});
        EXPECT_TRUE(kelo::test::near_colour(beside, {0, 0, 0, beside.a}, 6)) << c.what << ": " << beside;
    }
}

TEST_F(main_view_drawing_test, curves_at_the_minimum_or_the_maximum_and_the_bottom_grid_line_are_drawn)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    make_view();
    make_gui_with_recording(10);
    plot_row("Frame");
    struct case_ {
        const char* what;
        std::int32_t column;   // chosen in the plot's column menu
        const char* maximum;   // typed into the scale's top; empty: the column's own
        std::int32_t curve_y;  // the row of the curves the curve runs along
    };
    // A value on the edge of the plot must still be drawn inside it. The 320 rows run from 0 to
    // 319, so a value of 0 lies on row 319, and calls above a maximum of 0.5 are held on row 0.
    const case_ cases[] = {
        {"the GPU usage of a profiler without GPU data, 0", 8, "", 319},
        {"calls above a typed maximum of 0.5", 0, "0.5", 0},
    };
    const auto near = [](kelo::test::rgba shown, kelo::test::rgba wanted) {
        wanted.a = shown.a;
        return kelo::test::near_colour(shown, wanted, 6);
    };
    for (const case_& c : cases) {
        // The entries of the column menu start at base + 44, so column 8 is base + 52. The choice
        // of a column comes before the maximum is typed, as the first case relies on the column's
        // own.
        send(44 + c.column, 0);
        if (*c.maximum) {
            auto* top = dynamic_cast<wixel::label*>(ui().get_item(base + 38, wixel::label::type_code));
            ASSERT_NE(top, nullptr);
            click(*top, 0);
            ASSERT_TRUE(top->is_editing()) << c.what;
            type(c.maximum);
        }
        view_->update();
        render();
        // The first curve is red; its points stand 30 pixels apart, from
        // column 0 to 270 of the curves.
        const wixel::point origin = curves()->global_position();
        // Half way between two points, at 15, 135 and 255, so it is the line that is tested and
        // not a mark on a point.
        for (const std::int32_t x : {15, 135, 255}) {
            const kelo::test::rgba shown = at(origin + wixel::point{x, c.curve_y});
            EXPECT_TRUE(near(shown, {255, 0, 0, 255})) << c.what << ", " << x << " pixels in: " << shown;
        }
        // Right of the curve, the bottom grid line on the curves' last row.
        const kelo::test::rgba grid = at(origin + wixel::point{290, 319});
        EXPECT_TRUE(near(grid, {77, 77, 77, 255})) << c.what << ": " << grid;
    }
}

TEST_F(main_view_commands_test, a_switched_row_keeps_its_place_fold_and_selection_so_the_same_spot_switches_it_again)
{
    make_view();
    make_gui_with_recording(2, true);
    struct case_ {
        const char* what;
        std::int32_t filter;  // the "Actions:" entry sent first; 0 for none
        const char* row;
        bool middle_click;  // chosen with a middle click before the right click
        std::int32_t command;  // the row menu's entry
        // The inactive entries after the first switch and after the second.
        std::vector<std::string> off_once;
        std::vector<std::string> off_twice;
    };
    // Rows: the host, 17 > Net > recv, 4242 > (Update, Frame > Draw), as
    // the recording lists them: 17 and Update have a sibling row below them.
    const case_ cases[] = {
        {"a thread, Activate/deactivate", 0, "17", false, 23, {"17", "Net", "recv"}, {}},
        {"a profiler after a middle click, Activate/deactivate", 0, "Update", true, 23, {"Update"}, {}},
        {"a profiler under Show active profilers", 14, "Frame", false, 23, {"Draw", "Frame"}, {}},
        {"a profiler, Deactivate others", 0, "Frame", false, 25, {"17", "Draw", "Net", "Update", "recv"},
         {"17", "Draw", "Net", "Update", "recv"}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything on and shown, unfolded but for Net.
        send(12, 0);
        send(c.filter == 0 ? 15 : c.filter, 0);
        view_->update();
        expand_all();
        // One row is folded, so that a rebuild which unfolds or folds everything would be told
        // apart from one that keeps the folds.
        list_->collapse(row("Net")->get_row_index(), false);
        const auto names = row_names();
        // Makes sure that the rows start out in the tree's order before their place is compared.
        ASSERT_EQ(names, tree_order());
        const auto folded = folds();
        const auto values = cells();
        ASSERT_FALSE(values.empty());

        wixel::list_item* chosen = row(c.row);
        ASSERT_NE(chosen, nullptr);
        if (c.middle_click)
            click(*chosen, 1);
        // The place is remembered and not the row: the command may make the row anew, and the
        // point is that the second click at the same place meets the same one.
        const wixel::point spot = spot_of(*chosen);
        click_at(spot, 2);
        const auto selection = selected_names();
        ASSERT_FALSE(selection.empty());
        choose_menu_entry(c.command);
        view_->update();
        EXPECT_EQ(inactive_names(), c.off_once);
        EXPECT_EQ(grey_names(), c.off_once);
        // Also under "Show active profilers", where Frame is now inactive: the filter is not
        // applied again by the switch, so the row stays under the pointer.
        EXPECT_EQ(row_names(), names);
        EXPECT_EQ(folds(), folded);
        EXPECT_EQ(selected_names(), selection);
        EXPECT_EQ(cells(), values) << "the rows show the recorded frame";

        // The same spot holds the same row: the second switch takes the same rows.
        click_at(spot, 2);
        EXPECT_EQ(selected_names(), selection);
        choose_menu_entry(c.command);
        view_->update();
        // "Activate/deactivate" undoes itself the second time, so nothing is left off. "Deactivate
        // others" gives the same result twice.
        EXPECT_EQ(inactive_names(), c.off_twice);
        EXPECT_EQ(row_names(), names);
        EXPECT_EQ(folds(), folded);
    }
}

TEST_F(main_view_commands_test, down_selects_the_next_row_after_a_menu_closes_however_it_closed)
{
    make_view();
    make_gui_with_recording(2, true);
    wixel::container* profiling = view_->find_profiling_widget();
    auto* hierarchy = dynamic_cast<wixel::container*>(ui().get_item(base + 17, wixel::item_type::widget));
    ASSERT_TRUE(profiling && hierarchy);
    constexpr std::int32_t escape = 27;
    constexpr std::int32_t down = 40;
    // These share a field with the entries' offsets, which are positive, so 0 and -1 cannot be
    // taken for an entry.
    constexpr std::int32_t by_escape = 0;
    constexpr std::int32_t by_its_title = -1;
    struct case_ {
        const char* what;
        const wixel::container* bar;  // whose menu bar; null for the row menu
        const char* title;
        std::int32_t closed_by;  // the entry chosen, by_escape or by_its_title
    };
    const case_ cases[] = {
        {"Plot/unplot", nullptr, "", 22},
        {"Activate/deactivate, which makes the row again", nullptr, "", 23},
        {"the row menu closed with Escape", nullptr, "", by_escape},
        {"File > Open Recording, cancelled", profiling, "File", 8},
        {"File closed with Escape", profiling, "File", by_escape},
        {"File closed with a click on its title", profiling, "File", by_its_title},
        {"Actions: > Show all profilers, which makes every row again", hierarchy, "Actions:", 15},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        expand_all();
        click(*row("Net"), 0);
        wixel::item* title = c.bar ? menu_title(*c.bar, c.title) : nullptr;
        if (c.bar) {
            ASSERT_NE(title, nullptr);
            // Opens the drop-down by its title; the row menu comes with a right click on Net.
            click(*title, 0);
        } else {
            click(*row("Net"), 2);
        }
        ASSERT_NE(ui().get_active_popup(), nullptr);
        if (c.closed_by == by_escape)
            press_key(escape);
        else if (c.closed_by == by_its_title)
            click(*title, 0);
        else
            choose_menu_entry(c.closed_by);
        EXPECT_FALSE(ui().is_menu_open());
        view_->update();
        expand_all();
        // A command may leave nothing selected, which reads as -1. That counts as row 0 here, so
        // Down is expected to reach row 1.
        const std::int32_t from = std::max(list_->get_selected(), 0);
        press_key(down);
        EXPECT_EQ(list_->get_selected(), from + 1);
    }
}

TEST_F(main_view_commands_test, a_plotted_row_switched_off_and_on_shows_its_curves_colour_again)
{
    make_view();
    make_gui_with_recording(2, true);
    const auto swatch = [this] {
        const wixel::list_item* shown = row("Frame");
        // The swatch's column index is one less than its label id.
        return shown ? shown->get_column_color(view_list::swatch_label_id - 1, 0) : wixel::rgba{};
    };
    // The row switched twice with "Activate/deactivate": Frame itself, or its thread.
    for (const char* switched : {"Frame", "4242"}) {
        // Switching the thread takes Frame along both ways, so the colour also has to come back
        // for a row that was not chosen itself.
        SCOPED_TRACE(switched);
        send(12, 0);
        view_->update();
        expand_all();
        click(*row("Frame"), 2);
        choose_menu_entry(22);
        view_->update();
        // A copy taken while the curve is shown, to be compared after the row has been made again.
        const wixel::rgba curve = entry("Frame")->color;
        ASSERT_TRUE(entry("Frame")->plotted);
        ASSERT_EQ(swatch(), curve);
        for (int i = 0; i < 2; ++i) {
            click(*row(switched), 2);
            choose_menu_entry(23);
            view_->update();
            expand_all();
        }
        ASSERT_TRUE(entry("Frame")->active);
        EXPECT_EQ(swatch(), curve);
        // Unplotted again for the next case.
        click(*row("Frame"), 2);
        // The plot command toggles, so choosing it once more leaves Frame without a curve for the
        // second case.
        choose_menu_entry(22);
        view_->update();
    }
}

TEST_F(main_view_commands_test, the_search_field_keeps_the_keyboard_and_its_caret_through_a_menu_or_a_box)
{
    make_view();
    make_gui_with_recording(2, true);
    wixel::container* profiling = view_->find_profiling_widget();
    auto* field = dynamic_cast<wixel::label*>(ui().get_item(base + 16, wixel::label::type_code));
    ASSERT_TRUE(profiling && field);
    constexpr std::int32_t escape = 27;
    constexpr std::int32_t enter = 13;
    enum class meanwhile { file_closed_with_escape, file_closed_with_its_title, information_box_answered };
    struct case_ {
        const char* what;
        meanwhile step;
    };
    const case_ cases[] = {
        {"File opened, closed with Escape", meanwhile::file_closed_with_escape},
        {"File opened, closed with a click on its title", meanwhile::file_closed_with_its_title},
        {"an Information Box answered with OK", meanwhile::information_box_answered},
    };
    // Each key as the window sends it: down, the character, up.
    const auto keys = [this](const std::string& text) {
        for (const char c : text) {
            ui().keyboard_event(c, 1);
            ui().treat_char_input(c);
            ui().keyboard_event(c, 3);
        }
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        click(*field, 0);
        ASSERT_TRUE(field->is_editing());
        // One letter before the interruption and one after it. A caret sent back to the start
        // would give "rf", and a field that had selected its text would end up with "r".
        keys("f");
        if (c.step == meanwhile::information_box_answered) {
            auto* box = new wixel::message_box("Information", "Done.", base + 99, {}, true,
                                               wixel::message_box_button{"OK", 0, wixel::event(), -1}, nullptr);
            ui().popup(box, true);
            // The box took the keyboard when it popped up; answering it has to hand it back to the
            // field.
            click(*box->get_button_row()->get_children().front(), 0);
        } else {
            wixel::item* title = menu_title(*profiling, "File");
            ASSERT_NE(title, nullptr);
            click(*title, 0);
            ASSERT_NE(ui().get_active_popup(), nullptr);
            if (c.step == meanwhile::file_closed_with_escape)
                press_key(escape);
            else
                click(*title, 0);
        }
        keys("r");
        EXPECT_EQ(ui().get_focus_item(), field);
        EXPECT_TRUE(field->is_editing());
        EXPECT_EQ(field->get_name(), "fr") << "the caret stayed after the f";
        // Enter ends the editing and the text is emptied, so the next case can open the field with
        // a click again.
        press_key(enter);
        field->set_label("");
        ui().draw_popups([](wixel::container&) {});
    }
}

TEST_F(main_view_commands_test, commands_and_searches_that_make_the_rows_again_keep_the_selection_where_its_rows_stay)
{
    make_view();
    make_gui_with_recording(2, true);
    auto* hierarchy = dynamic_cast<wixel::container*>(ui().get_item(base + 17, wixel::item_type::widget));
    auto* field = ui().get_item(base + 16, wixel::label::type_code);
    ASSERT_TRUE(hierarchy && field);
    constexpr std::int32_t down = 40;
    struct case_ {
        const char* what;
        const char* selected;
        std::int32_t entry;  // chosen in the "Actions:" menu; 0 for none
        const char* typed;   // into the search field
    };
    const case_ cases[] = {
        {"Actions: > Show all profilers", "Net", 15, ""},
        {"Actions: > Show active profilers", "Update", 14, ""},
        {"fr typed into the search field", "Frame", 0, "fr"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        // Shows everything again, since the filter of the case before would otherwise hide rows
        // this one selects.
        send(15, 0);
        view_->update();
        expand_all();
        click(*row(c.selected), 0);
        ASSERT_EQ(selected_names(), std::vector<std::string>{c.selected});
        if (c.entry != 0) {
            click(*menu_title(*hierarchy, "Actions:"), 0);
            choose_menu_entry(c.entry);
        } else {
            click(*field, 0);
            for (const char* p = c.typed; *p; ++p) {
                ui().keyboard_event(*p, 1);
                ui().treat_char_input(*p);
                ui().keyboard_event(*p, 3);
            }
        }
        view_->update();
        expand_all();
        EXPECT_EQ(selected_names(), std::vector<std::string>{c.selected});
        // After typing, the keyboard belongs to the search field, so Down is tried in the menu
        // cases alone.
        if (c.entry == 0)
            continue;
        // Looked up by name after the rows were made again, as the row may have moved when others
        // came or went.
        const std::int32_t from = row(c.selected)->get_row_index();
        press_key(down);
        EXPECT_EQ(list_->get_selected(), from + 1) << "the row below the selected one";
    }
}

TEST_F(main_view_commands_test, a_click_on_the_rows_acts_at_once_also_while_the_search_field_is_being_edited)
{
    make_view();
    make_gui_with_recording(2, true);
    auto* field = dynamic_cast<wixel::label*>(ui().get_item(base + 16, wixel::label::type_code));
    ASSERT_NE(field, nullptr);
    enum class clicked { right_on_a_row, on_a_fold_button, left_on_a_row };
    enum class field_state { edited_with_a_search_typed, edited_empty, edit_ended_with_enter };
    struct case_ {
        const char* what;
        clicked click;
        field_state field;
    };
    // Three kinds of click with three states of the field, nine cases in all. The field is left by
    // the press itself in six of them and by Enter in the other three.
    const case_ cases[] = {
        {"a right click, the field edited after typing fr", clicked::right_on_a_row,
         field_state::edited_with_a_search_typed},
        {"a right click, the empty field edited", clicked::right_on_a_row, field_state::edited_empty},
        {"a right click, after fr and Enter", clicked::right_on_a_row, field_state::edit_ended_with_enter},
        {"a fold button, the field edited after typing fr", clicked::on_a_fold_button,
         field_state::edited_with_a_search_typed},
        {"a fold button, the empty field edited", clicked::on_a_fold_button, field_state::edited_empty},
        {"a fold button, after fr and Enter", clicked::on_a_fold_button, field_state::edit_ended_with_enter},
        {"a left click, the field edited after typing fr", clicked::left_on_a_row,
         field_state::edited_with_a_search_typed},
        {"a left click, the empty field edited", clicked::left_on_a_row, field_state::edited_empty},
        {"a left click, after fr and Enter", clicked::left_on_a_row, field_state::edit_ended_with_enter},
    };
    // The fold button beside the row's name.
    const auto fold_button_of = [](const wixel::list_item& entry) -> wixel::item* {
        // The button is a neighbour of the entry inside the row's widget, not a child of the
        // entry, so the search goes through the parent.
        const auto* row_widget = dynamic_cast<const wixel::container*>(entry.get_parent());
        if (!row_widget)
            return nullptr;
        for (wixel::item* it : row_widget->get_children())
            if (it->type() == wixel::item_type::button)
                return it;
        return nullptr;
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        // Each key filters: Frame stays, with its thread and host above it.
        ASSERT_NO_FATAL_FAILURE(search_from_every_row(*field, c.field == field_state::edited_empty ? "" : "fr",
                                                      c.field == field_state::edit_ended_with_enter));
        if (c.field != field_state::edited_empty) {
            ASSERT_FALSE(shows_row("Net"));
        }
        wixel::list_item* frame = row("Frame");
        wixel::list_item* thread = row("4242");
        ASSERT_TRUE(frame && thread);
        ASSERT_FALSE(thread->is_collapsed());

        switch (c.click) {
        case clicked::right_on_a_row: {
            // The press ends the editing and a frame passes before the release. Whatever the end
            // of the editing sets off in that frame, the click must still count for Frame.
            click_with_a_frame_between(*frame, 2);
            const wixel::item* menu = ui().get_active_popup();
            EXPECT_TRUE(menu && menu->get_id() == base + 21) << "no row menu";
            EXPECT_EQ(selected_names(), std::vector<std::string>{"Frame"});
            break;
        }
        case clicked::on_a_fold_button: {
            wixel::item* button = fold_button_of(*thread);
            ASSERT_NE(button, nullptr);
            click_with_a_frame_between(*button, 0);
            // Looked up by name again, in case the rows were made anew between the press and the
            // release.
            ASSERT_TRUE(shows_row("4242"));
            EXPECT_TRUE(row("4242")->is_collapsed()) << "not folded";
            break;
        }
        case clicked::left_on_a_row:
            click_with_a_frame_between(*frame, 0);
            EXPECT_EQ(selected_names(), std::vector<std::string>{"Frame"});
            break;
        }
        EXPECT_FALSE(field->is_editing());
        // Leaving the field must not drop what was typed, since the rows are still filtered by it.
        EXPECT_EQ(field->get_name(), c.field == field_state::edited_empty ? "" : "fr");

        // A right click leaves its menu open. It is closed first, so that the next case's click
        // reaches the search field.
        if (ui().get_active_popup())
            press_key(kelo::vk::escape);
        field->set_label("");
        view_->update();
    }
}

TEST_F(main_view_commands_test, a_show_entry_ends_the_search_and_the_first_click_on_a_row_acts)
{
    make_view();
    make_gui_with_recording(2, true);
    auto* hierarchy = dynamic_cast<wixel::container*>(ui().get_item(base + 17, wixel::item_type::widget));
    auto* field = dynamic_cast<wixel::label*>(ui().get_item(base + 16, wixel::label::type_code));
    ASSERT_TRUE(hierarchy && field);
    // Taken with everything shown and unfolded, as the list that "Show all" and "Show active" have
    // to give back.
    const std::vector<std::string> every_row = row_names();
    // Net plotted, so that "Show plot profilers" shows it.
    click(*row("Net"), 2);
    choose_menu_entry(22);
    view_->update();
    ASSERT_TRUE(entry("Net")->plotted);
    // The recording's host row first.
    const std::vector<std::string> plotted_rows{every_row.front(), "17", "Net"};
    enum class field_state { edited_with_a_search_typed, edited_empty, edit_ended_with_enter };
    struct case_ {
        const char* what;
        std::int32_t entry;  // chosen in the "Actions:" menu
        const std::vector<std::string>* rows;  // what it shows
    };
    const case_ entries[] = {
        {"Show plot profilers", 13, &plotted_rows},
        {"Show active profilers", 14, &every_row},
        {"Show all profilers", 15, &every_row},
    };
    struct state_ {
        field_state state;
        const char* what;
    };
    // An empty field being edited names no search, but its editing ends all the same.
    const state_ states[] = {
        {field_state::edited_with_a_search_typed, ", u typed"},
        {field_state::edited_empty, ", the empty field edited"},
        {field_state::edit_ended_with_enter, ", after u and Enter"},
    };
    for (const case_& c : entries) {
        for (const state_& s : states) {
            // Button 0 is the left one and 2 the right one. With three entries and three states of
            // the field this makes 18 runs.
            for (const std::int32_t button : {0, 2}) {
                SCOPED_TRACE(std::string(c.what) + s.what + (button == 0 ? ", a left click" : ", a right click"));
                // u keeps Update with its thread and host: Net goes.
                const bool typed = s.state != field_state::edited_empty;
                // An ASSERT inside the helper leaves the helper alone; this wrapper ends the test
                // as well when one of them fails.
                ASSERT_NO_FATAL_FAILURE(
                    search_from_every_row(*field, typed ? "u" : "", s.state == field_state::edit_ended_with_enter));
                // Net is hidden exactly when something was typed, which shows that the search was
                // in force before the menu entry ends it.
                ASSERT_EQ(shows_row("Net"), !typed);

                click(*menu_title(*hierarchy, "Actions:"), 0);
                choose_menu_entry(c.entry);
                view_->update();
                expand_all();
                // The field and the rows agree: no search, the entry's rows.
                EXPECT_EQ(field->get_name(), "");
                EXPECT_FALSE(field->is_editing());
                EXPECT_EQ(row_names(), *c.rows);

                wixel::list_item* net = row("Net");
                ASSERT_NE(net, nullptr);
                // This is the first click after the menu. Had the field still been in editing, it
                // would be spent on ending that and the row would miss it.
                click_with_a_frame_between(*net, button);
                view_->update();
                EXPECT_EQ(selected_names(), std::vector<std::string>{"Net"});
                if (button == 2) {
                    const wixel::item* menu = ui().get_active_popup();
                    EXPECT_TRUE(menu && menu->get_id() == base + 21) << "no row menu";
                }
                // The end of a search that is already over must not filter once more, or the rows
                // would shift while the button is down.
                EXPECT_EQ(row_names(), *c.rows) << "the rows moved under the click";
                EXPECT_EQ(field->get_name(), "");

                if (ui().get_active_popup())
                    press_key(kelo::vk::escape);
            }
        }
    }
}

}  // namespace kelo::monitoring
