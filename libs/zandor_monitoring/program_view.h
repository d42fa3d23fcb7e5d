#pragma once

#include <cstdint>
#include <memory>

namespace kelo::wixel {
class container;
struct event;
}  // namespace kelo::wixel

namespace kelo {

// What the application asks of the monitoring view it shows: its widgets
// under a base id inside a container, its visibility, its per-frame update
// and the events the application does not answer itself.
class program_view {
public:
    virtual ~program_view() = default;

    virtual void fill_gui(std::int32_t base_id, wixel::container* parent) = 0;
    virtual void show(bool visible) = 0;
    // Once per frame; true when it changed what the view shows.
    virtual bool update() = 0;
    virtual void wixel_event(wixel::event& e) = 0;
    // Room of that height in its container, given by the window's size: the
    // view takes it as its grip would, never below its least height; its
    // width stays. True when its size changed.
    virtual bool take_height(std::int32_t height) = 0;
    // Its grip is held: pressed and not yet let go.
    virtual bool grip_held() const = 0;
};

// The view the program shows; the application creates it here.
std::unique_ptr<program_view> make_program_view();

}  // namespace kelo
