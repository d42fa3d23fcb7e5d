#pragma once

#include "kelo/gl/ui/wixel/attached_item.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace kelo::wixel::test {

// Items and windows that write down the input the interface hands them.

// One call of mouse_event as the item saw it.
struct mouse_call {
    std::int32_t state = -1;
    std::int32_t button = -1;
    point local;
    point local_down;
};

class mouse_probe : public item {
public:
    explicit mouse_probe(const std::string& name = "probe", std::int32_t id = 500, std::int32_t type_code = 100)
        : item(name, id), type_code_(type_code)
    {
    }
    std::int32_t type() const override { return type_code_; }
    bool mouse_event(mouse_state& state) override
    {
        // The handler may delete this item: nothing of it is read afterwards.
        const bool result = answer;
        calls.push_back({state.state, state.button, state.local_position, state.local_down_position});
        if (on_mouse) {
            const auto handler = on_mouse;
            handler(state);
        }
        return result;
    }
    bool key_event(std::int32_t key, const std::int32_t& key_state) override
    {
        keys.push_back({key, key_state});
        return key_answer || item::key_event(key, key_state);
    }
    bool treat_char(char c) override
    {
        chars += c;
        return char_answer;
    }
    void mouse_on(const point& local) override
    {
        on_positions.push_back(local);
        item::mouse_on(local);
    }
    void mouse_out() override
    {
        ++out_calls;
        item::mouse_out();
    }
    void drag_leave() override
    {
        ++leave_calls;
        item::drag_leave();
    }

    using item::accept_drop_;
    using item::accepted_drop_ids_;
    using item::accepted_drop_names_;
    using item::drop_position_;

    bool answer = false;
    bool key_answer = false;
    bool char_answer = false;
    std::function<void(mouse_state&)> on_mouse;
    std::vector<mouse_call> calls;
    std::vector<std::pair<std::int32_t, std::int32_t>> keys;
    std::string chars;
    std::vector<point> on_positions;
    int out_calls = 0;
    int leave_calls = 0;

private:
    std::int32_t type_code_ = 100;
};

// A movable window with a title bar, closable and minimisable.
class window_box : public container {
public:
    explicit window_box(const std::string& name = "window", std::int32_t id = 900, bool bar = true)
        : container(name, id, true, bar, false, {0, 0})
    {
    }
    std::int32_t type() const override { return 9; }

    using container::grip_cursor_shown_;
    using container::maximized_;
    using container::resize_corner_;
};

// A pop-up or window-like widget attached to an item outside its tree.
class attached_box : public container, public attached_item {
public:
    attached_box(item* owner, std::int32_t type_code) : container("attached", 950, true, false, true, {0, 0}),
                                                          owner_(owner), type_code_(type_code)
    {
    }
    std::int32_t type() const override { return type_code_; }
    item* get_attached_item() const override { return owner_; }

private:
    item* owner_ = nullptr;
    std::int32_t type_code_ = 39;
};

// A fixture with a 1280 x 720 screen at scale 1, where window pixels and UI
// coordinates agree, and the application's callbacks recorded.
class input_fixture : public wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        events.clear();
        mouse_records.clear();
        ui().set_screen_size(1280, 720);
        ui().set_callback([this](event& e) { events.push_back(e); });
        ui().set_mouse_callback([this](mouse_data& m) { mouse_records.push_back(m); });
    }

    // A window the interface owns at a place and size, laid out.
    window_box* add_window(point at, extent size, std::int32_t id = 900, bool bar = true)
    {
        auto* w = new window_box("window", id, bar);
        ui().insert_container(w);
        w->set_position(at.x, at.y);
        w->set_size(size);
        return w;
    }
    // An item placed at a position inside a container, with a size.
    mouse_probe* add_probe(container& into, point at, extent size, std::int32_t id = 500)
    {
        auto* p = new mouse_probe("probe", id);
        into.insert_item(p);
        p->set_position(at.x, at.y);
        p->set_size(size);
        return p;
    }
    void press(point p, int button = 0) { ui().mouse_input(p.x, p.y, button, 0); }
    void release(point p, int button = 0) { ui().mouse_input(p.x, p.y, button, 1); }
    void drag_to(point p) { ui().mouse_input(p.x, p.y, -1, -1); }

    std::vector<event> events;
    std::vector<mouse_data> mouse_records;
};

}  // namespace kelo::wixel::test
