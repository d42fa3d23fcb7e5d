#pragma once

#include "kelo/monitoring/profiler_network_manager.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/hierarchy_view.h"
#include "kelo/monitoring/view/plot_view.h"
#include "kelo/monitoring/view/view_core.h"
#include "kelo/monitoring/view/view_data.h"
#include "kelo/signal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kelo::gl {
class file_chooser;
struct open_file_choice;
}  // namespace kelo::gl

namespace kelo::wixel {
class container;
struct event;
class item;
class list;
}  // namespace kelo::wixel

namespace kelo::monitoring {

// The monitoring view: the object behind the "Profiling" widget. It owns the
// view core (data block, plots, recorder, flags, network handlers) and the
// hierarchy rows, and every frame turns the stored data and the requests
// into widget changes. Main thread, except the network handlers.
class main_view {
public:
    // Offsets of the view's widgets from its base id.
    static constexpr std::int32_t id_profiling = 1;
    static constexpr std::int32_t id_panel = 2;
    static constexpr std::int32_t id_resume_live = 7;
    static constexpr std::int32_t id_search = 16;
    static constexpr std::int32_t id_hierarchy = 17;
    static constexpr std::int32_t id_list = 20;
    static constexpr std::int32_t id_live_controls = 28;
    static constexpr std::int32_t id_enable = 29;
    static constexpr std::int32_t id_record = 30;
    static constexpr std::int32_t id_playback_controls = 32;
    static constexpr std::int32_t id_frame_slider = 35;
    static constexpr std::int32_t id_plot = 36;
    static constexpr std::int32_t id_plot_area = 37;
    static constexpr std::int32_t id_plot_max = 38;
    static constexpr std::int32_t id_scale = 39;
    // The commands' ids (offsets from the base id).
    static constexpr std::int32_t id_file_menu = 3;
    static constexpr std::int32_t id_load_settings = 5;
    static constexpr std::int32_t id_save_settings = 6;
    static constexpr std::int32_t id_open_recording = 8;
    static constexpr std::int32_t id_load_recording_path = 9;
    static constexpr std::int32_t id_actions_menu_bar = 10;
    static constexpr std::int32_t id_deactivate_all = 11;
    static constexpr std::int32_t id_activate_all = 12;
    static constexpr std::int32_t id_show_plotted = 13;
    static constexpr std::int32_t id_show_active = 14;
    static constexpr std::int32_t id_show_all = 15;
    static constexpr std::int32_t id_hierarchy_head = 18;
    static constexpr std::int32_t id_row_menu = 21;
    static constexpr std::int32_t id_plot_toggle = 22;
    static constexpr std::int32_t id_toggle_selected = 23;
    static constexpr std::int32_t id_enable_selected = 24;
    static constexpr std::int32_t id_isolate_selected = 25;
    static constexpr std::int32_t id_control_bar = 27;
    static constexpr std::int32_t id_reset = 31;
    static constexpr std::int32_t id_previous_frame = 33;
    static constexpr std::int32_t id_next_frame = 34;
    static constexpr std::int32_t id_column_menu = 43;
    // The plot's menu bar, and the first of the nine column entries.
    static constexpr std::int32_t id_plot_menu_bar = 44;
    static constexpr std::int32_t id_first_column = 44;
    static constexpr std::int32_t id_settings_menu = 54;
    static constexpr std::int32_t id_network_settings = 55;
    static constexpr std::int32_t id_network_dialog = 56;
    static constexpr std::int32_t id_servers_area = 57;
    static constexpr std::int32_t id_server_toggle = 58;
    static constexpr std::int32_t id_advanced_settings = 59;
    static constexpr std::int32_t id_multicast_address = 61;
    static constexpr std::int32_t id_port = 62;

    // Without a manager nothing is connected; with one, its header and frame
    // signals and its mesh network's server changes reach the view.
    explicit main_view(const std::shared_ptr<profiler_network_manager>& manager);
    // Every connection is released first, so no handler on a network thread
    // reaches a released member; a running recording is stopped (its header
    // is written, or, holding no frame, it is removed and the log says so).
    ~main_view();
    main_view(const main_view&) = delete;
    main_view& operator=(const main_view&) = delete;

    // Builds the "Profiling" GUI inside `parent` with ids from `base`
    // (main_view_layout_impl.cpp).
    void fill_gui(std::int32_t base, wixel::container* parent);
    // The command dispatcher: false when the id is none of the view's
    // (main_view_commands_impl.cpp).
    bool wixel_event(wixel::event& e);

    // Shows or hides the "Profiling" widget, then updates.
    void show(bool visible);
    // Profiling of the current repository on or off; off stops a running
    // recording.
    void enable(bool on);
    // Once per frame: profiling follows the widget's visibility and the
    // "Enable" toggle; the requested rows, cells, plots and layout work is
    // done. True when that work changed what the view shows (new data, a
    // recording step, rows, plots, layout), so that a frame is worth drawing.
    bool update();
    // The live or the playback controls, as the view's state says.
    void update_controls();
    // Room of that height in the widget's parent: the "Profiling" widget
    // takes it as its grip would, never below its least height; its width
    // stays. True when its height changed.
    bool take_height(std::int32_t height);
    // The "Profiling" widget's grip is held: pressed and not yet let go.
    bool grip_held() const;

    // Switches profiling off and stops a recording, then loads the pair and
    // shows its first frame. False when it cannot be read.
    bool load_recording(const std::string& path);
    // Back to live.
    void close_recording();
    // Applies the current recorded frame: cursor, recorded cells, plot.
    void on_playback_frame();

    // What the server-rows refresh of the network settings dialog runs on
    // the main thread after the mesh network's servers changed.
    void set_servers_refresh(std::function<void()> refresh) { servers_refresh_ = std::move(refresh); }

