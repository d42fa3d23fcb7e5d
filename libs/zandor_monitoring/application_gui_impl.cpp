#include "libs/zandor_monitoring/application.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/log_stream.h"

namespace kelo {

namespace {

// Stands in for the toolkit's window widget until it is there.
class plain_widget : public wixel::container {
public:
    plain_widget(const std::string& name, std::int32_t id, bool bar_visible, bool fixed)
        : container(name, id, true, bar_visible, fixed, {0, 0})
    {
    }
    std::int32_t type() const override { return wixel::item_type::widget; }
};

}  // namespace

void application::fill_gui()
{
    wixel::wixel_interface* ui = wixel::wixel_interface::instance();
    if (ui == nullptr)
        return;
    wixel::container* top = top_widget();
    if (top == nullptr) {
        top = new plain_widget(program_name, top_widget_id, true, true);
        ui->insert_container(top);
        ui->set_foreground_container(top_widget_id);
        ui->set_window_selection(false);
        ui->wheel_zoom_enabled = false;
        top->set_minimizable(true);
        top->set_closable(true, 12);
        top->set_position(0, 0);
        top->set_items_alignment(1);
    }
    top->set_bar_height(title_bar_height);
    top->set_hotspot_size(title_bar_height);

    auto* view_container = new plain_widget("", view_base_id, false, true);
    top->insert_item(view_container);
    view_->fill_gui(view_base_id, view_container);
    view_->show(true);
}

void application::show_quit_box()
{
    WARNING << "application: the quit confirmation box is not available yet";
}

void application::about()
{
    WARNING << "application: the About box is not available yet";
}

wixel::container* application::fill_about()
{
    return nullptr;
}

void application::add_quit_shortcut() {}

}  // namespace kelo
