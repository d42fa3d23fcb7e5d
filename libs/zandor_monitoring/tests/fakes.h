#pragma once

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/event.h"
#include "libs/zandor_monitoring/app_platform.h"
#include "libs/zandor_monitoring/program_view.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelo::test {

// What a fake window was asked to do.
struct fake_window_state {
    window_rect rect;
    int renders = 0;
    int minimized = 0;
    // False while the desktop keeps it minimised or hidden.
    bool shown = true;
    std::string title;
    int icon_width = 0;
    int icon_height = 0;
    std::vector<std::uint8_t> icon_pixels;  // RGBA, as last set
    std::vector<window_rect> moves;  // every request: the rect asked for
    // What a drawn frame does besides: the interface's frame in a test.
    std::function<void()> on_render;
    // The desktop gives what is asked at once; else the rect stays until
    // the test answers.
    bool grants = true;
    // What a request does besides: the size told to the interface, as the
    // desktop's window tells it.
    std::function<void(const window_rect&)> on_request;
    // Notices of the window's size not yet taken by the application.
    std::vector<desktop_size> size_notices;

    // The desktop's notice of a size: the window takes it, whoever asked,
    // and a refusal repeats the size it has.
    void notice_size(int width, int height)
    {
        rect.width = width;
        rect.height = height;
        size_notices.push_back({width, height});
    }
};

class fake_window : public app_window {
public:
    explicit fake_window(fake_window_state& state) : state_(state) {}

    // Counted; out of sight, nothing is drawn, as in the real window.
    void render() override
    {
        ++state_.renders;
        if (state_.shown && state_.on_render)
            state_.on_render();
    }
    bool is_shown() const override { return state_.shown; }
    window_rect get_rect() const override { return state_.rect; }
    void move_to(const desktop_point& place) override { ask({place.x, place.y, state_.rect.width, state_.rect.height}); }
    void resize_to(int width, int height) override { ask({state_.rect.x, state_.rect.y, width, height}); }
    std::vector<desktop_size> take_size_notices() override { return std::exchange(state_.size_notices, {}); }
    void minimize() override { ++state_.minimized; }
    void set_title(const std::string& title) override { state_.title = title; }
    bool set_icon(const std::uint8_t* rgba, int width, int height) override
    {
        state_.icon_width = width;
        state_.icon_height = height;
        state_.icon_pixels.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
        return true;
    }

private:
    void ask(const window_rect& rect)
    {
        if (state_.grants) {
            // Granted at once; a size, asked for or not, comes with its notice.
            if (rect.width != state_.rect.width || rect.height != state_.rect.height)
                state_.notice_size(rect.width, rect.height);
            state_.rect = rect;
        }
        state_.moves.push_back(rect);
        if (state_.on_request)
            state_.on_request(rect);
    }

    fake_window_state& state_;
};

// A desktop with a pointer and screens the test sets; it records quits and openings.
class fake_platform : public app_platform {
public:
    std::unique_ptr<app_window> create_window(const std::string& title, const window_rect& rect,
                                              const std::string& skin, std::string& error) override
    {
        created_title = title;
        skin_folder = skin;
        if (!window_opens) {
            error = "no display";
            return nullptr;
        }
        window.rect = rect;
        return std::make_unique<fake_window>(window);
    }
    bool open_with_desktop(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }
    void post_quit(int exit_code) override { quits.push_back(exit_code); }
    void end_frame() override { ++frames_ended; }
    desktop_point pointer_at_message() const override { return pointer; }
    std::vector<window_rect> get_screens() override { return screens; }

    bool window_opens = true;
    fake_window_state window;
    std::string created_title;
    std::string skin_folder;
    std::vector<std::string> opened;
    std::vector<int> quits;
    int frames_ended = 0;
    desktop_point pointer;
    std::vector<window_rect> screens;
};

// What the application asked of its view.
struct fake_view_state {
    std::vector<std::int32_t> filled;  // base ids
    const void* parent = nullptr;
    std::vector<bool> shown;
    int updates = 0;
    bool changes = false;  // what update reports
    // What an update does besides; it reports a change when it returns true.
    std::function<bool()> on_update;
    std::vector<std::int32_t> events;  // ids
    // The view's least height: the container takes the room given, not less.
    std::int32_t least_height = 0;
    bool grip_held = false;
};

class fake_view : public program_view {
public:
    explicit fake_view(fake_view_state& state) : state_(state) {}

    void fill_gui(std::int32_t base_id, wixel::container* parent) override
    {
        state_.filled.push_back(base_id);
        state_.parent = parent;
        parent_ = parent;
    }
    void show(bool visible) override { state_.shown.push_back(visible); }
    bool update() override
    {
        ++state_.updates;
        const bool changed = state_.on_update && state_.on_update();
        return state_.changes || changed;
    }
    void wixel_event(wixel::event& e) override { state_.events.push_back(e.id); }
    // The container stands for the view: it takes the height.
    bool take_height(std::int32_t height) override
    {
        if (parent_ == nullptr)
            return false;
        const wixel::extent before = parent_->size();
        parent_->set_size(before.width, std::max(height, state_.least_height));
        return parent_->size() != before;
    }
    bool grip_held() const override { return state_.grip_held; }

private:
    fake_view_state& state_;
    wixel::container* parent_ = nullptr;
};

}  // namespace kelo::test
