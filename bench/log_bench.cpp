// Floods a log manager that writes for real (writer thread, log file,
// standard output) with local messages from several threads and remote ones
// through log_remote, and reports what the caps leave: the most that ever
// waited, what reached the files, the biggest file, and how long stop took.
// Run: build/release/bench/bench_log

#include "kelo/log_manager.h"
#include "kelo/tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// Standard output that takes bytes_per_second, or at once when 0.
class throttled_output : public std::streambuf {
public:
    explicit throttled_output(double bytes_per_second) : bytes_per_second_(bytes_per_second) {}

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        pay(static_cast<double>(count));
        return count;
    }
    int_type overflow(int_type c) override
    {
        pay(1.0);
        return traits_type::not_eof(c);
    }

private:
    void pay(double bytes)
    {
        if (bytes_per_second_ > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(bytes / bytes_per_second_));
    }
    double bytes_per_second_;
};

struct folder_sizes {
    std::uint64_t total = 0;
    std::uint64_t largest = 0;
    int files = 0;
};

folder_sizes measure_folder(const std::string& path)
{
    folder_sizes sizes;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        const std::uint64_t size = entry.file_size();
        sizes.total += size;
        sizes.largest = std::max(sizes.largest, size);
        ++sizes.files;
    }
    return sizes;
}

// state.range(0): seconds of flood; state.range(1): standard output in KiB/s (0: unthrottled).
void log_flood(benchmark::State& state)
{
    const auto flood_time = std::chrono::seconds(state.range(0));
    const double output_rate = static_cast<double>(state.range(1)) * 1024.0;
    for (auto _ : state) {
        kelo::test::temp_folder folder;
        const std::string previous_folder = kelo::log_manager::get_log_directory();
        kelo::log_manager::set_log_directory(folder.path() + "/");
        throttled_output output(output_rate);
        std::ostream out(&output);
        kelo::log_manager manager("log.txt", 1000, kelo::log_manager::system_clock(), out, out, "bench");
        manager.start_writing();

        std::atomic<bool> flooding{true};
        std::atomic<std::uint64_t> attempts{0};
        std::vector<std::thread> threads;
        const std::string text(150, 'l');
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                std::uint64_t sent = 0;
                while (flooding.load(std::memory_order_relaxed)) {
                    manager.log(text, kelo::log_level::error, "flood", kelo::date_time::now(), "");
                    sent += manager.is_stopped() ? 0 : 1;
                }
                attempts.fetch_add(sent);
            });
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&] {
                kelo::log_message received;
                received.level = kelo::log_level::error;
                received.message = std::string(1000, 'r');
                received.server_name = "attacker";
                std::uint64_t sent = 0;
                while (flooding.load(std::memory_order_relaxed)) {
                    manager.log_remote(received, "127.0.0.2");
                    sent += manager.is_stopped() ? 0 : 1;
                }
                attempts.fetch_add(sent);
            });

        std::size_t peak_pending = 0;
        const auto end = steady::now() + flood_time;
        while (steady::now() < end) {
            peak_pending = std::max(peak_pending, manager.get_pending_bytes());
            std::this_thread::sleep_for(1ms);
        }
        const auto stop_begins = steady::now();
        manager.stop();
        const double stop_ms = std::chrono::duration<double, std::milli>(steady::now() - stop_begins).count();
        flooding.store(false);
        for (auto& t : threads)
            t.join();

        const folder_sizes sizes = measure_folder(folder.path());
        const double seconds = std::chrono::duration<double>(flood_time).count();
        state.counters["attempts_per_s"] = static_cast<double>(attempts.load()) / seconds;
        state.counters["dropped_local"] = static_cast<double>(manager.get_dropped_count());
        state.counters["dropped_remote"] = static_cast<double>(manager.get_remote_dropped_count());
        state.counters["peak_pending_MiB"] = static_cast<double>(peak_pending) / 1048576.0;
        state.counters["file_MiB_per_s"] = static_cast<double>(sizes.total) / 1048576.0 / seconds;
        state.counters["largest_file_MiB"] = static_cast<double>(sizes.largest) / 1048576.0;
        state.counters["files"] = sizes.files;
        state.counters["stop_ms"] = stop_ms;
        kelo::log_manager::set_log_directory(previous_folder);
    }
}
// Fast standard output: the caps bound memory and the file's growth; a long
// enough flood fills a file and shows where the next one begins.
BENCHMARK(log_flood)->Args({16, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Slow standard output (1 MiB/s): stop stays prompt all the same.
BENCHMARK(log_flood)->Args({3, 1024})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
