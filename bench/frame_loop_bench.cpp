// The program's frame loop under a mouse that reports its moves at 125,
// 500 and 1000 Hz, with the real clock and the real message queue: how many
// frames (ticks) a second the loop still runs, and how many moves it handled.
// Each rate runs for 3 s; the ticks themselves do nothing.
// Then the whole program (its window, view and frame loop; a display is
// needed) left for 3 s at rest, or with a field opened and left in editing,
// nothing typed (the search field, the plot's maximum, and, with a recording
// open, the frame slider's value): the frames it draws a second, the
// processor time it takes (in cores, the GL driver's threads included) and
// how often its main thread wakes.
// Last, with a recording open, its rows expanded and a row plotted, a frame
// asked for at every tick for 3 s: the processor time one frame of the whole
// window takes.
// Run: build/release/bench/bench_frame_loop

#include "kelo/directory_registry.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "libs/zandor_monitoring/program_view.h"
#include "kelo/system/platform.h"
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
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <sys/resource.h>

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
        kelo::run_frame_loop(messages, clock, [&ticks] {
            ++ticks;
            return 0u;
        });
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

// The frame loop with the program's ticks until the time is up, when a
// thread of its own posts the quit, as the desktop's might. Each tick runs
// the step first; a step asks for a tick as soon as the budget allows.
void run_program_loop(kelo::application& app, steady::duration how_long, const std::function<void()>& step = {})
{
    kelo::queue_message_source messages;
    kelo::system_frame_clock clock;
    std::thread quitter([how_long] {
        std::this_thread::sleep_for(how_long);
        kelo::gl::message_queue::instance()->post_quit(0);
    });
    kelo::run_frame_loop(messages, clock, [&] {
        if (step)
            step();
        app.tick();
        return step ? 0u : app.rest_ms();
    });
    quitter.join();
}

// How often the calling thread has given up the processor to wait or sleep.
long voluntary_switches()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The program's view, within the bench's reach.
class reachable_view : public kelo::program_view {
public:
    void fill_gui(std::int32_t base_id, kelo::wixel::container* parent) override { view.fill_gui(base_id, parent); }
    void show(bool visible) override { view.show(visible); }
    bool update() override { return view.update(); }
    void wixel_event(kelo::wixel::event& e) override { view.wixel_event(e); }
    bool take_height(std::int32_t height) override { return view.take_height(height); }
    bool grip_held() const override { return view.grip_held(); }

    kelo::monitoring::main_view view{nullptr};
};

kelo::wixel::wixel_interface& ui()
{
    return *kelo::wixel::wixel_interface::current();
}

void click(int x, int y)
{
    ui().mouse_input(x, y, 0, 0);
    ui().mouse_input(x, y, 0, 1);
}

// A command of the view as its menus send it.
void send_command(std::int32_t offset, const std::string& text = "")
{
    kelo::wixel::event e(0, kelo::application::view_base_id + offset, 0);
    e.event_type = kelo::wixel::event_kind::activation;
    e.b_value = true;
    e.s_value = text;
    ui().catch_event(e);
}

// Clicks into the view's field at that offset from its base id, a little
// inside its left end; false when there is none or it does not edit.
bool click_into_field(std::int32_t offset)
{
    auto* field = dynamic_cast<kelo::wixel::label*>(
        ui().get_item(kelo::application::view_base_id + offset, kelo::wixel::item_type::label));
    if (field == nullptr)
        return false;
    const kelo::wixel::point at = field->global_position() + kelo::wixel::point{6, field->height() / 2};
    click(at.x, at.y);
    return field->is_editing();
}

// A double click on the frame slider opens its value's field; true when
// it is open.
bool open_frame_slider_field()
{
    auto* slider = dynamic_cast<kelo::wixel::slider*>(ui().get_item(
        kelo::application::view_base_id + kelo::monitoring::main_view::id_frame_slider, kelo::wixel::item_type::slider));
    if (slider == nullptr)
        return false;
    const kelo::wixel::point at = slider->global_position() + kelo::wixel::point{slider->width() / 2, slider->height() / 2};
    ui().mouse_input(at.x, at.y, 0, 0);
    ui().mouse_input(at.x, at.y, 0, 1);
    ui().mouse_input(at.x, at.y, 0, 4);  // the second press, a double click
    ui().mouse_input(at.x, at.y, 0, 1);
    return slider->get_value_editor().is_open();
}

void close_program(std::unique_ptr<kelo::application> app)
{
    std::unique_ptr<kelo::app_window> window = app->take_window();
    app.reset();
    kelo::shut_down_in_order(std::move(window));
}

// What the program shows while measured.
enum class scene { at_rest, search_field, plot_maximum, frame_slider_field, whole_window_frame };

