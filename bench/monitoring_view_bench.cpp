#include "heap_count.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/sdl/gl_window_sdl.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/directory_registry.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/view/cell_passes.h"
#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/hierarchy_view.h"
#include "kelo/monitoring/view/plot_panel.h"
#include "kelo/monitoring/view/plot_view.h"
#include "kelo/monitoring/view/view_core.h"
#include "kelo/monitoring/view/view_list.h"
#include "kelo/system/win32_messages.h"
#include "kelo/tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace kelo::monitoring;

namespace {

constexpr int recorded_frames = 10000;
constexpr int profilers = 200;
constexpr int hosts = 20;

// Rows for every profiler entry, writing nowhere.
class counting_rows : public row_cells_sink {
public:
    std::size_t written = 0;
    bool has_cells(const hierarchy_node& node) const override
    {
        return node.kind == hierarchy_node::kind_profiler && node.row_state == hierarchy_node::row_shown;
    }
    void set_cells(hierarchy_node&, const row_cells& cells) override { written += cells.texts[0].size(); }
};

// The view's profiler list, with the view's column strip.
std::unique_ptr<kelo::wixel::list> make_list()
{
    kelo::wixel::wixel_interface::instance();
    auto made = std::make_unique<kelo::wixel::list>("", 1020, true, false, true, kelo::wixel::point{0, 0});
    made->set_column_layout(384, 80);
    made->set_items_selection_mode(2);
    return made;
}

// One frame's statistics, the same for every profiler node of a host.
template <class Nodes>
void add_every_profiler(const Nodes& nodes, profiler_message& frame)
{
    for (const auto& [id, node] : nodes) {
        if (node->kind != hierarchy_node::kind_profiler)
            continue;
        auto timed = std::make_shared<profiler>();
        timed->set_id(id);
        timed->get_cpu_stats().count = 12;
        timed->get_cpu_stats().min = 0.01;
        timed->get_cpu_stats().max = 0.2;
        timed->get_cpu_stats().total = 0.6;
        timed->get_cpu_stats().usage = 3.5;
        frame.frame_profilers.push_back(timed);
    }
}

void show_all_rows(view_data& data)
{
    data.for_each_node([](hierarchy_node& node) { node.row_state = hierarchy_node::row_shown; });
}

// A pair of `frame_count` frames of `profiler_count` profilers under one
// thread (by default 10,000 frames of 200).
struct recorded_pair {
    kelo::test::temp_folder folder;
    std::string path = folder / "rec_bench.kvrd";

    explicit recorded_pair(int profiler_count = profilers, int frame_count = recorded_frames)
    {
        std::ofstream header(folder / "rec_bench.kvr");
        header << R"({"frame_count":)" << frame_count << R"(,"root_profiler":{"c":[{"c":[)";
        for (int p = 0; p < profiler_count; ++p)
            header << (p ? "," : "") << R"({"c":null,"i":)" << 1000 + p << R"(,"n":"profiler_)" << p << "\"}";
        header << R"(],"i":1,"n":"140234"}],"n":""}})";
        std::ofstream data(path);
        data << profiler_recorder::column_line;
        for (int f = 0; f < frame_count; ++f) {
            for (int p = 0; p < profiler_count; ++p)
                data << f << ',' << 1000 + p << ",12,0.05,0.01,0.2,0.6,3.5,0,1.79769e+308,0,0,0\n";
        }
    }
};

void load_recording_into_view(benchmark::State& state)
{
    const recorded_pair pair;
    for (auto _ : state) {
        view_core view(nullptr);
        benchmark::DoNotOptimize(view.load_recording(pair.path, 1));
    }
}
BENCHMARK(load_recording_into_view)->Unit(benchmark::kMillisecond);

void recorded_cells_pass_of_200_rows(benchmark::State& state)
{
    const recorded_pair pair;
    view_core view(nullptr);
    view.load_recording(pair.path, 1);
    show_all_rows(view.get_data());
    counting_rows rows;
    for (auto _ : state) {
        step_playback(view.get_data(), 1);
        update_recorded_cells(view.get_data(), rows);
    }
    benchmark::DoNotOptimize(rows.written);
}
BENCHMARK(recorded_cells_pass_of_200_rows)->Unit(benchmark::kMicrosecond);

