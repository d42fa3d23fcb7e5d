/*
 * Builds the network settings dialog and carries its edits to the manager's mesh network. The
 * dialog is created on first use and afterwards found again by its id, then refreshed and brought
 * to the front. Edits arrive as events, pass through the apply functions of the dialog model, and
 * the field is then set to whatever text the model returns. The handlers find widgets by id and
 * hold no pointers to them between calls, and each entry point first checks that a manager is
 * present.
 */
#include "kelo/monitoring/view/main_view.h"

#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/line.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/monitoring/view/network_dialog_model.h"
#include "kelo/string_utils.h"

namespace kelo::monitoring {

namespace {

using wixel::invalid_id;

constexpr std::int32_t value_label_icon = 15;
constexpr std::int32_t dialog_min_width = 170;

// Builds a caption with an editable field beside it. Only the field gets the given id, because
// that is the item the handlers and the refresh look up; the caption and the row itself stay at
// invalid_id.
wixel::widget* make_setting_row(const std::string& caption, const std::string& value, std::int32_t id,
                                std::int32_t width)
{
    auto* row = new wixel::widget("", invalid_id, true, false, true, {});
    row->insert_item(wixel::label(caption, invalid_id));
    wixel::label field(value, id);
    field.set_editable(true);
    field.set_label_icon(value_label_icon);
    field.set_label_mode(0);
    field.set_size(width, field.height());
    row->insert_item(field);
    return row;
}

}  // namespace

void main_view::open_network_dialog()
{
    if (!manager_) {
        show_information_box(no_network_text, false, false);
        return;
    }
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    if (!ui)
        return;
    // An existing dialog is reused, since a second one would repeat the same ids and make lookups
    // by id ambiguous. It is refreshed before it is shown, so it doesn't appear with old values.
    if (auto* dialog = wixel::container::as_container(ui->get_item(base_id_ + id_network_dialog, wixel::item_type::widget))) {
        refresh_network_dialog();
        dialog->show();
        ui->set_foreground_container(dialog);
        return;
    }
    auto* dialog = new wixel::widget("Profiler Network Settings", base_id_ + id_network_dialog, true, true, false, {});
    dialog->set_min_size(dialog_min_width, dialog->height());
    dialog->set_inner_spacing(10);
    dialog->set_edge_margin(8);
    dialog->insert_item(wixel::label("Connected Servers:", invalid_id));
    dialog->insert_item(new wixel::widget("Servers", base_id_ + id_servers_area, true, false, true, {}));
    dialog->insert_item(wixel::line("", invalid_id));
    auto* advanced = new wixel::widget("Advanced Settings", base_id_ + id_advanced_settings, true, true, true, {});
    advanced->set_minimizable(true);
    advanced->set_edge_margin(0);
    advanced->set_inner_spacing(10);
    // Read once before any row is inserted, so both fields get the same width.
    const std::int32_t width = advanced->width();
    advanced->insert_item(make_setting_row("Multicast Address:", manager_->get_mesh_network().get_multicast_ip(),
                                           base_id_ + id_multicast_address, width));
    advanced->insert_item(make_setting_row("Communication Port: ",
                                           string_utils::to_string<unsigned short>(manager_->get_mesh_network().get_port()),
                                           base_id_ + id_port, width));
    advanced->minimize();
    dialog->insert_item(advanced);
    ui->insert_container(dialog);
    ui->set_item_centered(dialog);
    // The refresh looks the dialog up by id and returns when it isn't found, so it has to follow
    // the insertion. It also fills the server area, which is still empty at this point.
    refresh_network_dialog();
}

void main_view::refresh_network_dialog()
{
    // Without an open dialog there is nothing to update, so this can be called at any time.
    if (!manager_ || !find_item(base_id_ + id_network_dialog, wixel::item_type::widget))
        return;
    rebuild_server_rows();
    const network::mesh_network& mesh = manager_->get_mesh_network();
    if (wixel::item* address = find_item(base_id_ + id_multicast_address, wixel::item_type::label))
        address->set_label(mesh.get_multicast_ip());
    if (wixel::item* port = find_item(base_id_ + id_port, wixel::item_type::label))
        port->set_label(string_utils::to_string<unsigned short>(mesh.get_port()));
}

void main_view::rebuild_server_rows()
{
    if (!manager_)
        return;
    auto* area = wixel::container::as_container(find_item(base_id_ + id_servers_area, wixel::item_type::widget));
    if (!area)
        return;
    // The rows are built afresh from the mesh network, so the old ones must go first or each
    // refresh would list the hosts again.
    area->clear(true);
    for (const server_row& row : make_server_rows(manager_->get_mesh_network())) {
        // The boxes share one id; the string id is what tells server_toggled which host was
        // changed.
        auto* box = new wixel::toggle(row.label, base_id_ + id_server_toggle, row.value);
        box->set_string_id(row.string_id);
        box->set_tooltip(server_row_tooltip);
        if (row.disabled)
            box->set_look(disabled_server_look);
        area->insert_item(box);
    }
}

void main_view::server_toggled(const wixel::event& e)
{
    if (!manager_)
        return;
    // The mesh network is switched for whichever host was toggled, but the view's own profiling
    // follows only when the result says the host is the local one.
    if (apply_server_toggle(manager_->get_mesh_network(), get_data(), e.string_id,
                            e.b_value))
        enable(e.b_value);
    // Requested for remote hosts too, because switching off a host removes it from the tree the
    // rows are made from.
    core_->request_hierarchy(hierarchy_flags::rebuild_rows | hierarchy_flags::clear_rows);
}

void main_view::multicast_address_changed(const wixel::event& e)
{
    wixel::item* field = find_item(base_id_ + id_multicast_address, wixel::item_type::label);
    if (!manager_ || !field)
        return;
    const setting_answer answer = apply_multicast_address(manager_->get_mesh_network(), e.s_value);
    // Set in both cases: an accepted address is shown as the mesh network reports it, and a
    // refused one is replaced by the address still in use, so the rejected text doesn't stay in
    // the field.
    field->set_label(answer.label_text);
    if (!answer.accepted)
        show_information_box(answer.message.c_str(), false, false);
}

void main_view::port_changed(const wixel::event& e)
{
    wixel::item* field = find_item(base_id_ + id_port, wixel::item_type::label);
    if (!manager_ || !field)
        return;
    // Typing "80" is refused as below 5000, and the label then returns to the port still in use.
    const setting_answer answer = apply_port(manager_->get_mesh_network(), e.s_value);
    field->set_label(answer.label_text);
    if (!answer.accepted)
        show_information_box(answer.message.c_str(), false, false);
}

bool main_view::save_settings(const std::string& path)
{
    // Without a manager the result is false and no file is touched.
    return manager_ && save_view_settings(get_view_lock(), *manager_, path);
}

bool main_view::load_settings(const std::string& path)
{
    return manager_ && load_view_settings(*manager_, path);
}

}  // namespace kelo::monitoring
