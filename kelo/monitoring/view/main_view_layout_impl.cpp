/*
 * Builds the widget tree of the monitoring view: a control bar with live and playback controls,
 * and below it a panel that holds the hierarchy and the plot. fill_gui() stores the base id first,
 * since the other steps derive their ids from it, and those ids are how events and later lookups
 * find the widgets. Several sizes are read from containers already partly filled, so the order of
 * insertions is part of the layout. At the end it fixes the size limits and registers the network
 * shortcut and the server refresh.
 */
#include "kelo/monitoring/view/main_view.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/shortcut.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/monitoring/view/playback_controls.h"
#include "kelo/monitoring/view/plot_panel.h"
#include "kelo/monitoring/view/view_commands.h"

namespace kelo::monitoring {

namespace {

using wixel::invalid_id;

// Scroll bar modes as the view sets them: "on" keeps the bar away.
constexpr std::int32_t bar_off = wixel::container::scroll_when_needed;
constexpr std::int32_t bar_on = wixel::container::scroll_never;

constexpr wixel::rgba header_grey{0.7, 0.7, 0.7, 1.0};
constexpr std::int32_t header_icon = 15;
constexpr std::int32_t transparent_icon = 57;
constexpr std::int32_t no_close_skin = 12;
constexpr std::int32_t plain_button = 1;
constexpr std::int32_t previous_look = 30;
constexpr std::int32_t next_look = 31;
// The list's columns start at this offset, and the spacer beside the search field fills the header
// up to it. Both use this constant so that the headings stand above their columns.
constexpr std::int32_t list_column_offset = 384;
// The column headings are given the same width as a literal 80, so a change here needs one there
// too.
constexpr std::int32_t list_column_width = 80;
// The "Profiling" widget's resize grip, at its lower right corner.
constexpr std::int32_t profiling_grip = 20;

wixel::widget* make_widget(const std::string& name, std::int32_t id, bool title_bar)
{
    return new wixel::widget(name, id, true, title_bar, true, {});
}

// A gap in a header row: a label with no text, a transparent icon and the header's grey. It has
// invalid_id because nothing looks it up.
wixel::label make_spacer(std::int32_t width)
{
    wixel::label spacer("", invalid_id);
    spacer.set_label_icon(transparent_icon);
    spacer.set_colors(header_grey, header_grey);
    spacer.set_size(width, 16);
    return spacer;
}

wixel::label make_header_label(const std::string& text, std::int32_t width)
{
    wixel::label header(text, invalid_id);
    header.set_label_icon(header_icon);
    header.set_colors(header_grey, header_grey);
    header.set_size(width, 16);
    return header;
}

// The inner spacing of 2 set here enters the widths of the headings that span several columns.
wixel::widget* make_header_row()
{
    wixel::widget* row = make_widget("", invalid_id, false);
    row->set_colors(header_grey, header_grey);
    row->set_items_layout(1);
    row->set_items_alignment(0);
    row->set_scroll_modes(bar_on, bar_on);
    row->set_inner_spacing(2);
    row->set_edge_margin(0);
    return row;
}

}  // namespace

void main_view::fill_gui(std::int32_t base, wixel::container* parent)
{
    // The ids are stored before the test of parent, so a call without a parent still sets the base
    // for later lookups but builds nothing.
    base_id_ = base;
    hierarchy_->set_base_id(base);
    if (!parent)
        return;
    wixel::widget* profiling = make_widget("Profiling", base + id_profiling, false);
    parent->insert_item(profiling);
    profiling->set_items_layout(0);
    profiling->set_items_alignment(1);
    profiling->set_bar_height(18);
    profiling->set_hotspot_size(profiling_grip);
    profiling->set_maximizable(false);
    profiling->set_resizable(true);
    profiling->set_scroll_modes(bar_on, bar_on);

    // A menu the widget already has is kept; only a missing one is filled.
    if (!profiling->get_menu())
        fill_view_menu(*profiling);

    fill_control_bar(*profiling);

    wixel::widget* panel = make_widget("", base + id_panel, false);
    panel->set_items_layout(1);
    panel->set_inner_spacing(2);
    panel->set_edge_margin(0);
    panel->set_resizable(false);
    panel->set_maximizable(false);
    panel->set_hotspot_size(20);
    panel->set_scroll_modes(bar_on, bar_on);
    panel->set_items_alignment(1);
    profiling->insert_item(panel);

    fill_hierarchy(*panel);
    fill_plot(*panel);

    // Done after the content is in, because the present size becomes the minimum. Minimum and
    // maximum width are equal, so only the height can change: a widget of 1480 by 700 keeps its
    // width and cannot go below 700.
    profiling->set_min_size(profiling->width(), profiling->height());
    profiling->set_max_size(profiling->width(), profiling->max_size().height);
    add_network_shortcut(profiling->get_id());
    // Stored for update(), which calls it after the server list has changed, so the rows are
    // rebuilt there and not in the callback that reports the change.
    set_servers_refresh([this] { rebuild_server_rows(); });
}

void main_view::fill_control_bar(wixel::container& profiling)
{
    const std::int32_t base = base_id_;
    wixel::widget* bar = make_widget("", base + id_control_bar, false);
    bar->set_items_layout(0);
    bar->set_items_alignment(1);
    bar->set_scroll_modes(bar_on, bar_on);
    bar->set_closable(false, no_close_skin);
    bar->set_minimizable(true);
    bar->set_resizable(false);
    bar->set_auto_resize(true);
    bar->set_bar_height(18);

    wixel::widget* live = make_widget("", base + id_live_controls, false);
    live->set_items_layout(1);
    live->set_items_alignment(1);
    live->set_scroll_modes(bar_on, bar_on);
    auto* enable_toggle = new wixel::toggle("Enable", base + id_enable, false);
    enable_toggle->set_size(100, enable_toggle->height());
    // Starts switched on: update() reads this value and enables a repository that is still off,
    // unless a recording is playing.
    enable_toggle->set_value(true);
    live->insert_item(enable_toggle);
    auto* record_toggle = new wixel::toggle("", base + id_record, false);
    record_toggle->set_look(record_look);
    // Takes the height the live row has at this point, with only the Enable toggle in it.
    // Inserting the toggles in another order could change this size.
    record_toggle->set_size(100, live->height());
    live->insert_item(record_toggle);
    auto* reset = new wixel::button("Reset", base + id_reset);
    reset->set_appearance(plain_button);
    reset->set_size(100, reset->height());
    live->insert_item(reset);
    bar->insert_item(live);

    wixel::widget* playback = make_widget("", base + id_playback_controls, false);
    playback->set_items_layout(1);
    playback->set_items_alignment(1);
    playback->set_scroll_modes(bar_on, bar_on);
    // Playback controls start disabled; update_controls() enables them once a recording is
    // playing.
    playback->set_enabled(false);
    auto* previous = new wixel::button("", base + id_previous_frame);
    previous->set_appearance(previous_look);
    playback->insert_item(previous);
    auto* next = new wixel::button("", base + id_next_frame);
    next->set_appearance(next_look);
    playback->insert_item(next);
    auto* frames = new wixel::slider("", base + id_frame_slider, 0.0, 0.0, idle_slider_max);
    frames->set_text_alignment(0, 0);
    frames->set_slider_precision(0);
    frames->set_slider_edit_precision(0);
    frames->set_min_size(100, frames->height());
    // Read after both buttons are in, so the slider gets what they leave of 1457. If the row is 57
    // wide by then, the slider becomes 1400 wide.
    frames->set_size(1457 - playback->width(), playback->height() - 4);
    playback->insert_item(frames);
    playback->set_enabled(false);
    bar->insert_item(playback);

    profiling.insert_item(bar);
}

void main_view::fill_hierarchy(wixel::container& panel)
{
    const std::int32_t base = base_id_;
    wixel::widget* hierarchy = make_widget("Hierarchy", base + id_hierarchy, true);
    hierarchy->set_items_layout(0);
    hierarchy->set_items_alignment(1);
    hierarchy->set_closable(false, no_close_skin);
    hierarchy->set_minimizable(false);
    hierarchy->set_resizable(false);
    hierarchy->set_bar_height(20);
    hierarchy->set_hotspot_size(20);
    hierarchy->set_scroll_modes(bar_off, bar_on);

    // The menu's height is needed again below, where it enters the hierarchy's minimum height.
    const std::int32_t menu_height = fill_actions_menu(*hierarchy);

    wixel::widget* head = make_widget("Hierarchy", base + id_hierarchy_head, false);
    head->set_automatic_color(false);
    head->set_colors(header_grey, header_grey);
    head->set_items_layout(1);
    head->set_items_alignment(1);
    head->set_inner_spacing(0);
    head->set_edge_margin(0);
    head->set_scroll_modes(bar_on, bar_on);
    wixel::label search_field("", base + id_search);
    search_field.set_editable(true);
    search_field.set_label_icon(wixel::label::search_field_skin);
    search_field.set_label_mode(1, "Search for Profilers");
    search_field.set_size(256, 24);
    head->insert_item(search_field);
    // Read after the search field is in, so the spacer covers just the rest up to the list's first
    // column. With the head 256 wide by then, it is 128.
    head->insert_item(make_spacer(list_column_offset - head->width()));

    wixel::widget* headers = make_widget("", invalid_id, false);
    headers->set_items_layout(0);
    headers->set_items_alignment(1);
    headers->set_scroll_modes(bar_on, bar_on);
    wixel::widget* sides = make_header_row();
    sides->insert_item(make_spacer(80));
    // A width of 326 equals four columns of 80 with three gaps of 2 between them, so each side's
    // heading spans four column headings of the row below.
    sides->insert_item(make_header_label("CPU (ms)", 326));
    sides->insert_item(make_header_label("GPU (ms)", 326));
    sides->insert_item(make_spacer(80));
    headers->insert_item(sides);
    wixel::widget* columns = make_header_row();
    for (const char* text : plot_column_labels)
        columns->insert_item(make_header_label(text, 80));
    columns->insert_item(make_header_label("Plot", 60));
    headers->insert_item(columns);
    head->insert_item(headers);

    hierarchy->insert_item(head);
    hierarchy->insert_item(make_hierarchy_list());
    // Worked out once the head is complete. With a head of 44, a menu of 20, a margin of 5 and a
    // spacing of 4, the minimum is 44 + 20 + 5 + 16 + 78 = 163.
    const std::int32_t h = head->height() + menu_height + hierarchy->get_edge_margin() +
                           4 * hierarchy->get_inner_spacing() + 78;
    hierarchy->set_min_size(32, h);
    // Only a starting height: relayout_hierarchy() later replaces it, along with the minimum set
    // above, by the room left in the profiling widget.
    hierarchy->set_size(hierarchy->width(), 370);
    panel.insert_item(hierarchy);
}

wixel::item* main_view::make_hierarchy_list()
{
    auto* rows = new wixel::list("", base_id_ + id_list, true, false, true, {});
    // Several rows can be selected at once, which the commands on selected rows rely on when they
    // ask the port for a set of ids.
    rows->set_items_selection_mode(wixel::list::multiple_selection);
    rows->set_items_alignment(1);
    rows->set_inner_spacing(0);
    rows->set_edge_margin(0);
    rows->set_items_size(200, 16);
    rows->set_scroll_modes(bar_on, bar_off);
    rows->set_column_layout(list_column_offset, list_column_width);
    rows->set_indentation(row_look::width_per_level);
    rows->set_max_indentation(row_look::max_indentation);
    if (auto menu = make_row_menu())
        rows->set_items_contextual_menu(std::move(menu));
    return rows;
}

void main_view::fill_plot(wixel::container& panel)
{
    const std::int32_t base = base_id_;
    wixel::widget* plot = make_widget("Plot", base + id_plot, true);
    // Size, minimum and maximum are the same, so the plot keeps its extent whatever room the panel
    // has.
    plot->set_size(plot_widget_width, plot_widget_height);
    plot->set_min_size(plot_widget_width, plot_widget_height);
    plot->set_max_size(plot_widget_width, plot_widget_height);
    plot->set_minimizable(false);
    plot->set_closable(false, no_close_skin);
    plot->set_resizable(false);
    plot->set_bar_height(20);
    plot->set_hotspot_size(20);
    plot->set_edge_margin(0);
    plot->set_inner_spacing(0);
    plot->set_items_layout(1);

    wixel::widget* scale = make_widget("", base + id_scale, false);
    scale->set_edge_margin(0);
    scale->set_inner_spacing(0);
    plot->insert_item(scale);
    // Filled after it has been inserted. A new maximum or column preset later finds this widget by
    // id_scale and fills it again.
    fill_scale(get_plots(), *scale, base);

    wixel::widget* area = make_widget("", base + id_plot_area, false);
    area->set_edge_margin(0);
    area->set_inner_spacing(0);
    // Its scroll bar spans the curves, no grip beside it, but ends short of
    // the "Profiling" widget's grip, which lies over the plot's lower right
    // corner: a press on the bar's right button scrolls.
    area->set_resizable(false);
    area->set_h_scroll_end_room(profiling_grip);
    plot->insert_item(area);
    fill_plot_area(get_plots(), *area);

    // The column menu must exist for choose_plot_column(), which does nothing when the plot has no
    // menu.
    fill_plot_menu(*plot);
    panel.insert_item(plot);
}

// Registers Ctrl+Alt+N for the given container. Without a current interface there is nowhere to
// register it, and the view works on without the shortcut.
void main_view::add_network_shortcut(std::int32_t container_id)
{
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    if (!ui)
        return;
    wixel::shortcut record;
    record.key_code = 'N';
    record.ctrl = true;
    record.alt = true;
    record.shift = false;
    record.key_state_mask = 1u << 1;
    // The same id as the network settings command, so the shortcut leads to the branch of
    // wixel_event() that opens the dialog.
    record.target_id = base_id_ + id_network_settings;
    record.text = "";
    record.name = "Show Profiler Network Settings";
    record.context = "Profiler";
    record.allowed_while_locked = false;
    ui->add_shortcut(container_id, record);
}

}  // namespace kelo::monitoring
