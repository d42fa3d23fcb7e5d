#pragma once

#include "kelo/monitoring/repository_gui.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The engine only passes the toolkit's objects through, so empty stand-ins
// do for its tests; the toolkit is never linked into them.
namespace kelo::wixel {
class container {
public:
    std::int32_t id = 0;
};
class event {
public:
    bool mine = false;
};
}  // namespace kelo::wixel

namespace kelo::monitoring::test {

// Records what a repository asks of its GUI.
class fake_repository_gui : public repository_gui {
public:
    struct calls {
        std::vector<std::pair<std::int32_t, const wixel::container*>> filled;
        std::vector<std::pair<std::int32_t, bool>> shown;
        int events = 0;
        int updates = 0;
        bool visible = false;
    };

    explicit fake_repository_gui(calls& record, std::function<void()> on_destroy = {})
        : record_(record), on_destroy_(std::move(on_destroy))
    {
    }
    ~fake_repository_gui() override
    {
        if (on_destroy_)
            on_destroy_();
    }

    std::int32_t get_container_id(const wixel::container& container) const override { return container.id; }
    void fill_gui(std::int32_t container_id, wixel::container& container) override
    {
        record_.filled.emplace_back(container_id, &container);
    }
    bool wixel_event(const wixel::event& event) override
    {
        ++record_.events;
        return event.mine;
    }
    void update() override { ++record_.updates; }
    bool is_window_visible(std::int32_t id) const override { return record_.visible && id != 0; }
    void show_window(std::int32_t id, bool value) override { record_.shown.emplace_back(id, value); }

private:
    calls& record_;
    std::function<void()> on_destroy_;
};

}  // namespace kelo::monitoring::test
