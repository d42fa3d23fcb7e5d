#pragma once

#include <cstdint>

namespace kelo::wixel {
class container;
struct event;
}  // namespace kelo::wixel

namespace kelo::monitoring {

// The GUI a repository hosts: the monitoring view for the networked
// repository, the overlay for the local one. Both are built above the
// engine, with the toolkit, and handed to their repository with set_gui;
// the engine only passes the toolkit's objects through. Called on the main
// thread.
class repository_gui {
public:
    virtual ~repository_gui() = default;

    // The toolkit's id of a container the repository is asked to fill.
    virtual std::int32_t get_container_id(const wixel::container& container) const = 0;
    // Builds the GUI inside the container, whose id is given.
    virtual void fill_gui(std::int32_t container_id, wixel::container& container) = 0;
    // True when the event was the GUI's.
    virtual bool wixel_event(const wixel::event& event) = 0;
    // Once per frame.
    virtual void update() = 0;

    // The window widget (item type 9) with this id: whether it is shown
    // (false when there is none), and showing or hiding it.
    virtual bool is_window_visible(std::int32_t id) const = 0;
    virtual void show_window(std::int32_t id, bool value) = 0;
};

}  // namespace kelo::monitoring