// Opens a recording of three frames (records go to the folder given).
bool open_recording(kelo::application& app, const std::filesystem::path& records)
{
    kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, records.string());
    const std::string pair = kelo::monitoring::test::record_fixture_pair(3);
    if (pair.empty())
        return false;
    send_command(kelo::monitoring::main_view::id_load_recording_path, pair);
    run_program_loop(app, std::chrono::milliseconds(500));
    return true;
}

// Expands the host's and the first thread's rows, as a user's clicks do,
// then plots the row under them.
bool expand_and_plot(kelo::application& app, reachable_view& view)
{
    const std::size_t before = view.view.get_plots().get_shown_curves().size();
    for (const kelo::wixel::point at : {kelo::wixel::point{17, 192}, kelo::wixel::point{27, 208}}) {
        click(at.x, at.y);
        run_program_loop(app, std::chrono::milliseconds(300));
    }
    click(200, 224);
    run_program_loop(app, std::chrono::milliseconds(300));
    send_command(kelo::monitoring::main_view::id_plot_toggle);
    run_program_loop(app, std::chrono::milliseconds(500));
    return view.view.get_plots().get_shown_curves().size() > before;
}

// Brings the program into the scene; false with the reason when it fails.
bool set_scene(scene what, kelo::application& app, reachable_view& view, const std::filesystem::path& folder,
               std::string& error)
{
    using kelo::monitoring::main_view;
    switch (what) {
    case scene::at_rest:
        return true;
    case scene::search_field:
    case scene::plot_maximum:
        if (click_into_field(what == scene::search_field ? main_view::id_search : main_view::id_plot_max))
            return true;
        error = "the field did not start editing";
        return false;
    case scene::frame_slider_field:
        if (!open_recording(app, folder)) {
            error = "the recording was not made";
            return false;
        }
        if (open_frame_slider_field())
            return true;
        error = "the frame slider's field did not open";
        return false;
    case scene::whole_window_frame:
        if (!open_recording(app, folder)) {
            error = "the recording was not made";
            return false;
        }
        if (expand_and_plot(app, view))
            return true;
        error = "no row was plotted";
        return false;
    }
    return false;
}

void frames_while_a_field_is_edited(benchmark::State& state, scene what)
{
    // The heap as the program keeps it: what a frame frees serves the next.
    kelo::platform::keep_freed_memory_for_reuse();
    const char* skin = std::getenv("KELO_SKINS_DIR");
    kelo::directory_registry::instance()->set_directory(
        kelo::directory_registry::skin_key,
        std::filesystem::absolute(kelo::choose_skin_folder(skin ? skin : "")).string());
    // The settings file and the recording go to a folder of their own.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_frame_loop_program";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    for (auto _ : state) {
        kelo::gl::message_queue::destroy_instance();
        kelo::sdl_app_platform desktop;
        auto owned_view = std::make_unique<reachable_view>();
        reachable_view& view = *owned_view;
        auto app = std::make_unique<kelo::application>(desktop, std::move(owned_view));
        std::string error;
        if (!app->start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        // The first frames and the layout settle.
        run_program_loop(*app, std::chrono::seconds(1));
        if (!set_scene(what, *app, view, folder, error)) {
            close_program(std::move(app));
            state.SkipWithError(error.c_str());
            return;
        }
        const std::uint64_t frames_before = ui().get_frame_counter();
        const std::clock_t processor_before = std::clock();
        const long switches_before = voluntary_switches();
        const steady::time_point start = steady::now();
        // The whole window's frame: one asked for at every tick.
        std::function<void()> step;
        if (what == scene::whole_window_frame)
            step = [] { ui().request_frame(); };
        run_program_loop(*app, run_for, step);
        const double seconds = std::chrono::duration<double>(steady::now() - start).count();
        const double processor_seconds = static_cast<double>(std::clock() - processor_before) / CLOCKS_PER_SEC;
        const auto frames = static_cast<double>(ui().get_frame_counter() - frames_before);
        // The main thread's: each time it slept or waited and woke again.
        state.counters["wakeups_per_s"] = static_cast<double>(voluntary_switches() - switches_before) / seconds;
        state.counters["frames_per_s"] = frames / seconds;
        state.counters["cpu_cores"] = processor_seconds / seconds;
        state.counters["cpu_ms_per_frame"] = frames > 0 ? processor_seconds * 1000.0 / frames : 0.0;
        close_program(std::move(app));
        kelo::gl::message_queue::destroy_instance();
    }
}
BENCHMARK_CAPTURE(frames_while_a_field_is_edited, at_rest, scene::at_rest)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(frames_while_a_field_is_edited, search_field, scene::search_field)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(frames_while_a_field_is_edited, plot_maximum, scene::plot_maximum)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(frames_while_a_field_is_edited, frame_slider_field, scene::frame_slider_field)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(frames_while_a_field_is_edited, whole_window_frame, scene::whole_window_frame)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
