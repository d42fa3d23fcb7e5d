/*
 * Builds the view's state and keeps its widgets in step with it. Changes are collected as flags in
 * the core and the plots, and update() then refreshes rows, plot, controls and layout from them. A
 * change in the server list sets a flag of its own and wakes the main thread. While the widget is
 * hidden or its parent minimized, update() switches profiling off and leaves the row, plot and
 * dirty flags waiting. Loading a recording turns live profiling off first, then resets the rows
 * and moves the plot cursor to the recorded frame.
 */
#include "kelo/monitoring/view/main_view.h"

#include "kelo/gl/message_queue.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/monitoring/profiler_repositories.h"
#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/playback_controls.h"
#include "kelo/monitoring/view/plot_panel.h"
#include "kelo/monitoring/view/view_list.h"
#include "kelo/timing/time.h"

#include <algorithm>

namespace kelo::monitoring {

namespace {

// One of these bits is enough for update() to lay out the hierarchy again; dirty_recording alone
// only refreshes the resume entry.
constexpr std::uint32_t relayout_bits = view_core::dirty_playback | view_core::dirty_plot_size |
                                        view_core::dirty_hierarchy_size | view_core::dirty_view_size;

// What another thread marked for the view's next update: a main thread
// resting with nothing due must come to it.
void wake_main_thread()
{
    if (gl::message_queue* queue = gl::message_queue::instance())
        queue->wake();
}

cell_scale current_cell_scale()
{
    auto* repositories = profiler_repositories::instance();
    if (!repositories)
        return {};
    return {repositories->get_color_scale(), repositories->get_color_threshold()};
}

}  // namespace

wixel::item* main_view::find_item(std::int32_t id, std::int32_t type)
{
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    return ui ? ui->get_item(id, type) : nullptr;
}

// The class must declare core_ before hierarchy_: members are built in declaration order, and the
// hierarchy's initialiser reads the core's recorder. Its base id is 0 until fill_gui() supplies
// the real one.
main_view::main_view(const std::shared_ptr<profiler_network_manager>& manager)
    : manager_(manager),
      core_(std::make_unique<view_core>(manager, wake_main_thread)),
      hierarchy_(std::make_unique<hierarchy_view>(0, core_->get_recorder()))
{
    if (!manager_)
        return;
    // The dialog's rows are widgets: the main thread refreshes them.
    servers_connection_ = manager_->get_mesh_network().servers_changed.connect([this] {
        // The flag is set before the wake, so the woken main thread finds it.
        servers_changed_ = true;
        wake_main_thread();
    });
}

main_view::~main_view()
{
    // Dropped first, because its callback captures this and writes to a member.
    servers_connection_.reset();
    // The core releases its own connections before anything else and stops
    // a running recording.
    core_.reset();
}

wixel::container* main_view::find_profiling_widget() const
{
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    if (!ui)
        return nullptr;
    return wixel::container::as_container(ui->get_item(base_id_ + id_profiling, wixel::item_type::widget));
}

// Updates at once, so hiding the widget switches profiling off without waiting for the next
// regular update.
void main_view::show(bool visible)
{
    if (wixel::container* profiling = find_profiling_widget()) {
        profiling->set_visible(visible);
        update();
    }
}

void main_view::enable(bool on)
{
    if (repository* current = current_repository())
        current->set_enabled(on);
    if (!on)
        stop_recording_and_tell();
}

void main_view::switch_profiling_off()
{
    enable(false);
}

bool main_view::update()
{
    wixel::container* profiling = find_profiling_widget();
    if (!profiling)
        return false;
    bool changed = false;
    // exchange() clears the mark before the refresh runs, so a change reported meanwhile is kept
    // for the next update.
    if (servers_changed_.exchange(false) && servers_refresh_) {
        servers_refresh_();
        changed = true;
    }
    // Returns before row, plot or dirty flags are taken, so that work is done once the widget is
    // visible again. The Enable toggle keeps its value, which lets the code below switch profiling
    // back on.
    if (!profiling->visibility()) {
        switch_profiling_off();
        return changed;
    }
    if (wixel::container* parent = wixel::container::as_container(profiling->get_parent()); parent && parent->is_minimized()) {
        switch_profiling_off();
        return changed;
    }
    // Brings profiling back after a hide or a failed load, when the toggle is still on but the
    // repository is off. During playback it stays off.
    repository* current = current_repository();
    wixel::item* enable_toggle = profiling->get_item(base_id_ + id_enable, wixel::item_type::toggle);
    if (current && !current->is_enabled() && enable_toggle && profiling->get_toggle_value(base_id_ + id_enable) &&
        !get_data().is_playing())
        current->set_enabled(true);

    wixel::container* panel = wixel::container::as_container(profiling->get_item(base_id_ + id_panel, wixel::item_type::widget));
    if (!panel)
        return changed;
    hierarchy_->set_base_id(base_id_);
    if (const std::uint32_t flags = core_->take_hierarchy_flags()) {
        const std::unique_ptr<hierarchy_rows> rows = make_rows(*panel);
        hierarchy_->update(flags, get_data(), rows.get(), panel, current_cell_scale());
        changed = true;
    }
    if (get_plots().get_flags() != 0) {
        refresh_plot_panel(get_plots(), get_data(), *panel, base_id_);
        changed = true;
    }
    // Must come before take_dirty_flags(): update_controls() only peeks at dirty_playback, and
    // taking the flags first would leave it nothing to see.
    update_controls();
    if (const std::uint32_t dirty = core_->take_dirty_flags()) {
        if (dirty & view_core::dirty_recording)
            update_resume_entry(*profiling);
        if (dirty & relayout_bits)
            relayout_hierarchy(*profiling, *panel);
        changed = true;
    }
    return changed;
}

void main_view::update_controls()
{
    std::lock_guard<std::recursive_mutex> guard(get_view_lock());
    if (!(core_->get_dirty_flags() & view_core::dirty_playback))
        return;
    wixel::container* profiling = find_profiling_widget();
    if (!profiling)
        return;
    const playback_controls state = make_playback_controls(get_data());
    // Live and playback controls exclude each other: one group is enabled exactly when the other
    // is not.
    if (wixel::item* live = profiling->get_item(base_id_ + id_live_controls, wixel::item_type::widget))
        live->set_enabled(!state.playing);
    if (wixel::item* playback = profiling->get_item(base_id_ + id_playback_controls, wixel::item_type::widget))
        playback->set_enabled(state.playing);
    // Also when nothing is loaded: a closed recording leaves no frame shown.
    apply_frame_slider(*profiling, base_id_ + id_frame_slider, state);
}

// Gives the widget the difference between the wanted height and the parent's: with the widget 600
// high, the parent 700 and a wanted height of 750, it asks for 650. The result tells whether the
// widget's height really changed, which the request alone does not show.
bool main_view::take_height(std::int32_t height)
{
    wixel::container* profiling = find_profiling_widget();
    const wixel::item* parent = profiling ? profiling->get_parent() : nullptr;
    if (!parent)
        return false;
    const std::int32_t before = profiling->height();
    profiling->take_grip_size({profiling->width(), before + height - parent->height()});
    return profiling->height() != before;
}

bool main_view::grip_held() const
{
    const wixel::container* profiling = find_profiling_widget();
    return profiling != nullptr && profiling->is_resizing();
}

// The entry is sought in the widget's menu first, then among its items. It is enabled only while a
// recording header is present.
void main_view::update_resume_entry(wixel::container& profiling)
{
    const std::int32_t id = base_id_ + id_resume_live;
    wixel::item* entry = nullptr;
    if (const auto& menu = profiling.get_menu())
        entry = menu->get_item(id, wixel::item_type::menu_button);
    if (!entry)
        entry = profiling.get_item(id, wixel::item_type::menu_button);
    if (entry)
        entry->set_enabled(get_data().header != nullptr);
}

void main_view::relayout_hierarchy(wixel::container& profiling, wixel::container& panel)
{
    wixel::item* hierarchy = panel.get_item(base_id_ + id_hierarchy, wixel::item_type::widget);
    if (!hierarchy || !hierarchy->get_parent())
        return;
    // The room below the panel inside the widget, less its bottom margin: a
    // widget whose height follows its content then keeps the height it has
    // instead of growing by that margin on every layout.
    const std::int32_t height =
        profiling.height() - hierarchy->get_parent()->position().y - profiling.get_edge_margin();
    // Equal minimum and maximum pin the height. With the widget 600 high, the panel at 60 and a
    // margin of 5, it is 535; with a spacing of 4 and the list at 70, the list may then be up to
    // 461 high.
    hierarchy->set_height(height);
    hierarchy->set_min_height(height);
    hierarchy->set_max_height(height);
    wixel::item* list = panel.get_item(base_id_ + id_list, wixel::item_type::list);
    if (!list)
        return;
    const wixel::container* list_parent = wixel::container::as_container(list->get_parent());
    const std::int32_t spacing = list_parent ? list_parent->get_inner_spacing() : 0;
    list->set_max_height(height - spacing - list->position().y);
}

bool main_view::load_recording(const std::string& path)
{
    recording_open_result result;
    return load_recording(path, result);
}

// Live profiling is turned off before the file is opened. If opening fails, selection, search and
// cursor are left alone, and update() turns profiling on again if the toggle is still set and
// nothing is playing.
bool main_view::load_recording(const std::string& path, recording_open_result& result)
{
    repository* current = current_repository();
    if (current && current->is_enabled())
        current->set_enabled(false);
    stop_recording_and_tell();
    if (!core_->load_recording(path, get_system_time_ms(), result))
        return false;
    start_recording_rows();
    on_playback_frame();
    return true;
}

void main_view::close_recording()
{
    core_->close_recording();
}

void main_view::on_playback_frame()
{
    // Both locks cover the test of frame_index as well as its use, and the view lock is taken
    // first.
    std::lock_guard<std::recursive_mutex> guard(get_view_lock());
    std::lock_guard<std::recursive_mutex> data_guard(get_data().lock);
    if (!get_data().frame_index)
        return;
    get_plots().set_cursor(static_cast<float>(*get_data().frame_index));
    core_->request_hierarchy(hierarchy_flags::recorded_cells);
    get_plots().request(plot_view::flag_curves);
}

// Searches only inside the given panel and returns null without a list, which update() hands on as
// it is. The adapter refers to the list found now, so it is made anew for each use.
std::unique_ptr<hierarchy_rows> main_view::make_rows(wixel::container& panel)
{
    auto* found = dynamic_cast<wixel::list*>(panel.get_item(base_id_ + id_list, wixel::item_type::list));
    if (!found)
        return nullptr;
    hierarchy_->set_base_id(base_id_);
    return std::make_unique<view_list>(*found, *core_, *hierarchy_);
}

wixel::list* main_view::find_list() const
{
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    return ui ? dynamic_cast<wixel::list*>(ui->get_item(base_id_ + id_list, wixel::item_type::list)) : nullptr;
}

// Wraps the list in the same adapter as make_rows(), here as a port for commands and looked up
// through the whole interface. Null lets list_port() fall back to no_list_port.
std::unique_ptr<hierarchy_list_port> main_view::make_list_port()
{
    wixel::list* found = find_list();
    if (!found)
        return nullptr;
    hierarchy_->set_base_id(base_id_);
    return std::make_unique<view_list>(*found, *core_, *hierarchy_);
}

}  // namespace kelo::monitoring
