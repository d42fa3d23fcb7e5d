/*
 * Times three parts of profiler recording: writing lines to disk through a recorder, formatting
 * one line into memory, and loading a finished recording, the last with heap figures. The rows to
 * be written are built by view_rows before timing starts. The folder for records has to be set
 * before a recorder starts, so the functions that record call folder() first. load_recording gets
 * a header path from write_recording, derives the data path from it and deletes both files at the
 * end.
 */
#include "heap_count.h"

#include "kelo/directory_registry.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/singleton.h"
#include "kelo/tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kelo::monitoring;

using kelo::bench::mib;

// A view's entries: one host, one thread, `count` profilers below it.
struct view_rows {
    explicit view_rows(int count)
    {
        // Each node holds a shared pointer to its parent, so nodes have to be made from the root
        // down.
        auto add = [](std::uint32_t id, const std::string& name, const std::shared_ptr<hierarchy_node>& parent,
                      std::int32_t kind) {
            return std::make_shared<hierarchy_node>(hierarchy_node{id, name, parent, kind});
        };
        root = add(0, "", nullptr, hierarchy_node::kind_root);
        host = add(1, "HOST-NAME-16CHAR", root, hierarchy_node::kind_host);
        thread = add(2, "140234", host, hierarchy_node::kind_thread);
        for (int i = 0; i < count; ++i) {
            // Multiplying by an odd number modulo 2^32 maps different inputs to different results,
            // so no two profilers share an id. The ids are also scattered rather than consecutive:
            // i = 0 gives 3668339987.
            const auto id = static_cast<std::uint32_t>(2654435761u * static_cast<std::uint32_t>(i + 3));
            nodes.push_back(add(id, "profiler_" + std::to_string(i), thread, hierarchy_node::kind_profiler));
            // Durations differ by profiler and by call, so lines are not all alike: for i = 0 they
            // are 0.0123456789, 0.0133456789 and 0.0143456789.
            profiler timed;
            timed.set_id(id);
            // Full-precision durations, as measured.
            for (int call = 0; call < 3; ++call)
                timed.get_cpu_stats().add(0.0123456789 * (i + 1) + call * 0.001);
            // Derived from the total, so it has to follow the three adds.
            timed.get_cpu_stats().usage = timed.get_cpu_stats().total * 0.1;
            values.push_back(timed);
        }
    }

    std::shared_ptr<hierarchy_node> root;
    std::shared_ptr<hierarchy_node> host;
    std::shared_ptr<hierarchy_node> thread;
    // Runs parallel to values: nodes[i] and values[i] describe the same profiler and are recorded
    // as a pair.
    std::vector<std::shared_ptr<hierarchy_node>> nodes;
    std::vector<profiler> values;
};

// Recordings go to a temporary records folder.
struct records_folder {
    // The temporary folder is a member, so it already exists when this body passes on its path.
    records_folder()
    {
        kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, folder.path());
    }
    kelo::test::temp_folder folder;
};

records_folder& folder()
{
    // Built on the first call, so later calls change nothing. It is destroyed after main returns,
    // which keeps the folder in place for all benchmarks.
    static records_folder instance;
    return instance;
}

// Writes a recording of frames x profilers; returns its header path.
std::string write_recording(int frame_count, int profiler_count)
{
    folder();
    const view_rows rows(profiler_count);
    profiler_recorder recorder;
    recorder.start_recording();
    for (int frame = 0; frame < frame_count; ++frame) {
        for (std::size_t i = 0; i < rows.nodes.size(); ++i)
            recorder.record(*rows.nodes[i], rows.values[i]);
        recorder.end_frame();
    }
    // Stopped before the path is handed back, so the caller loads a finished recording.
    recorder.stop_recording();
    return recorder.get_header_path();
}

// The recorder's way for one line: lock, name look-up, format, file write.
void record_lines(benchmark::State& state)
{
    folder();
    const view_rows rows(200);
    profiler_recorder recorder;
    recorder.start_recording();
    std::int64_t lines = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < rows.nodes.size(); ++i)
            recorder.record(*rows.nodes[i], rows.values[i]);
        // The end of the frame is timed too, so its cost is spread over the 200 lines of each
        // iteration.
        recorder.end_frame();
        lines += static_cast<std::int64_t>(rows.nodes.size());
    }
    recorder.stop_recording();
    state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    // The library may call this function several times while it looks for an iteration count, and
    // each call makes its own recording. Removing the files keeps them from piling up.
    std::filesystem::remove(recorder.get_data_path());
    std::filesystem::remove(recorder.get_header_path());
}
BENCHMARK(record_lines)->Unit(benchmark::kMicrosecond);

// Formatting alone, into memory.
void serialize_line(benchmark::State& state)
{
    const view_rows rows(1);
    std::ostringstream out;
    std::int64_t lines = 0;
    for (auto _ : state) {
        profiler_recorder::serialize(out, rows.values[0], 1234);
        // Empties the stream after every 4096 lines, so memory stays bounded however many
        // iterations run, while the cost of clearing is spread thinly.
        if (++lines % 4096 == 0)
            out.str(std::string());
    }
    state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(serialize_line);

// Opening a long recording for playback: time, and the heap it takes at
// its peak and keeps afterwards.
void load_recording(benchmark::State& state)
{
    const int frame_count = static_cast<int>(state.range(0));
    const int profiler_count = static_cast<int>(state.range(1));
    const std::string header_path = write_recording(frame_count, profiler_count);
    // Swaps the last four characters, the dot and a three-letter extension, for the data file's
    // extension. The header path must therefore be at least four characters long.
    const std::string data_path = header_path.substr(0, header_path.size() - 4) + ".kvrd";
    double peak = 0.0;
    double kept = 0.0;
    for (auto _ : state) {
        recording_header header;
        recording_frames frames;
        // The baseline is taken after the recording was written and just before the load, so both
        // heap figures count only what loading adds.
        const std::size_t before = kelo::bench::heap_in_use();
        kelo::bench::reset_heap_peak();
        if (!profiler_recorder::load_record(header_path, header, frames))
            state.SkipWithError("the recording did not load");
        peak = static_cast<double>(kelo::bench::heap_peak() - before) / mib;
        kept = static_cast<double>(kelo::bench::heap_in_use() - before) / mib;
        state.PauseTiming();
        {
            // Moves the frames into a local that dies at the closing brace, so that freeing them
            // happens while the clock is stopped.
            auto gone = std::move(frames);
        }
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(frame_count) * profiler_count;
    // The size has to be read before the file is removed below.
    state.counters["data_file_MiB"] = static_cast<double>(std::filesystem::file_size(data_path)) / mib;
    state.counters["peak_heap_MiB"] = peak;
    state.counters["kept_heap_MiB"] = kept;
    // kept is in MiB, so it is turned back into bytes before the division by 10000 * 200 =
    // 2,000,000 lines.
    state.counters["kept_bytes_per_line"] = kept * mib / (static_cast<double>(frame_count) * profiler_count);
    std::filesystem::remove(data_path);
    std::filesystem::remove(header_path);
}
// A fixed iteration count spares the library its search for one, which would write the long
// recording anew on each try.
BENCHMARK(load_recording)->Args({10000, 200})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Written out instead of using BENCHMARK_MAIN so that this call can follow the last benchmark.
    kelo::destroy_singletons();
    return 0;
}
