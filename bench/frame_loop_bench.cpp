// The program's frame loop under a mouse that reports its moves at 125,
// 500 and 1000 Hz, with the real clock and the real message queue: how many
// frames (ticks) a second the loop still runs, and how many moves it handled.
// Each rate runs for 3 s; the ticks themselves do nothing.
// Then the whole program (its window, view and frame loop; a display is
// needed) left for 3 s at rest, or with a field clicked into and left in
// editing, nothing typed: the frames it draws a second and the processor
// time it takes (in cores, the GL driver's threads included).
// Run: build/release/bench/bench_frame_loop

#include "kelo/directory_registry.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/system/win32_messages.h"
#include "libs/zandor_monitoring/application.h"
#include "libs/zandor_monitoring/frame_loop.h"
#include "libs/zandor_monitoring/program.h"
#include "libs/zandor_monitoring/sdl/sdl_app_platform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace {

using steady = std::chrono::steady_clock;

constexpr auto run_for = std::chrono::seconds(3);

// Dispatches as the program does, counting the moves.
class counting_source : public kelo::queue_message_source {
public:
    void dispatch(const kelo::gl::window_message& message) override
    {
        if (message.message == kelo::wm_mousemove)
            ++moves;
        queue_message_source::dispatch(message);
    }

    std::int64_t moves = 0;
};

void frames_under_a_mouse_flood(benchmark::State& state)
{
    const std::int64_t rate = state.range(0);
    for (auto _ : state) {
        kelo::gl::message_queue::destroy_instance();
        kelo::gl::message_queue& queue = *kelo::gl::message_queue::instance();
        const steady::time_point start = steady::now();
        std::int64_t made = 0;
        bool quit = false;
        // The platform's events as a mouse at that rate leaves them: every
        // move due since the last look is there at the next.
        queue.set_event_pump([&](int) {
            const auto elapsed = steady::now() - start;
            const std::int64_t due =
                std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * rate / 1000000;
            for (; made < due; ++made) {
                kelo::gl::window_message move;
                move.window = 1;
                move.message = kelo::wm_mousemove;
                move.lparam = kelo::make_lparam(static_cast<int>(made % 1000), 0);
                queue.post(move);
            }
            if (elapsed >= run_for && !quit) {
                queue.post_quit(0);
                quit = true;
            }
            return true;
        });
        counting_source messages;
        kelo::system_frame_clock clock;
        std::int64_t ticks = 0;
        kelo::run_frame_loop(messages, clock, [&ticks] { ++ticks; });
        const double seconds = std::chrono::duration<double>(steady::now() - start).count();
        kelo::gl::message_queue::destroy_instance();

        state.counters["ticks_per_s"] = static_cast<double>(ticks) / seconds;
        state.counters["moves_made_per_s"] = static_cast<double>(made) / seconds;
        state.counters["moves_handled_per_s"] = static_cast<double>(messages.moves) / seconds;
    }
}
BENCHMARK(frames_under_a_mouse_flood)
    ->ArgName("hz")
    ->Arg(125)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// The frame loop with the program's ticks until the time is up.
void run_program_loop(kelo::application& app, steady::duration how_long)
{
    kelo::queue_message_source messages;
    kelo::system_frame_clock clock;
    const steady::time_point start = steady::now();
    bool quit = false;
    kelo::run_frame_loop(messages, clock, [&] {
        app.tick();
        if (!quit && steady::now() - start >= how_long) {
            kelo::gl::message_queue::instance()->post_quit(0);
            quit = true;
        }
    });
}

// Clicks into the view's field at that offset from its base id, a little
// inside its left end; false when there is none or it does not edit.
bool click_into_field(std::int32_t offset)
{
    kelo::wixel::wixel_interface* ui = kelo::wixel::wixel_interface::current();
    auto* field = dynamic_cast<kelo::wixel::label*>(
        ui->get_item(kelo::application::view_base_id + offset, kelo::wixel::item_type::label));
    if (field == nullptr)
        return false;
    const kelo::wixel::point at = field->global_position() + kelo::wixel::point{6, field->height() / 2};
    ui->mouse_input(at.x, at.y, 0, 0);
    ui->mouse_input(at.x, at.y, 0, 1);
    return field->is_editing();
}

void close_program(std::unique_ptr<kelo::application> app)
{
    std::unique_ptr<kelo::app_window> window = app->take_window();
    app.reset();
    kelo::shut_down_in_order(std::move(window));
}

// field: the field's offset from the view's base id; 0 leaves the program at rest.
void frames_while_a_field_is_edited(benchmark::State& state, std::int32_t field)
{
    const char* skin = std::getenv("KELO_SKINS_DIR");
    kelo::directory_registry::instance()->set_directory(
        kelo::directory_registry::skin_key,
        std::filesystem::absolute(kelo::choose_skin_folder(skin ? skin : "")).string());
    // The settings file goes to a folder of its own.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_frame_loop_program";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    for (auto _ : state) {
        kelo::gl::message_queue::destroy_instance();
        kelo::sdl_app_platform desktop;
        auto app = std::make_unique<kelo::application>(desktop, kelo::make_program_view());
        std::string error;
        if (!app->start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        // The first frames and the layout settle.
        run_program_loop(*app, std::chrono::seconds(1));
        if (field != 0 && !click_into_field(field)) {
            close_program(std::move(app));
            state.SkipWithError("the field did not start editing");
            return;
        }
        kelo::wixel::wixel_interface* ui = kelo::wixel::wixel_interface::current();
        const std::uint64_t frames_before = ui->get_frame_counter();
        const std::clock_t processor_before = std::clock();
        const steady::time_point start = steady::now();
        run_program_loop(*app, run_for);
        const double seconds = std::chrono::duration<double>(steady::now() - start).count();
        const double processor_seconds = static_cast<double>(std::clock() - processor_before) / CLOCKS_PER_SEC;
        state.counters["frames_per_s"] = static_cast<double>(ui->get_frame_counter() - frames_before) / seconds;
        state.counters["cpu_cores"] = processor_seconds / seconds;
        close_program(std::move(app));
        kelo::gl::message_queue::destroy_instance();
    }
}
BENCHMARK_CAPTURE(frames_while_a_field_is_edited, at_rest, 0)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(frames_while_a_field_is_edited, search_field, kelo::monitoring::main_view::id_search)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(frames_while_a_field_is_edited, plot_maximum, kelo::monitoring::main_view::id_plot_max)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
