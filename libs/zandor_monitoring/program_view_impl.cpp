#include "libs/zandor_monitoring/program_view.h"

#include "kelo/monitoring/view/main_view.h"

namespace kelo {

namespace {

// The monitoring view the program shows: built without a profiler network,
// so it shows the recordings the user opens.
class monitoring_program_view : public program_view {
public:
    void fill_gui(std::int32_t base_id, wixel::container* parent) override { view_.fill_gui(base_id, parent); }
    void show(bool visible) override { view_.show(visible); }
    bool update() override { return view_.update(); }
    void wixel_event(wixel::event& e) override { view_.wixel_event(e); }
    bool take_height(std::int32_t height) override { return view_.take_height(height); }
    bool grip_held() const override { return view_.grip_held(); }

private:
    monitoring::main_view view_{nullptr};
};

}  // namespace

std::unique_ptr<program_view> make_program_view()
{
    return std::make_unique<monitoring_program_view>();
}

}  // namespace kelo