// A tiny pair that claims a huge recording, beside a real one: 13
// profilers under one thread; the claimed pair's header counts 10^12 frames
// and its data file holds one line (it loads as 2^20 + 1 frames), the real
// one has a line of every profiler in each of its 10,000 frames.
constexpr int plotted = 13;
constexpr std::int64_t claimed_frames = 1000000000000;
constexpr int real_frames = 10000;

struct plotted_pair {
    kelo::test::temp_folder folder;
    std::string path = folder / "rec_plotted.kvrd";

    explicit plotted_pair(bool claimed)
    {
        std::ofstream header(folder / "rec_plotted.kvr");
        header << R"({"frame_count":)" << (claimed ? claimed_frames : real_frames)
               << R"(,"root_profiler":{"c":[{"c":[)";
        for (int p = 0; p < plotted; ++p)
            header << (p ? "," : "") << R"({"c":null,"i":)" << 1000 + p << R"(,"n":"profiler_)" << p << "\"}";
        header << R"(],"i":1,"n":"140234"}],"n":""}})";
        std::ofstream data(path);
        data << profiler_recorder::column_line;
        const int lines_per_frame = claimed ? 1 : plotted;
        for (int f = 0; f < (claimed ? 1 : real_frames); ++f) {
            for (int p = 0; p < lines_per_frame; ++p)
                data << f << ',' << 1000 + p << ",12,0.05,0.01,0.2,0.6," << 3.5 * (p + 1) << ",0,1.79769e+308,0,0,0\n";
        }
    }
};

// The row menu's plot command on one profiler at a time.
class one_row_selected : public hierarchy_list_port {
public:
    std::uint32_t id = 0;
    bool has_list() const override { return true; }
    std::vector<std::uint32_t> get_selected_ids() const override { return {id}; }
    std::optional<std::uint32_t> get_current_id() const override { return id; }
    void request(std::uint32_t) override {}
    void clear_rows() override {}
    void rebuild_rows() override {}
};

void plot_profilers(view_core& view, int count)
{
    one_row_selected row;
    for (int p = 0; p < count; ++p) {
        row.id = static_cast<std::uint32_t>(1000 + p);
        toggle_plot(view.get_data(), view.get_plots(), row);
    }
}

