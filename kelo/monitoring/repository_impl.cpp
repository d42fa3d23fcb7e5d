/*
 * Supplies a repository's default behaviour: atomic switches, a container id and reset time
 * guarded by mutex_, and GUI calls that go to the plug-in if there is one. fill_container records
 * the id that is_visible and show later hand to the GUI.
 */
#include "kelo/monitoring/repository.h"

#include "kelo/timing/time.h"

namespace kelo::monitoring {

repository::~repository() = default;

void repository::set_enabled(bool value)
{
    // Pairs with the acquire load in is_enabled.
    enabled_.store(value, std::memory_order_release);
}

void repository::set_profiler_enabled(std::uint32_t, std::uint32_t, bool) {}

void repository::set_paused(bool value)
{
    paused_.store(value, std::memory_order_release);
}

void repository::reset()
{
    stamp_reset_time();
}

void repository::stamp_reset_time()
{
    // The mutex is recursive, so a derived class may already hold it here.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    time_ms_ = static_cast<double>(kelo::get_time_ms());
}

bool repository::is_visible() const
{
    return gui_ && gui_->is_window_visible(get_container_id());
}

void repository::show(bool value)
{
    if (gui_)
        gui_->show_window(get_container_id(), value);
}

void repository::fill_container(wixel::container& container)
{
    if (!gui_)
        return;
    const std::int32_t id = gui_->get_container_id(container);
    {
        // The lock covers only the id and is released before fill_gui, so the GUI is built without
        // this function holding it.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        container_id_ = id;
    }
    gui_->fill_gui(id, container);
}

bool repository::wixel_event(const wixel::event& event)
{
    return gui_ && gui_->wixel_event(event);
}

void repository::update()
{
    if (gui_)
        gui_->update();
}

void repository::set_servers(const std::string&, const std::vector<network::server_info>&) {}

void repository::save(std::ostream&) {}

void repository::load(std::istream&) {}

std::int32_t repository::get_container_id() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return container_id_;
}

double repository::get_reset_time_ms() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return time_ms_;
}

void repository::set_gui(std::unique_ptr<repository_gui> gui)
{
    // The previous GUI is destroyed here, so pointers from get_gui to it end.
    gui_ = std::move(gui);
}

}  // namespace kelo::monitoring
