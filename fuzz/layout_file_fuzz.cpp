// Layout files are text a user or another program hands over: reading one
// must end without a crash, a hang, a leak or undefined behaviour, whatever
// it holds. The input is read as a top widget's layout with the toolkit's
// own item makers, the tree is laid out and each item is hovered and
// wheeled, then the tree is saved and the saved text read back, as a
// program that keeps layouts would. The platform and the text
// metrics are the tests' fakes: no display and no GL.
#include "fuzz/fuzz_support.h"
#include "kelo/gl/ui/wixel/tests/support/fake_ui_platform.h"
#include "kelo/gl/ui/wixel/tests/support/fixed_text_metrics.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using namespace kelo::wixel;

struct toolkit {
    test::fake_ui_platform::state platform;
    test::fixed_text_metrics::settings text;

    toolkit()
    {
        wixel_interface* ui = wixel_interface::instance();
        ui->set_platform(std::make_unique<test::fake_ui_platform>(platform));
        ui->set_text_metrics(std::make_unique<test::fixed_text_metrics>(text));
    }
};

// Uses every item as the pointer would, with what the file gave it: over
// its middle, then the wheel both ways.
void touch(item& it)
{
    const point middle{it.width() / 2, it.height() / 2};
    it.mouse_on(middle);
    for (const std::int32_t kind : {mouse_state::wheel_away, mouse_state::wheel_towards}) {
        mouse_state m;
        m.state = kind;
        m.local_position = middle;
        m.position = it.global_position() + middle;
        m.down_position = m.position;
        it.mouse_event(m);
    }
    it.mouse_out();
    it.tooltip();
    if (auto* c = dynamic_cast<container*>(&it))
        for (item* child : std::vector<item*>(c->get_children()))
            touch(*child);
}

std::unique_ptr<widget> read_layout(std::istream& in)
{
    auto top = std::make_unique<widget>("", invalid_id, true, true, false, point{0, 0});
    top->load(in);
    top->compute_size();
    return top;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static toolkit kit;
    std::istringstream in(kelo::fuzz::as_text(data, size));
    const std::unique_ptr<widget> top = read_layout(in);
    touch(*top);
    wixel_interface::instance()->throw_all_events();
    std::ostringstream saved;
    top->save(saved);
    std::istringstream back(saved.str());
    read_layout(back);
    kelo::fuzz::drain_log();
    return 0;
}