// Opening the pair and plotting its 13 profilers: the heap that keeps (the
// view holds it) and needs at most, and the time of one plot command.
void open_and_plot_13_curves(benchmark::State& state)
{
    const bool claimed = state.range(0) != 0;
    const plotted_pair pair(claimed);
    double kept = 0.0;
    double peak = 0.0;
    double plot_ms = 0.0;
    for (auto _ : state) {
        const std::size_t before = kelo::bench::heap_in_use();
        kelo::bench::reset_heap_peak();
        view_core view(nullptr);
        if (!view.load_recording(pair.path, 1))
            state.SkipWithError("the recording did not load");
        const auto start = std::chrono::steady_clock::now();
        plot_profilers(view, plotted);
        plot_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / plotted;
        kept = static_cast<double>(kelo::bench::heap_in_use() - before) / kelo::bench::mib;
        peak = static_cast<double>(kelo::bench::heap_peak() - before) / kelo::bench::mib;
    }
    state.SetLabel(claimed ? "header claims 10^12 frames, 1 line" : "10,000 frames of 13 lines");
    state.counters["kept_heap_MiB"] = kept;
    state.counters["peak_heap_MiB"] = peak;
    state.counters["plot_command_ms"] = plot_ms;
}
BENCHMARK(open_and_plot_13_curves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of the interface showing the recorded plot as the view builds
// it (the "Plot" widget of 385 x 375 around the plot area), on the GL
// window (under Xvfb: Mesa's software renderer).
struct plot_scene {
    std::unique_ptr<kelo::gl::gl_window_sdl> window;
    kelo::wixel::widget* top = nullptr;
    bool ready = false;
};

plot_scene& get_plot_scene()
{
    static plot_scene s = [] {
        plot_scene made;
        made.window =
            std::make_unique<kelo::gl::gl_window_sdl>("plot bench", 0, 0, 800, 600, kelo::ws_popup, false);
        if (!made.window->is_valid() || !made.window->init(false, 0, true))
            return made;
        kelo::wixel::wixel_interface* ui = kelo::wixel::wixel_interface::instance();
        const char* skin = std::getenv("KELO_SKINS_DIR");
        ui->initialize(skin ? skin : "");
        kelo::wixel::wixel_interface::draw_access::set_screen_size(*ui, 800, 600);
        made.ready = true;
        return made;
    }();
    return s;
}

void frame_of_recorded_plot(benchmark::State& state)
{
    plot_scene& scene = get_plot_scene();
    if (!scene.ready) {
        state.SkipWithError("no GL window (run under xvfb-run)");
        return;
    }
    const bool claimed = state.range(0) != 0;
    const int curves = static_cast<int>(state.range(1));
    const plotted_pair pair(claimed);
    view_core view(nullptr);
    view.load_recording(pair.path, 1);
    plot_profilers(view, curves);
    kelo::wixel::wixel_interface* ui = kelo::wixel::wixel_interface::instance();
    auto* top = new kelo::wixel::widget("Plot", 1036, true, true, true, {});
    top->set_placement(0);
    top->set_size(385, 375);
    auto* area = new kelo::wixel::widget("", 1037, true, false, true, {});
    area->set_edge_margin(0);
    area->set_inner_spacing(0);
    top->insert_item(area);
    fill_recorded_plot_area(view.get_plots(), *area, view.get_data().frames->size());
    auto& tops = kelo::wixel::wixel_interface::state_access::top_containers(*ui);
    tops.push_back(top);
    ui->draw();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ui->draw();
        glFinish();
    }
    tops.clear();
    delete top;
    state.SetLabel(std::string(claimed ? "claimed 10^12 frames" : "10,000 frames") + ", " + std::to_string(curves) +
                   " curves");
}
BENCHMARK(frame_of_recorded_plot)
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({0, 13})
    ->Args({1, 13})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Frames of 20 hosts of 200 profilers each arrive; one live pass writes them.
void live_cells_pass_of_20_hosts(benchmark::State& state)
{
    view_core view(nullptr);
    std::vector<profiler_message> frames(hosts);
    for (int h = 0; h < hosts; ++h) {
        profiler_message header;
        header.host = "HOST-" + std::to_string(h);
        header.timestamp = 1;
        auto thread = std::make_shared<profiler_header_node>();
        thread->name = "140234";
        for (int p = 0; p < profilers; ++p) {
            auto child = std::make_shared<profiler_header_node>();
            child->name = "profiler_" + std::to_string(p);
            thread->children.push_back(child);
        }
        header.root.children.push_back(thread);
        merge_header(view.get_data(), header, "");
        frames[h].host = header.host;
        add_every_profiler(view.get_data().hosts.at(header.host), frames[h]);
    }
    show_all_rows(view.get_data());
    counting_rows rows;
    for (auto _ : state) {
        for (const auto& frame : frames)
            view.on_frame(frame);
        update_live_cells(view.get_data(), nullptr, rows);
    }
    benchmark::DoNotOptimize(rows.written);
}
BENCHMARK(live_cells_pass_of_20_hosts)->Unit(benchmark::kMicrosecond);

// The view's frame work at the row level: a loaded recording's 200 rows are
// made and filled with the first frame, then every step refills them.
void load_recording_and_first_update_of_200_list_rows(benchmark::State& state)
{
    const recorded_pair pair;
    for (auto _ : state) {
        view_core view(nullptr);
        hierarchy_view rows_view(1000, view.get_recorder());
        const auto shown = make_list();
        view_list rows(*shown, view, rows_view);
        view.load_recording(pair.path, 1);
        rows_view.update(view.take_hierarchy_flags(), view.get_data(), &rows, nullptr);
        benchmark::DoNotOptimize(shown->row_count());
    }
}
BENCHMARK(load_recording_and_first_update_of_200_list_rows)->Unit(benchmark::kMillisecond);

