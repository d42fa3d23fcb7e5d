#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/font/font_manager.h"
#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/font_text_metrics.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/system_ui_platform.h"
#include "kelo/gl/ui/wixel/tooltip_widget.h"

#include <algorithm>

namespace kelo::wixel {

wixel_interface::wixel_interface()
    : platform_(std::make_unique<system_ui_platform>()), metrics_(std::make_unique<font_text_metrics>()),
      item_makers_(builtin_item_makers()),
      scroll_bar_maker_([](bool vertical) -> std::unique_ptr<item> { return make_scroll_bar_slider(vertical); }),
      default_font_{font_manager::default_font_name, font_manager::default_font_size, 1.0f, false}
{
    current_ = this;
}

wixel_interface::~wixel_interface()
{
    // Items that go now find no interface to report to.
    current_ = nullptr;
    if (window_input_registered_)
        if (gl::gl_window_manager* manager = gl::gl_window_manager::instance())
            if (manager->get_window_input() == this)
                manager->set_window_input(nullptr);
    const std::vector<container*> tops = std::move(top_containers_);
    const std::vector<container*> popups = std::move(popups_);
    for (container* top : tops)
        delete top;
    for (container* popup : popups)
        delete popup;
    delete tooltip_widget_;
    if (font_switch_registered_)
        if (font_manager* fonts = font_manager::instance())
            fonts->set_program_switch(nullptr);
}

wixel_interface* wixel_interface::current()
{
    return current_;
}

void wixel_interface::set_platform(std::unique_ptr<ui_platform> platform)
{
    if (platform)
        platform_ = std::move(platform);
}

void wixel_interface::set_text_metrics(std::unique_ptr<text_metrics> metrics)
{
    if (metrics)
        metrics_ = std::move(metrics);
}

std::optional<extent> wixel_interface::get_skin_tile_size(std::int32_t skin_type, std::int32_t state) const
{
    if (skin_tile_lookup_)
        return skin_tile_lookup_(skin_type, state);
    const auto* tiled = dynamic_cast<const gl::texture_tiled*>(skin_.get_texture(skin_type, state));
    if (!tiled)
        return std::nullopt;
    return extent{tiled->get_tile_width(), tiled->get_tile_height()};
}

void wixel_interface::bring_to_front(container* top)
{
    if (top)
        set_foreground_container(top);
}

void wixel_interface::cancel_drag()
{
    if (drop_target_)
        drop_target_->drag_leave();
    drop_target_ = nullptr;
    drag_ = drag_data();
    drag_in_progress_ = false;
    drop_allowed_ = false;
}

void wixel_interface::forget_item(item* dying)
{
    // Its lifetime token has expired: what follows calls nothing on it.
    if (hover_item_ == dying)
        hover_item_ = nullptr;
    if (tooltip_owner_ == dying)
        tooltip_owner_ = nullptr;
    if (active_popup_ == dying) {
        active_popup_ = nullptr;
        // A contextual menu that goes leaves no menu open behind it.
        if (!open_menu_bar_)
            menu_open_ = false;
    }
    if (open_menu_bar_ == dying) {
        open_menu_bar_ = nullptr;
        menu_open_ = false;
    }
    for (item** bar : {&top_bar_, &second_bar_, &bottom_bar_})
        if (*bar == dying)
            *bar = nullptr;
    if (drop_target_ == dying) {
        // The target is going: it gets no drag_leave.
        drop_target_ = nullptr;
        drop_allowed_ = false;
    }
    if (drag_in_progress_ && drag_.source_item == dying)
        cancel_drag();
    else if (drag_.source_item == dying)
        drag_.source_item = nullptr;
    if (tooltip_widget_ == dying)
        tooltip_widget_ = nullptr;
    // A pop-up deleted while open closes now and gives back the focus it
    // held; a kept item that dies is simply not given anything back.
    pop_up_closed(dying);
    if (displaced_editor_ == dying)
        displaced_editor_ = nullptr;
    if (focus_item_ == dying) {
        // The dying item gets no focus_out; its parent takes the focus. One
        // taken out to be deleted has none: the focus is nowhere until the
        // pop-up it was in gives it back, and what waits for it still waits.
        item* parent = dying->get_parent();
        move_focus(parent, parent ? focus_move::given : focus_move::left_nowhere);
    }
    // A top container or pop-up deleted by its user is no longer the interface's to delete.
    for (auto* list : {&top_containers_, &popups_})
        if (const auto found = std::find(list->begin(), list->end(), dying); found != list->end())
            list->erase(found);
}

}  // namespace kelo::wixel
