/*
 * Builds what the user sees of the program: the top widget with the view's container inside it,
 * the unprompted quit shortcut, and the quit and About boxes. Nothing here quits or opens anything
 * itself. Buttons and the shortcut carry an event id, and application::wixel_event acts on the
 * event when it comes back. Each function that needs the interface fetches it anew and does
 * nothing when there is none. start binds the callbacks first, then calls fill_gui, then
 * add_quit_shortcut.
 */
#include "libs/zandor_monitoring/application.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/icon.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/line.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/virtual_keys.h"

namespace kelo {

namespace {

constexpr const char* product_version = "1.0.0";
constexpr const char* product_line_1 = "Live CPU and GPU profiling of networked hosts";
constexpr const char* product_line_2 = "Recording and playback of profiler frames";
constexpr const char* contact_line = "Built from the zandor_monitoring sources";

constexpr std::int32_t key_enter = 13;
constexpr std::int32_t key_escape = 27;
constexpr std::int32_t key_q = 81;

// The event of an answer that acts: a click with the id and values.
wixel::event answer_event(std::int32_t id, std::int32_t value)
{
    wixel::event e(0, id, value);
    e.event_type = wixel::event_kind::activation;
    e.b_value = true;
    return e;
}

}  // namespace

void application::fill_gui()
{
    wixel::wixel_interface* ui = wixel::wixel_interface::instance();
    if (ui == nullptr)
        return;
    // A top widget that already exists is kept with its settings; only its bar height and hotspot
    // size are set again.
    wixel::container* top = top_widget();
    if (top == nullptr) {
        auto* made = new wixel::widget(program_name, top_widget_id, true, true, true, {0, 0});
        ui->insert_container(made);
        ui->set_foreground_container(top_widget_id);
        ui->set_window_selection(false);
        ui->wheel_zoom_enabled = false;
        // Both buttons report to wixel_event under top_widget_id. Collapsing minimises the real
        // window and restores this widget; closing shows the quit box and keeps the widget shown.
        made->set_minimizable(true);
        made->set_closable(true, 12);
        made->set_position(0, 0);
        made->set_items_alignment(1);
        top = made;
    }
    top->set_bar_height(title_bar_height);
    top->set_hotspot_size(title_bar_height);

    // fit_window finds the view by this id and measures it to size the window; without such a
    // widget it returns early and the window is never fitted. The base of 1000 also lies clear of
    // the command ids, 3 to 11, so ids counted up from it reach the view through wixel_event's
    // default case.
    auto* view_container = new wixel::widget("", view_base_id, true, false, true, {0, 0});
    top->insert_item(view_container);
    view_->fill_gui(view_base_id, view_container);
    view_->show(true);
}

void application::add_quit_shortcut()
{
    wixel::wixel_interface* ui = wixel::wixel_interface::instance();
    if (ui == nullptr)
        return;
    wixel::shortcut quit;
    quit.key_code = key_q;
    quit.ctrl = true;
    quit.alt = true;
    quit.shift = true;
    quit.key_state_mask = 1u << 1;  // the first press
    quit.target_id = quit_id;
    quit.name = "Quit (no prompt)";
    quit.context = "Global";
    ui->add_global_shortcut(quit);
}

void application::show_quit_box()
{
    wixel::wixel_interface* ui = wixel::wixel_interface::instance();
    if (ui == nullptr)
        return;
    wixel::message_box_button yes;
    yes.text = "Yes";
    yes.value = 1;
    // The 1 matters: wixel_event ignores a quit_id event whose i_value is 0.
    yes.action = answer_event(quit_id, 1);
    yes.key = key_enter;
    // Cancel only closes the box: its record is never sent.
    wixel::message_box_button cancel;
    cancel.text = "Cancel";
    cancel.value = 0;
    cancel.key = key_escape;

    auto* box = new wixel::message_box("Confirmation Box", std::string("Quit ") + program_name + " ?",
                                       wixel::invalid_id, {0, 0}, true, yes, cancel, nullptr);
    box->set_fixed(false);
    wixel::popup_alone(*ui, box, true);
}

void application::about()
{
    wixel::wixel_interface* ui = wixel::wixel_interface::instance();
    if (ui == nullptr)
        return;
    wixel::message_box_button ok;
    ok.text = "OK";
    // OK names no command of the program, so invalid_id stands where Yes in the quit box has
    // quit_id.
    ok.action = answer_event(wixel::invalid_id, 0);
    ok.key = key_enter;

    auto* box = new wixel::message_box("About QOR Olvane Montitoring", "", wixel::invalid_id, {0, 0}, true, ok,
                                       fill_about());
    box->set_fixed(true);
    wixel::popup_alone(*ui, box, true);
}

wixel::widget* application::fill_about()
{
    auto* content = new wixel::widget("", wixel::invalid_id, true, false, true, {0, 0});

    // The texture is made when About is first opened, since it needs the GL context, and is reused
    // by later boxes until the destructor deletes it. With no logo loaded the pixels are null and
    // nothing is uploaded.
    if (logo_.get_pixels() != nullptr && !logo_texture_.is_valid())
        logo_texture_.allocate(static_cast<std::int32_t>(logo_.get_width()),
                               static_cast<std::int32_t>(logo_.get_height()), logo_.get_pixels(), GL_RGBA, GL_RGBA,
                               GL_UNSIGNED_BYTE);
    auto* logo = new wixel::icon("", wixel::invalid_id);
    logo->set_texture(logo_texture_, false);
    logo->maintain_aspect_ratio(true);
    logo->set_size(100, 44);
    content->insert_item(logo);

    const auto add_label = [content](const std::string& text) {
        wixel::label line(text, wixel::invalid_id);
        content->insert_item(line);
    };
    add_label(program_name);
    // The std::string is needed because two character pointers cannot be added; the line reads
    // "Version 1.0.0".
    add_label(std::string("Version ") + product_version);
    add_label(product_line_1);
    add_label(product_line_2);
    content->insert_item(wixel::line("", wixel::invalid_id));
    add_label(contact_line);
    return content;
}

}  // namespace kelo