void recorded_update_of_200_list_rows(benchmark::State& state)
{
    const recorded_pair pair;
    view_core view(nullptr);
    hierarchy_view rows_view(1000, view.get_recorder());
    const auto shown = make_list();
    view_list rows(*shown, view, rows_view);
    view.load_recording(pair.path, 1);
    rows_view.update(view.take_hierarchy_flags(), view.get_data(), &rows, nullptr);
    for (auto _ : state) {
        step_playback(view.get_data(), 1);
        rows_view.update(hierarchy_flags::recorded_cells, view.get_data(), &rows, nullptr);
    }
    benchmark::DoNotOptimize(shown->row_count());
}
BENCHMARK(recorded_update_of_200_list_rows)->Unit(benchmark::kMicrosecond);

// 20 hosts of 200 profilers: their frames arrive, one update writes 4,000
// list rows.
void live_update_of_20_hosts_list_rows(benchmark::State& state)
{
    view_core view(nullptr);
    std::vector<profiler_message> frames(hosts);
    for (int h = 0; h < hosts; ++h) {
        profiler_message header;
        header.host = "HOST-" + std::to_string(h);
        header.timestamp = 1;
        auto thread = std::make_shared<profiler_header_node>();
        thread->name = "140234";
        for (int p = 0; p < profilers; ++p) {
            auto child = std::make_shared<profiler_header_node>();
            child->name = "profiler_" + std::to_string(p);
            thread->children.push_back(child);
        }
        header.root.children.push_back(thread);
        view.on_header(header);
        frames[h].host = header.host;
        add_every_profiler(view.get_data().hosts.at(header.host), frames[h]);
    }
    hierarchy_view rows_view(1000, view.get_recorder());
    const auto shown = make_list();
    view_list rows(*shown, view, rows_view);
    rows_view.update(view.take_hierarchy_flags(), view.get_data(), &rows, nullptr);
    for (auto _ : state) {
        for (const auto& frame : frames)
            view.on_frame(frame);
        // Every host's cells, as a frame of each had been the local one.
        rows_view.update(hierarchy_flags::live_cells, view.get_data(), &rows, nullptr);
    }
    benchmark::DoNotOptimize(shown->row_count());
}
BENCHMARK(live_update_of_20_hosts_list_rows)->Unit(benchmark::kMillisecond);

// ---- many sibling rows -----------------------------------------------------
// A recording whose header names thousands of profilers under one thread:
// the first update after loading makes a row for each, and the commands that
// switch them off or hide them remove rows by the thousand. Each benchmark
// times the sizes below (the fastest of a few runs: the machine is shared)
// and reports seconds per size and the ratio of the largest to the smallest
// (linear work gives 10).

constexpr int sibling_counts[] = {2000, 8000, 20000};
constexpr int runs_per_size = 3;
constexpr double kib = 1024.0;

// Activation commands' clock and repository, doing nothing.
class quiet_target : public activation_target {
public:
    std::uint64_t now_ms() override { return 1; }
    void set_profiler_enabled(std::uint32_t, std::uint32_t, bool) override {}
};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A view with its list and a pair of `count` sibling profilers loaded; the
// first update has not run yet.
struct sibling_view {
    explicit sibling_view(int count) : pair(count, 2), shown(make_list())
    {
        heap_before_load = kelo::bench::heap_in_use();
        view.load_recording(pair.path, 1);
    }
    void update() { rows_view.update(view.take_hierarchy_flags(), view.get_data(), &rows, nullptr); }

    recorded_pair pair;
    view_core view{nullptr};
    hierarchy_view rows_view{1000, view.get_recorder()};
    std::unique_ptr<kelo::wixel::list> shown;
    view_list rows{*shown, view, rows_view};
    std::size_t heap_before_load = 0;
};

