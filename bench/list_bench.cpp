// Filling a list with 10,000 rows, flat and as a tree, with the automatic
// row width on, and one layout of the filled list; the text metrics are
// the font layer's own (FreeType, no GL context). Finding the row under the
// pointer among 200 to 20,000 sibling rows.
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace kelo::wixel;

std::string row_name(std::int64_t k)
{
    // Names of varied length, as profiler names are.
    return "profiler " + std::to_string(k) + std::string(static_cast<std::size_t>(k % 17), 'x');
}

// Tree levels in row order: a root every 50 rows, the rows between it and
// the next root at levels 1 to 5.
std::int32_t tree_level(std::int64_t k)
{
    return k % 50 == 0 ? 0 : 1 + static_cast<std::int32_t>(k % 5);
}

void fill(list& l, std::int64_t n, bool tree)
{
    for (std::int64_t k = 0; k < n; ++k)
        l.insert_item_at(new list_item(row_name(k), static_cast<std::int32_t>(k)), l.row_count(),
                         tree ? tree_level(k) : 0);
}

// Rows inserted one at a time, each insertion laying the list out.
void BM_list_insert_rows(benchmark::State& state)
{
    wixel_interface::instance();
    const bool tree = state.range(1) != 0;
    for (auto _ : state) {
        auto l = std::make_unique<list>("rows", 1, true, false, true, point{0, 0});
        fill(*l, state.range(0), tree);
        benchmark::DoNotOptimize(l->get_content_size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_list_insert_rows)
    ->ArgsProduct({{500, 1000, 2000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Rows inserted between lock_update and unlock_update: one layout at the end.
void BM_list_fill_locked(benchmark::State& state)
{
    wixel_interface::instance();
    const bool tree = state.range(1) != 0;
    for (auto _ : state) {
        auto l = std::make_unique<list>("rows", 1, true, false, true, point{0, 0});
        l->lock_update();
        fill(*l, state.range(0), tree);
        l->unlock_update(true);
        benchmark::DoNotOptimize(l->get_content_size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_list_fill_locked)
    ->ArgsProduct({{2500, 5000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// One layout of a filled list of 10,000 rows.
void BM_list_layout(benchmark::State& state)
{
    wixel_interface::instance();
    const bool tree = state.range(0) != 0;
    auto l = std::make_unique<list>("rows", 1, true, false, true, point{0, 0});
    l->lock_update();
    fill(*l, 10000, tree);
    // Every subtree open: every row is laid out.
    for (list_item* e : l->get_list_items())
        e->set_collapsed(false);
    l->unlock_update(true);
    for (auto _ : state) {
        l->compute_size();
        benchmark::DoNotOptimize(l->get_content_size());
    }
}
BENCHMARK(BM_list_layout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- the row under the pointer ---------------------------------------------
// A window like the program's hierarchy: a list 600 pixels high with its own
// scroll bar, rows of 16 pixels with no gap, one root row open on `n` sibling
// rows, scrolled to the top. The pointer stands over the rows on screen.

constexpr std::int32_t screen_w = 1300;
constexpr std::int32_t screen_h = 760;
constexpr point list_at{10, 40};

struct sibling_rows_window {
    explicit sibling_rows_window(std::int64_t n) : ui(*wixel_interface::instance())
    {
        wixel_interface::draw_access::set_screen_size(ui, screen_w, screen_h);
        wixel_interface::draw_access::drawing_suspended(ui) = true;
        top = new widget("Hierarchy", 1, true, true, false, point{0, 0});
        top->set_size(1100, 700);
        rows = new list("", 2, true, false, true, point{0, 0});
        rows->set_items_selection_mode(list::multiple_selection);
        rows->set_items_alignment(1);
        rows->set_inner_spacing(0);
        rows->set_edge_margin(0);
        rows->set_items_size(200, 16);
        rows->set_scroll_modes(container::scroll_never, container::scroll_when_needed);
        rows->set_size(1000, 600);
        rows->lock_update();
        rows->insert_item_at(new list_item("thread", 0), 0, 0);
        for (std::int64_t k = 1; k <= n; ++k)
            rows->insert_item_at(new list_item(row_name(k), static_cast<std::int32_t>(k)), rows->row_count(), 1);
        rows->get_list_item_at_index(0)->set_collapsed(false);
        rows->unlock_update(true);
        top->insert_item(rows);
        rows->set_position(list_at.x, list_at.y);
        ui.insert_container(top);
        top->set_position(0, 0);
    }
    ~sibling_rows_window() { ui.remove_container(top, true); }

    // Window pixels over the k-th row on screen.
    point over_row(std::int32_t k) const { return {list_at.x + 50, list_at.y + 16 * k + 8}; }

    wixel_interface& ui;
    widget* top = nullptr;
    list* rows = nullptr;
};

constexpr hit_query hover_query{false, true, true};

// The hit test alone: the item under the pointer, as every move and every
// frame asks for it.
void hit_test_under_pointer(benchmark::State& state)
{
    sibling_rows_window w(state.range(0));
    const point p = w.over_row(20);
    w.ui.update_mouse(p.x, p.y);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.ui.get_item_under_mouse(hover_query, false));
}
BENCHMARK(hit_test_under_pointer)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A pointer moving over the rows: each move finds the row under it and
// lights it.
void pointer_moves_over_rows(benchmark::State& state)
{
    sibling_rows_window w(state.range(0));
    std::int32_t k = 0;
    for (auto _ : state) {
        const point p = w.over_row(5 + k);
        w.ui.update_mouse(p.x, p.y);
        k = (k + 1) % 30;
    }
}
BENCHMARK(pointer_moves_over_rows)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A frame under a still pointer: the hover is found again.
void hover_refresh_per_frame(benchmark::State& state)
{
    sibling_rows_window w(state.range(0));
    const point p = w.over_row(20);
    w.ui.update_mouse(p.x, p.y);
    for (auto _ : state)
        w.ui.draw();
}
BENCHMARK(hover_refresh_per_frame)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
