#include "libs/zandor_monitoring/program_view.h"

namespace kelo {

namespace {

// Until the monitoring view is wired in, its container stays empty.
class empty_view : public program_view {
public:
    void fill_gui(std::int32_t, wixel::container*) override {}
    void show(bool) override {}
    void update() override {}
    void wixel_event(wixel::event&) override {}
};

}  // namespace

std::unique_ptr<program_view> make_program_view()
{
    return std::make_unique<empty_view>();
}

}  // namespace kelo