// `measure` times its work on a fresh view of each size.
template <class Measure>
void time_sizes(benchmark::State& state, const std::string& what, Measure measure)
{
    double seconds[3] = {};
    for (auto _ : state) {
        for (std::size_t k = 0; k < 3; ++k) {
            seconds[k] = std::numeric_limits<double>::max();
            for (int run = 0; run < runs_per_size; ++run) {
                sibling_view v(sibling_counts[k]);
                seconds[k] = std::min(seconds[k], measure(v));
            }
        }
    }
    for (std::size_t k = 0; k < 3; ++k)
        state.counters[what + "_" + std::to_string(sibling_counts[k]) + "_s"] = seconds[k];
    state.counters["ratio_20000_to_2000"] = seconds[2] / seconds[0];
}

// The first update after loading: every row made, the first frame's cells
// written. Also the heap each row keeps: the rows alone (what the update
// keeps) and the whole view (the loaded entries and frames too).
void first_update_of_sibling_rows(benchmark::State& state)
{
    double row_bytes = 0.0;
    double view_bytes = 0.0;
    time_sizes(state, "first_update", [&](sibling_view& v) {
        const std::size_t before = kelo::bench::heap_in_use();
        const auto start = std::chrono::steady_clock::now();
        v.update();
        const double seconds = seconds_since(start);
        const std::size_t after = kelo::bench::heap_in_use();
        const auto count = static_cast<double>(v.shown->row_count() - 2);
        row_bytes = static_cast<double>(after - before) / count;
        view_bytes = static_cast<double>(after - v.heap_before_load) / count;
        return seconds;
    });
    state.counters["row_KiB_per_row"] = row_bytes / kib;
    state.counters["view_KiB_per_row"] = view_bytes / kib;
}
BENCHMARK(first_update_of_sibling_rows)->Iterations(1)->Unit(benchmark::kSecond);

// `command` and the update after it, timed on a view whose rows are made.
template <class Command>
void time_command(benchmark::State& state, const std::string& what, Command command)
{
    time_sizes(state, what, [&command](sibling_view& v) {
        v.update();
        const auto start = std::chrono::steady_clock::now();
        command(v);
        v.update();
        return seconds_since(start);
    });
}

// "Deactivate all profilers": the thread and every profiler go grey, so each
// row is made again in its place.
void deactivate_all_of_sibling_rows(benchmark::State& state)
{
    time_command(state, "deactivate_all", [](sibling_view& v) {
        quiet_target target;
        disable_all(v.view.get_data(), v.rows, target);
    });
}
BENCHMARK(deactivate_all_of_sibling_rows)->Iterations(1)->Unit(benchmark::kSecond);

// A search that a dozen profilers match at most: every other row goes.
void search_hiding_sibling_rows(benchmark::State& state)
{
    time_command(state, "search", [&state](sibling_view& v) {
        search(v.view.get_data(), v.rows, "profiler_1999");
        if (v.shown->row_count() > 13)
            state.SkipWithError("the search left other rows");
    });
}
BENCHMARK(search_hiding_sibling_rows)->Iterations(1)->Unit(benchmark::kSecond);

// "Show active" with every row active: the list is emptied and every row made
// again.
void show_active_of_sibling_rows(benchmark::State& state)
{
    time_command(state, "show_active", [](sibling_view& v) { show_active(v.view.get_data(), v.rows); });
}
BENCHMARK(show_active_of_sibling_rows)->Iterations(1)->Unit(benchmark::kSecond);

// Every tenth row selected, then "Toggle": those rows go grey, each made
// again in its place among the others.
void toggle_every_tenth_of_sibling_rows(benchmark::State& state)
{
    time_command(state, "toggle_tenth", [](sibling_view& v) {
        std::vector<std::int32_t> chosen;
        for (std::int32_t r = 2; r < v.shown->row_count(); r += 10)
            chosen.push_back(r);
        v.shown->set_multiple_selection(chosen, chosen.front());
        quiet_target target;
        toggle_selected(v.view.get_data(), v.rows, target);
    });
}
BENCHMARK(toggle_every_tenth_of_sibling_rows)->Iterations(1)->Unit(benchmark::kSecond);

// ---- a huge header ---------------------------------------------------------
// A recording whose header names 65,000 profilers of 900 characters each
// under one thread (about 60 MB), one frame long, written by the recorder as
// the view records. Opening it as the program does: the view loads the pair,
// then its first update makes a row for every profiler in the hierarchy
// list, built as the view builds it (fixed row size, tree indentation).

