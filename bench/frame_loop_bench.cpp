// The program's frame loop under a mouse that reports its moves at 125,
// 500 and 1000 Hz, with the real clock and the real message queue: how many
// frames (ticks) a second the loop still runs, and how many moves it handled.
// Each rate runs for 3 s; the ticks themselves do nothing.
// Run: build/release/bench/bench_frame_loop

#include "kelo/gl/message_queue.h"
#include "kelo/system/win32_messages.h"
#include "libs/zandor_monitoring/frame_loop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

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

}  // namespace

BENCHMARK_MAIN();
