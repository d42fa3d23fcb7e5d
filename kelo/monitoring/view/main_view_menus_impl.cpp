/*
 * Fills the menu bars of the view's containers and builds the context menu for rows. Entries are
 * told apart by numeric ids, offsets added to base_id_, while items that need no id of their own
 * get invalid_id. Most menus have fixed entries, whereas the plot's column menu is rebuilt from
 * the current column so that its caption can follow that choice.
 */
#include "kelo/monitoring/view/main_view.h"

#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/menu.h"
#include "kelo/gl/ui/wixel/menu_button.h"
#include "kelo/monitoring/view/view_commands.h"

#include <memory>

namespace kelo::monitoring {

namespace {

using wixel::invalid_id;

wixel::menu_button entry(const std::string& name, std::int32_t id)
{
    return wixel::menu_button(name, id);
}

}  // namespace

void main_view::fill_view_menu(wixel::container& profiling)
{
    auto bar = wixel::make_shared_item<wixel::menu>("", invalid_id);
    auto* file = new wixel::contextual_menu("File", base_id_ + id_file_menu, nullptr);
    file->insert_item(entry("Open Recording", base_id_ + id_open_recording));
    file->insert_item(entry("Resume live preview", base_id_ + id_resume_live));
    bar->insert_item(file);
    auto* settings = new wixel::contextual_menu("Settings", base_id_ + id_settings_menu, nullptr);
    settings->insert_item(entry("Network Settings", base_id_ + id_network_settings));
    bar->insert_item(settings);
    profiling.set_menu(bar);
}

// The height is read after the menu is inserted and attached, so the returned value is that of the
// filled bar.
std::int32_t main_view::fill_actions_menu(wixel::container& hierarchy)
{
    auto bar = wixel::make_shared_item<wixel::menu>("", base_id_ + id_actions_menu_bar);
    auto* actions = new wixel::contextual_menu("Actions:", invalid_id, nullptr);
    actions->insert_item(entry("Activate all profilers", base_id_ + id_activate_all));
    actions->insert_item(entry("Deactivate all profilers", base_id_ + id_deactivate_all));
    actions->insert_item(entry("Show plot profilers", base_id_ + id_show_plotted));
    actions->insert_item(entry("Show active profilers", base_id_ + id_show_active));
    actions->insert_item(entry("Show all profilers", base_id_ + id_show_all));
    bar->insert_item(actions);
    hierarchy.set_menu(bar);
    return bar->height();
}

std::shared_ptr<wixel::container> main_view::make_row_menu()
{
    auto rows = wixel::make_shared_item<wixel::contextual_menu>("", base_id_ + id_row_menu, nullptr);
    rows->insert_item(entry("Plot/unplot", base_id_ + id_plot_toggle));
    rows->insert_item(entry("Activate/deactivate", base_id_ + id_toggle_selected));
    rows->insert_item(entry("Activate recursively", base_id_ + id_enable_selected));
    rows->insert_item(entry("Deactivate others", base_id_ + id_isolate_selected));
    return rows;
}

void main_view::fill_plot_menu(wixel::container& plot)
{
    auto bar = wixel::make_shared_item<wixel::menu>("", base_id_ + id_plot_menu_bar);
    // Attached before the rebuild, because rebuild_column_menu fetches the bar back through
    // get_menu and does nothing when there is none.
    plot.set_menu(bar);
    rebuild_column_menu(plot);
}

void main_view::rebuild_column_menu(wixel::container& plot)
{
    auto bar = std::dynamic_pointer_cast<wixel::menu>(plot.get_menu());
    if (!bar)
        return;
    // Emptied first so that a repeated call replaces the column menu instead of adding a second
    // one beside it.
    bar->clear_menu();
    const std::int32_t column = get_plots().get_column();
    // A column outside 0 to column_count - 1 falls back to the label at index 4: column 0 gives
    // index 0, column -1 gives index 4.
    const std::size_t shown = column >= 0 && column < plot_view::column_count ? static_cast<std::size_t>(column) : 4;
    auto* columns = new wixel::contextual_menu(plot_column_labels[shown], base_id_ + id_column_menu, nullptr);
    // Ids run on from id_first_column in name order, so the third name (k = 2) gets base_id_ +
    // id_first_column + 2.
    for (std::size_t k = 0; k < plot_column_names.size(); ++k)
        columns->insert_item(entry(plot_column_names[k], base_id_ + id_first_column + static_cast<std::int32_t>(k)));
    bar->insert_item(columns);
}

}  // namespace kelo::monitoring