constexpr int huge_profilers = 65000;
constexpr std::size_t huge_name_length = 900;

std::string huge_name(int p)
{
    std::string name = "profiler_" + std::to_string(p) + "_";
    static const std::string words = "render_pass_shadow_cascade_update_";
    while (name.size() < huge_name_length)
        name += words;
    name.resize(huge_name_length);
    return name;
}

// The header the recorder writes for one frame of every profiler shown.
std::string record_huge_header(const std::string& folder)
{
    kelo::directory_registry& registry = *kelo::directory_registry::instance();
    const std::string previous = registry.get_directory(kelo::directory_registry::records_key);
    registry.set_directory(kelo::directory_registry::records_key, folder);
    view_data live;
    plot_view plots;
    profiler_message header;
    header.host = "HOST";
    header.timestamp = 1;
    auto thread = std::make_shared<profiler_header_node>();
    thread->name = "140234";
    for (int p = 0; p < huge_profilers; ++p) {
        auto child = std::make_shared<profiler_header_node>();
        child->name = huge_name(p);
        thread->children.push_back(child);
    }
    header.root.children.push_back(thread);
    merge_header(live, header, "HOST");
    show_all_rows(live);
    profiler_message frame;
    frame.host = "HOST";
    frame.timestamp = 1;
    add_every_profiler(live.hosts.at("HOST"), frame);
    store_frame(live, frame, "HOST", plots);
    profiler_recorder recorder;
    counting_rows rows;
    std::string path;
    if (recorder.start_recording()) {
        update_live_cells(live, &recorder, rows);
        if (recorder.stop_recording())
            path = recorder.get_header_path();
    }
    registry.set_directory(kelo::directory_registry::records_key, previous);
    return path;
}

// The hierarchy list as the view makes it.
std::unique_ptr<kelo::wixel::list> make_view_hierarchy_list()
{
    auto made = make_list();
    made->set_items_alignment(1);
    made->set_inner_spacing(0);
    made->set_edge_margin(0);
    made->set_items_size(200, 16);
    made->set_column_layout(384, 80);
    made->set_indentation(row_look::width_per_level);
    made->set_max_indentation(row_look::max_indentation);
    return made;
}

// Opening the recording (the load, the first update that makes the rows)
// and, once open, one more layout of the list (what expanding a row costs);
// also the heap the rows keep.
void open_huge_header(benchmark::State& state)
{
    kelo::test::temp_folder folder;
    const std::string path = record_huge_header(folder.path());
    if (path.empty()) {
        state.SkipWithError("the recording was not written");
        return;
    }
    double load_s = 0.0;
    double update_s = 0.0;
    double relayout_s = 0.0;
    double rows_mib = 0.0;
    for (auto _ : state) {
        view_core view(nullptr);
        hierarchy_view rows_view(1000, view.get_recorder());
        const auto shown = make_view_hierarchy_list();
        view_list rows(*shown, view, rows_view);
        auto start = std::chrono::steady_clock::now();
        if (!view.load_recording(path, 1))
            state.SkipWithError("the recording did not load");
        load_s = seconds_since(start);
        const std::size_t before_rows = kelo::bench::heap_in_use();
        start = std::chrono::steady_clock::now();
        rows_view.update(view.take_hierarchy_flags(), view.get_data(), &rows, nullptr);
        update_s = seconds_since(start);
        rows_mib = static_cast<double>(kelo::bench::heap_in_use() - before_rows) / kelo::bench::mib;
        if (shown->row_count() != huge_profilers + 2)
            state.SkipWithError("not every profiler got a row");
        start = std::chrono::steady_clock::now();
        shown->compute_size();
        relayout_s = seconds_since(start);
    }
    state.counters["load_s"] = load_s;
    state.counters["first_update_s"] = update_s;
    state.counters["open_s"] = load_s + update_s;
    state.counters["relayout_s"] = relayout_s;
    state.counters["rows_heap_MiB"] = rows_mib;
}
BENCHMARK(open_huge_header)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
