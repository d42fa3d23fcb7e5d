/*
 * Carries out what the user does in the monitoring widgets. An event's id less base_id_ picks a
 * branch, which acts at once or leaves size and row work as request bits for the next update().
 * Commands on rows reach the list through a hierarchy_list_port obtained for each command, and
 * run_hierarchy_command() holds the view lock while it works. Opening, stopping and toggling a
 * recording report in an information box, which is reused while it still shows the same text.
 */
#include "kelo/monitoring/view/main_view.h"

#include "kelo/gl/open_file_dialog.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/monitoring/profiler_network_settings.h"
#include "kelo/monitoring/profiler_repositories.h"
#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/network_dialog_model.h"
#include "kelo/monitoring/view/playback_controls.h"
#include "kelo/monitoring/view/plot_panel.h"
#include "kelo/monitoring/view/recording_open.h"
#include "kelo/monitoring/view/view_commands.h"
#include "kelo/string_utils.h"

#include <mutex>

namespace kelo::monitoring {

namespace {

constexpr std::int32_t resize_kind = 9;
constexpr std::int32_t stop_look = 87;

// The Win32 filter form: description and pattern, each ended by a NUL.
constexpr char recording_filter[] = "Monitoring record file (*.kvr)\0*.kvr\0All Files\0*.*\0";
// The literal's implicit closing NUL follows the last written one, and this empty entry ends the
// list. Building a std::string from the pointer would cut the filter at its first NUL.
constexpr char settings_filter[] = "Monitoring record file (*.kv)\0*.kv\0All Files\0*.*\0";

// Commands that find no list still run: they check for it themselves.
class no_list_port : public hierarchy_list_port {
public:
    explicit no_list_port(view_core& core) : core_(core) {}
    bool has_list() const override { return false; }
    std::vector<std::uint32_t> get_selected_ids() const override { return {}; }
    std::optional<std::uint32_t> get_current_id() const override { return std::nullopt; }
    // Still reaches the core, so a command run without a list leaves its row work marked for a
    // later update().
    void request(std::uint32_t flags) override { core_.request_hierarchy(flags); }
    void clear_rows() override {}
    void rebuild_rows() override {}

private:
    view_core& core_;
};

}  // namespace

// Returns true for each id it knows, even when the event led to no work, and false for the rest.
// With base_id_ at 2000, an event id of 2000 + id_reset gives the offset id_reset.
bool main_view::wixel_event(wixel::event& e)
{
    const std::int32_t offset = e.id - base_id_;
    switch (offset) {
    case id_profiling:
        if (e.event_type == resize_kind)
            core_->request_dirty(view_core::dirty_view_size);
        return true;
    case id_hierarchy:
        if (e.event_type == resize_kind) {
            // The hierarchy and the plot share the panel, so resizing one marks work for both:
            // here the plot's height is requested, and the plot branch asks for the hierarchy's
            // panel height in return.
            core_->request_dirty(view_core::dirty_plot_size | view_core::dirty_hierarchy_size);
            get_plots().request(plot_view::flag_height);
        }
        return true;
    case id_plot:
        if (e.event_type == resize_kind) {
            core_->request_dirty(view_core::dirty_plot_size);
            core_->request_hierarchy(hierarchy_flags::panel_height);
        }
        return true;
    case id_load_settings:
        if (!manager_)
            show_information_box(no_network_text, false, false);
        else
            load_settings(choose_file(settings_filter).path);
        return true;
    case id_save_settings:
        if (!manager_)
            show_information_box(no_network_text, false, false);
        else
            save_settings(make_path(profiler_recorder::get_folder(), default_settings_file_name, ""));
        return true;
    case id_resume_live:
        resume_live();
        return true;
    case id_open_recording:
        open_recording(e);
        return true;
    case id_load_recording_path:
        if (e.b_value)
            load_recording_and_tell(e.s_value);
        return true;
    case id_deactivate_all:
    case id_activate_all:
    case id_show_plotted:
    case id_show_active:
    case id_show_all:
    case id_search:
    case id_plot_toggle:
    case id_toggle_selected:
    case id_enable_selected:
    case id_isolate_selected:
        run_hierarchy_command(offset);
        return true;
    case id_enable:
        // Switching off stops a running recording and puts the record toggle back to its idle look
        // before that toggle is disabled below.
        enable(e.b_value);
        if (wixel::item* record = find_item(base_id_ + id_record, wixel::item_type::toggle))
            record->set_enabled(e.b_value);
        return true;
    case id_record:
        // An event marked network_event must not start or stop a recording here; it is consumed
        // without effect.
        if (!e.network_event)
            record(e.b_value);
        return true;
    case id_reset:
        reset_data();
        return true;
    case id_previous_frame:
    case id_next_frame:
        if (!e.network_event) {
            const std::unique_ptr<hierarchy_list_port> list = list_port();
            step_frame(*core_, *list, offset == id_next_frame ? 1 : -1);
        }
        return true;
    case id_frame_slider:
        if (!e.network_event)
            go_to_slider_frame();
        return true;
    case id_plot_max:
        set_plot_maximum();
        return true;
    case id_network_settings:
        if (!e.network_event)
            open_network_dialog();
        return true;
    case id_server_toggle:
        server_toggled(e);
        return true;
    case id_multicast_address:
        if (!e.network_event)
            multicast_address_changed(e);
        return true;
    case id_port:
        port_changed(e);
        return true;
    default:
        break;
    }
    // Column ids form one run: id_first_column + 2 chooses column 2, and id_first_column +
    // column_count is already outside.
    if (offset >= id_first_column && offset < id_first_column + plot_view::column_count) {
        choose_plot_column(offset - id_first_column);
        return true;
    }
    return false;
}

// Never returns null: without a list widget the result is a no_list_port, so callers dereference
// it unchecked.
std::unique_ptr<hierarchy_list_port> main_view::list_port()
{
    std::unique_ptr<hierarchy_list_port> port = make_list_port();
    if (!port)
        port = std::make_unique<no_list_port>(*core_);
    return port;
}

// Runs in two stages. Enabling or disabling all is carried out even without a list; the remaining
// commands need rows and stop at has_list(). The lock has to be recursive because
// start_recording_rows() calls this while already holding it.
void main_view::run_hierarchy_command(std::int32_t offset)
{
    std::lock_guard<std::recursive_mutex> guard(get_view_lock());
    const std::unique_ptr<hierarchy_list_port> list = list_port();
    view_data& data = get_data();
    activation_target& target = default_activation_target();
    switch (offset) {
    case id_deactivate_all:
        disable_all(data, *list, target);
        return;
    case id_activate_all:
        enable_all(data, *list, target);
        return;
    default:
        break;
    }
    if (!list->has_list())
        return;
    switch (offset) {
    case id_show_plotted:
        // Clears the search first, so the field does not go on showing a text that the newly
        // chosen rows do not follow.
        end_search();
        show_plotted(data, *list);
        break;
    case id_show_active:
        end_search();
        show_active(data, *list);
        break;
    case id_show_all:
        end_search();
        show_all(data, *list);
        break;
    case id_search:
        if (wixel::item* field = find_item(base_id_ + id_search, wixel::item_type::label))
            search(data, *list, std::string(field->get_name()));
        break;
    case id_plot_toggle:
        toggle_plot(data, get_plots(), *list);
        break;
    case id_toggle_selected:
        toggle_selected(data, *list, target);
        break;
    case id_enable_selected:
        enable_selected(data, *list, target);
        break;
    case id_isolate_selected:
        isolate_selected(data, *list, target);
        break;
    default:
        break;
    }
}

// A field being edited is cleared even when its name is still empty. A missing field makes the
// cast yield null, and nothing happens.
void main_view::end_search()
{
    auto* field = dynamic_cast<wixel::label*>(find_item(base_id_ + id_search, wixel::item_type::label));
    if (field && (field->is_editing() || !field->get_name().empty()))
        field->clear_text();
}

gl::open_file_choice main_view::choose_file(const char* filter)
{
    // An empty records folder is the working folder, where the recorder
    // writes: the dialog then starts there.
    const std::string folder = profiler_recorder::get_folder();
    if (chooser_)
        return gl::open_file_dialog(filter, folder, nullptr, *chooser_);
    return gl::open_file_dialog(filter, folder, nullptr);
}

void main_view::open_recording(const wixel::event& e)
{
    if (e.network_event)
        return;
    if (wixel::wixel_interface* ui = wixel::wixel_interface::current(); ui && ui->disable_fullscreen(e))
        return;
    // There are three ways out: a chosen file is loaded, a choice that cannot be used is explained
    // in a box, and a choice without a description ends silently.
    const gl::open_file_choice choice = choose_file(recording_filter);
    if (choice.result == gl::choice_outcome::chosen)
        load_recording_and_tell(choice.path);
    else if (const std::string text = describe_unusable_choice(choice); !text.empty())
        show_information_box(text.c_str(), false, false);
}

void main_view::load_recording_and_tell(const std::string& path)
{
    // The stop of a running recording is told in the open's box: a box of
    // its own would give way to the open's at once, unread.
    std::string text = stop_recording_and_report();
    recording_open_result result;
    // The recording was stopped above, so the stop inside load_recording() has nothing left to
    // tell. Success or failure is read from result through its description, not from the returned
    // bool.
    load_recording(path, result);
    // The line break is added only when both messages exist: a stop text A and an open text B give
    // A, a newline, then B.
    if (const std::string opened = describe_recording_open(path, result); !opened.empty())
        text += (text.empty() ? "" : "\n") + opened;
    if (!text.empty())
        show_information_box(text.c_str(), false, false);
}

// Prepares the rows for a newly opened recording. A search left in the field is run again, so the
// new rows follow the text still shown.
void main_view::start_recording_rows()
{
    std::lock_guard<std::recursive_mutex> guard(get_view_lock());
    // Also the current row and the anchor: the row menu and Shift+click
    // start from no row of the last recording.
    if (wixel::list* rows = find_list())
        rows->set_selected(-1);
    const wixel::item* field = find_item(base_id_ + id_search, wixel::item_type::label);
    if (field && !field->get_name().empty())
        run_hierarchy_command(id_search);
}

void main_view::resume_live()
{
    std::lock_guard<std::recursive_mutex> guard(get_view_lock());
    // Nothing loaded: nothing to close.
    if (!get_data().is_playing())
        return;
    close_recording();
}

void main_view::record(bool wanted)
{
    auto* toggle = dynamic_cast<wixel::toggle*>(find_item(base_id_ + id_record, wixel::item_type::toggle));
    if (!toggle || !get_recorder())
        return;
    repository* current = current_repository();
    const record_outcome outcome = toggle_recording(*get_recorder(), current && current->is_enabled(), wanted);
    // The toggle shows the outcome, not the request: if a start is wanted but outcome.recording is
    // false, it goes back to off with record_look.
    show_record_state(outcome.recording);
    if (!outcome.message.empty())
        show_information_box(outcome.message.c_str(), false, false);
}

void main_view::stop_recording_and_tell()
{
    if (const std::string text = stop_recording_and_report(); !text.empty())
        show_information_box(text.c_str(), false, false);
}

// Returns an empty text when nothing was being recorded, which callers take as nothing to show.
// Otherwise the toggle goes back to idle and the message is left to the caller, who can join it
// with another.
std::string main_view::stop_recording_and_report()
{
    if (!get_recorder() || !get_recorder()->is_recording())
        return "";
    const record_outcome outcome = monitoring::stop_recording(*get_recorder());
    show_record_state(false);
    return outcome.message;
}

void main_view::show_record_state(bool recording)
{
    auto* toggle = dynamic_cast<wixel::toggle*>(find_item(base_id_ + id_record, wixel::item_type::toggle));
    if (!toggle)
        return;
    // A look change resizes the toggle: it keeps its size.
    const wixel::extent size = toggle->size();
    toggle->set_look(recording ? stop_look : record_look);
    toggle->set_value(recording);
    toggle->set_size(size);
}

void main_view::reset_data()
{
    view_data& data = get_data();
    {
        // Held only while the entries are cleared. The request for the rows follows after release
        // and is carried out by a later update().
        std::lock_guard<std::recursive_mutex> guard(data.lock);
        data.clear_entries();
    }
    core_->request_hierarchy(hierarchy_flags::clear_rows);
}

void main_view::go_to_slider_frame()
{
    wixel::container* profiling = find_profiling_widget();
    if (!profiling || !profiling->get_item(base_id_ + id_frame_slider, wixel::item_type::slider))
        return;
    const double value = profiling->get_slider_value(base_id_ + id_frame_slider);
    const std::unique_ptr<hierarchy_list_port> list = list_port();
    if (!go_to_frame(*core_, *list, value))
        return;
    // A typed frame past either end shows the end's frame: so does the slider.
    // Within the range it keeps what it was given, so a fine drag goes on.
    const playback_controls shown = make_playback_controls(get_data());
    // Written as a negation so that NaN, for which both comparisons are false, also puts the
    // slider back. With a range of 0 to 99, a value of 120 is replaced by the shown frame, while
    // 42.4 stays as given.
    if (!(value >= shown.slider_min && value <= shown.slider_max))
        apply_frame_slider(*profiling, base_id_ + id_frame_slider, shown);
}

void main_view::set_plot_maximum()
{
    wixel::container* plot = wixel::container::as_container(find_item(base_id_ + id_plot, wixel::item_type::widget));
    if (!plot)
        return;
    wixel::item* field = plot->get_item(base_id_ + id_plot_max, wixel::item_type::label);
    // A refused text is replaced by the first scale text worked out from the current limits, so
    // the field does not keep an entry that has no effect.
    if (field && set_max_from_text(get_plots(), field->get_name()) == max_change::refused)
        field->set_label(scale_texts(get_plots().get_y_min(), get_plots().get_y_max(), plot_scale_intervals).front());
    if (wixel::container* scale = wixel::container::as_container(plot->get_item(base_id_ + id_scale, wixel::item_type::widget)))
        fill_scale(get_plots(), *scale, base_id_);
}

void main_view::choose_plot_column(std::int32_t column)
{
    wixel::container* plot = wixel::container::as_container(find_item(base_id_ + id_plot, wixel::item_type::widget));
    if (!plot)
        return;
    wixel::container* scale = wixel::container::as_container(plot->get_item(base_id_ + id_scale, wixel::item_type::widget));
    // The order matters: preset_plot_column() comes last because it acts on the plot, so a missing
    // scale or menu leaves the plot as it was.
    if (!scale || !plot->get_menu() || !preset_plot_column(get_plots(), column))
        return;
    fill_scale(get_plots(), *scale, base_id_);
    rebuild_column_menu(*plot);
}

// The hook, if set, takes the text instead of a message box. With neither a hook nor a current
// interface the text is dropped.
void main_view::show_information_box(const char* text, bool fixed, bool modal)
{
    if (information_box_hook_) {
        information_box_hook_(text, fixed, modal);
        return;
    }
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    if (!ui)
        return;
    // The box is a raw pointer, so its lifetime token is tested before the pointer is used. A box
    // still visible with the same text is popped up again; a closed one or a different text leads
    // to a new box.
    if (!information_box_.alive.expired() && information_box_.box->visible() && information_box_.text == text) {
        wixel::popup_alone(*ui, information_box_.box, false);
        return;
    }
    wixel::message_box_button ok;
    ok.text = "OK";
    ok.value = 0;
    ok.key = 13;
    auto* box = new wixel::message_box("Information Box", text, wixel::invalid_id, {0, 0}, modal, ok, nullptr);
    box->set_fixed(fixed);
    wixel::popup_alone(*ui, box, true);
    information_box_ = {box, box->lifetime(), text};
}

}  // namespace kelo::monitoring
