// Filling a list with 10,000 rows, flat and as a tree, with the automatic
// row width on, and one layout of the filled list; the text metrics are
// the font layer's own (FreeType, no GL context).
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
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

}  // namespace

BENCHMARK_MAIN();