    // Registers Ctrl+Alt+N on the container for the network settings.
    void add_network_shortcut(std::int32_t container_id);

    // ---- Network settings (main_view_network_impl.cpp) ----
    // Builds the dialog on first use, else refreshes and shows it. A view
    // without a network manager has no settings to show: it says so.
    void open_network_dialog();
    void refresh_network_dialog();
    void rebuild_server_rows();
    void server_toggled(const wixel::event& e);
    void multicast_address_changed(const wixel::event& e);
    void port_changed(const wixel::event& e);
    // The manager's ".kv" file; false without a manager or when it could
    // not be written or read.
    bool save_settings(const std::string& path);
    bool load_settings(const std::string& path);

    // The view's information box: "Information Box" with one "OK" button.
    // One is open at a time: a new text replaces the open box, the same
    // text brings it forward. A hook set here receives the texts instead (tests).
    void show_information_box(const char* text, bool fixed, bool modal);
    using information_box_hook = std::function<void(const std::string& text, bool fixed, bool modal)>;
    void set_information_box_hook(information_box_hook hook) { information_box_hook_ = std::move(hook); }
    // The chooser the file commands ask; the desktop's by default.
    void set_file_chooser(std::shared_ptr<gl::file_chooser> chooser) { chooser_ = std::move(chooser); }

    std::int32_t get_base_id() const { return base_id_; }
    void set_base_id(std::int32_t base) { base_id_ = base; }
    view_core& get_core() { return *core_; }
    view_data& get_data() { return core_->get_data(); }
    plot_view& get_plots() { return core_->get_plots(); }
    hierarchy_view& get_hierarchy() { return *hierarchy_; }
    std::recursive_mutex& get_view_lock() { return core_->get_view_lock(); }
    const std::shared_ptr<profiler_recorder>& get_recorder() const { return core_->get_recorder(); }
    const std::shared_ptr<profiler_network_manager>& get_manager() const { return manager_; }
    bool is_connected() const { return servers_connection_ != nullptr || core_->is_connected(); }

    // The "Profiling" widget (base + 1, type 9), when it exists.
    wixel::container* find_profiling_widget() const;
    // The hierarchy list's port for the commands: selection, requests and
    // the passes run at once. Null without the list.
    std::unique_ptr<hierarchy_list_port> make_list_port();

private:
    // The record toggle's look while nothing is recorded.
    static constexpr std::int32_t record_look = 86;
    // The current interface's item of that id and type; null without one.
    static wixel::item* find_item(std::int32_t id, std::int32_t type);

    // Commands (main_view_commands_impl.cpp).
    std::unique_ptr<hierarchy_list_port> list_port();
    void run_hierarchy_command(std::int32_t offset);
    // A "Show ..." filter replaces the search: the search field is emptied
    // and left, so it never names a search the rows do not show.
    void end_search();
    gl::open_file_choice choose_file(const char* filter);
    void open_recording(const wixel::event& e);
    void load_recording_and_tell(const std::string& path);
    bool load_recording(const std::string& path, recording_open_result& result);
    // The rows of a recording just opened start clean: no row of the last
    // one stays selected (ids belong to a recording), and the search
    // field's text filters them as typing it again would.
    void start_recording_rows();
    void resume_live();
    void record(bool wanted);
    // Every stop of a recording while the view is shown ends here: the
    // record toggle is reset and an empty recording is removed, with a word
    // to the user.
    void stop_recording_and_tell();
    // The same stop; what it has to say is returned, for a box that says more.
    std::string stop_recording_and_report();
    void show_record_state(bool recording);
    void reset_data();
    void go_to_slider_frame();
    void set_plot_maximum();
    void choose_plot_column(std::int32_t column);
    // Layout (main_view_layout_impl.cpp).
    void fill_control_bar(wixel::container& profiling);
    void fill_hierarchy(wixel::container& panel);
    void fill_plot(wixel::container& panel);
    // Menus and the list (main_view_menus_impl.cpp).
    void fill_view_menu(wixel::container& profiling);
    // The hierarchy's "Actions:" menu bar; its height.
    std::int32_t fill_actions_menu(wixel::container& hierarchy);
    // The menu of every row of the profiler list; null when none can be made.
    std::shared_ptr<wixel::container> make_row_menu();
    // The profiler list with its row menu.
    wixel::item* make_hierarchy_list();
    void fill_plot_menu(wixel::container& plot);
    // The plot's menu bar holds one drop-down titled by the chosen column.
    void rebuild_column_menu(wixel::container& plot);

    // The hierarchy list; null without it.
    wixel::list* find_list() const;
    // The hierarchy list's rows in the panel; null without the list.
    std::unique_ptr<hierarchy_rows> make_rows(wixel::container& panel);
    void switch_profiling_off();
    void relayout_hierarchy(wixel::container& profiling, wixel::container& panel);
    void update_resume_entry(wixel::container& profiling);

    connection_ptr servers_connection_;
    std::atomic<bool> servers_changed_{false};
    std::function<void()> servers_refresh_;
    std::shared_ptr<profiler_network_manager> manager_;
    std::unique_ptr<view_core> core_;
    std::unique_ptr<hierarchy_view> hierarchy_;
    std::int32_t base_id_ = 0;
    information_box_hook information_box_hook_;
    // The information box on screen: the same message again brings it forward.
    struct shown_box {
        wixel::container* box = nullptr;
        std::weak_ptr<const void> alive;
        std::string text;
    };
    shown_box information_box_;
    std::shared_ptr<gl::file_chooser> chooser_;
};

}  // namespace kelo::monitoring
