// One frame of the toolkit on the GL window the program draws on (under
// Xvfb: Mesa's software renderer): a container holding 1,000 labelled items,
// all shown, and the same scrolled so that most of them are culled.
#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/sdl/gl_window_sdl.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/win32_messages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace kelo::wixel;

constexpr int screen_w = 1300;
constexpr int screen_h = 760;
constexpr int columns = 20;
constexpr int rows = 50;
// Cell sizes are the pitch of the grid; the items are slightly smaller. The last row starts at 18
// + 49 * 15 = 753 from the panel's top, still less than screen_h.
constexpr int cell_w = 64;
constexpr int cell_h = 15;

// A flat box with its label, as list rows and buttons draw.
class labelled_item : public item {
public:
    explicit labelled_item(const std::string& name) : item(name, invalid_id) {}
    std::int32_t type() const override { return item_type::label; }
    void on_draw(const point& origin, float alpha) override
    {
        wixel_interface* ui = wixel_interface::current();
        ui->set_colors_gl(kelo::gl::cg::colorize_mode::vertex, alpha * 0.3f, 1.0f, false);
        kelo::gl::engine::instance()->draw_rect(static_cast<float>(origin.x), static_cast<float>(origin.y),
                                                static_cast<float>(size_.width), static_cast<float>(size_.height));
        // The text is placed from the bottom edge of the box, hence origin.y plus the height, and
        // two pixels in from the left.
        ui->draw_text(label_text_, static_cast<float>(origin.x + 2), static_cast<float>(origin.y + size_.height),
                      label_, alpha, font_);
    }
};

class panel : public container {
public:
    panel() : container("Bench", invalid_id, true, true, false, {0, 0}) {}
    std::int32_t type() const override { return item_type::widget; }
};

// The window is owned here, while top is a plain pointer to a panel that is also entered in the
// interface's list. top is null unless ready is true.
struct scene {
    std::unique_ptr<kelo::gl::gl_window_sdl> window;
    panel* top = nullptr;
    bool ready = false;
};

scene& get_scene()
{
    // Runs once, on the first call, and both benchmarks share the result. A failed attempt is kept
    // as well: later calls get the same scene with ready false.
    static scene s = [] {
        scene made;
        made.window = std::make_unique<kelo::gl::gl_window_sdl>("wixel bench", 0, 0, screen_w, screen_h,
                                                                kelo::ws_popup, false);
        if (!made.window->is_valid() || !made.window->init(false, 0, true))
            return made;
        wixel_interface* ui = wixel_interface::instance();
        // getenv returns null for an unset variable, so an empty string is passed instead.
        const char* skin = std::getenv("KELO_SKINS_DIR");
        ui->initialize(skin ? skin : "");
        wixel_interface::draw_access::set_screen_size(*ui, screen_w, screen_h);
        made.top = new panel();
        made.top->set_placement(0);
        // Gives 1284 by 770: the grid plus 18 above the first row, 2 to its left and a small
        // margin at the other edges.
        made.top->set_size(columns * cell_w + 4, rows * cell_h + 20);
        for (int i = 0; i < columns * rows; ++i) {
            auto* entry = new labelled_item("item " + std::to_string(i));
            entry->set_placement(0);
            // Fills row by row: item 45 is in column 5 of row 2, at x = 2 + 5 * 64 = 322 and y =
            // 18 + 2 * 15 = 48.
            entry->set_position(2 + (i % columns) * cell_w, 18 + (i / columns) * cell_h);
            // Smaller than the cell, which leaves a gap of two pixels between columns and one
            // between rows.
            entry->set_size(cell_w - 2, cell_h - 1);
            made.top->insert_item(entry);
        }
        wixel_interface::state_access::top_containers(*ui).push_back(made.top);
        // Set last, so ready stands for a complete scene.
        made.ready = true;
        return made;
    }();
    return s;
}

// Shifts the children's display offset and leaves their positions alone; a positive offset_y moves
// them up.
void scroll_to(panel& top, int offset_y)
{
    for (item* child : top.get_children())
        child->set_display_offset({0, -offset_y});
}

void run_frames(benchmark::State& state, int offset_y)
{
    scene& s = get_scene();
    if (!s.ready) {
        state.SkipWithError("no GL window (run under xvfb-run)");
        return;
    }
    // Set on every run because the scene is shared: otherwise the offset of the benchmark that ran
    // before would remain.
    scroll_to(*s.top, offset_y);
    wixel_interface* ui = wixel_interface::instance();
    // The first frame lays every label out once, as a running program has.
    ui->draw();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ui->draw();
        // Waits until the GL has completed the frame; without it the time could cover little more
        // than queueing commands.
        glFinish();
    }
    state.SetLabel(std::to_string(columns * rows) + " items");
}

void frame_all_items_shown(benchmark::State& state)
{
    run_frames(state, 0);
}
BENCHMARK(frame_all_items_shown)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scrolled by all but the last two rows: 960 items culled.
void frame_scrolled_most_culled(benchmark::State& state)
{
    // The offset is 48 * 15 = 720, which brings row 48 from y = 738 to 18, where row 0 stood. Row
    // 47 ends up at 3 to 17, just above it, so 2 * 20 = 40 items remain.
    run_frames(state, (rows - 2) * cell_h);
}
BENCHMARK(frame_scrolled_most_culled)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
