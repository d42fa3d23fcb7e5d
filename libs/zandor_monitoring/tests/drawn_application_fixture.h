#pragma once

#include "kelo/directory_registry.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/system/virtual_keys.h"
#include "kelo/tests/support/temp_folder.h"
#include "libs/zandor_monitoring/application.h"
#include "libs/zandor_monitoring/tests/fakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kelo::test {

inline constexpr std::uint64_t tick_ms = 16;

// Ticks as the frame loop runs them, 16 ms apart on the interface's clock;
// the frames drawn.
inline int run_ticks(application& app, std::uint64_t& now_ms, const fake_window_state& window, int count)
{
    const int before = window.renders;
    for (int i = 0; i < count; ++i) {
        now_ms += tick_ms;
        app.tick();
    }
    return window.renders - before;
}

// The program with the view it shows, drawn with GL into a hidden window of
// 1280 x 720 at each frame it renders. Tests start with
// KELO_REQUIRE_GL_WINDOW(window_).
class drawn_application_fixture : public wixel::test::gl_draw_fixture<1280, 720> {
protected:
    void SetUp() override
    {
        gl_draw_fixture::SetUp();
        if (!window_.ready())
            return;
        folder_ = std::make_unique<working_folder>(temp_.path());
        directory_registry::instance()->set_directory(directory_registry::skin_key, skin_folder_.path());
        directory_registry::instance()->set_directory(directory_registry::records_key, temp_.path());
        app_ = std::make_unique<application>(desktop_, make_program_view());
        std::string error;
        ASSERT_TRUE(app_->start(error)) << error;
        desktop_.window.on_render = [this] {
            render();
            if (on_frame)
                on_frame();
        };
        ticks(10);
    }
    void TearDown() override
    {
        app_.reset();
        folder_.reset();
        gl_draw_fixture::TearDown();
    }

    int ticks(int count) { return run_ticks(*app_, platform_.now_ms, desktop_.window, count); }

    // Input as the window sends it, and what it is aimed at.
    wixel::item* find(std::int32_t offset, std::int32_t type)
    {
        return ui_->get_item(application::view_base_id + offset, type);
    }
    // The view's field at that offset from its base id.
    wixel::label* field(std::int32_t offset)
    {
        return dynamic_cast<wixel::label*>(find(offset, wixel::item_type::label));
    }
    static wixel::point centre_of(const wixel::item& it)
    {
        return it.global_position() + wixel::point{it.width() / 2, it.height() / 2};
    }
    void click_at(wixel::point p, int button = 0)
    {
        ui_->mouse_input(p.x, p.y, button, 0);
        ui_->mouse_input(p.x, p.y, button, 1);
    }
    // A click as the user gives it, a little inside the field's left end.
    void click_into(const wixel::label& l) { click_at(l.global_position() + wixel::point{6, l.height() / 2}); }
    void press_key(int key)
    {
        ui_->keyboard_event(key, 1);
        ui_->keyboard_event(key, 3);
    }
    // Ctrl+F4: the keys that ask to quit.
    void press_quit_keys()
    {
        platform_.keys = {true, false, false};
        press_key(vk::f4);
        platform_.keys = {};
    }
    // Each key: down, its character, up. A letter's key is the capital's
    // code: the small letters' codes are function and number-pad keys (r is
    // F3).
    void type(const std::string& text)
    {
        for (const char c : text) {
            const int key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
            ui_->keyboard_event(key, 1);
            ui_->treat_char_input(c);
            ui_->keyboard_event(key, 3);
        }
    }
    // A click on the menu of that name in the menu bar of the view's window
    // at that offset, then on its entry at that offset (none for 0).
    void choose(std::int32_t holder, const std::string& name, std::int32_t entry)
    {
        auto* window = dynamic_cast<wixel::container*>(find(holder, wixel::item_type::widget));
        ASSERT_TRUE(window && window->get_menu());
        for (wixel::item* title : window->get_menu()->get_children())
            if (title->get_name() == name)
                click_at(centre_of(*title));
        auto* menu = dynamic_cast<wixel::contextual_menu*>(ui_->get_active_popup());
        ASSERT_NE(menu, nullptr) << name;
        if (entry == 0)
            return;
        wixel::item* chosen = menu->get_entries()->get_item(application::view_base_id + entry, 0);
        ASSERT_NE(chosen, nullptr) << name;
        click_at(centre_of(*chosen));
    }
    // A recording of that many frames, opened as the File menu opens one.
    void load_recording(int frames)
    {
        const std::string pair = monitoring::test::record_fixture_pair(frames);
        ASSERT_FALSE(pair.empty());
        load_recording(pair);
    }
    // The recording at that path, opened as the File menu opens one.
    void load_recording(const std::string& path)
    {
        wixel::event load(0, application::view_base_id + monitoring::main_view::id_load_recording_path, 0);
        load.event_type = wixel::event_kind::activation;
        load.b_value = true;
        load.s_value = path;
        ui_->catch_event(load);
        ticks(70);
    }
    // The last box opened, while the interface holds it.
    wixel::message_box* last_box()
    {
        const auto& boxes = ui_->get_popups();
        return boxes.empty() ? nullptr : dynamic_cast<wixel::message_box*>(boxes.back());
    }

    temp_folder temp_;
    std::unique_ptr<working_folder> folder_;
    fake_platform desktop_;
    std::unique_ptr<application> app_;
    // Run after each frame drawn.
    std::function<void()> on_frame;
};

}  // namespace kelo::test
