// Reading layout files: a chain of containers nested to the reader's depth
// limit, each with an id of its own (every level registers the ones below
// it), one container holding many widgets side by side, a long list whose
// block repeats its row size, and a tab widget of many pages. The text
// metrics are the font layer's own (FreeType, no GL context).
#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace kelo::wixel;

std::unique_ptr<widget> make_top()
{
    return std::make_unique<widget>("", invalid_id, true, true, false, point{0, 0});
}

std::string nested_text(std::int64_t levels)
{
    std::string text;
    for (std::int64_t i = 0; i < levels; ++i)
        text += "<container>\n<ci> <item>\n<id> " + std::to_string(i + 1) + " </id> </item>\n </ci> <ii> ";
    text += "<label>\n</label>\n";
    for (std::int64_t i = 0; i < levels; ++i)
        text += " </ii>\n</container>\n";
    return text;
}

std::string wide_text(std::int64_t children)
{
    auto top = make_top();
    for (std::int64_t i = 0; i < children; ++i) {
        const auto id = static_cast<std::int32_t>(i + 1);
        if (i % 2 == 0)
            top->insert_item(new button("button " + std::to_string(i), id));
        else
            top->insert_item(new label("label " + std::to_string(i), id));
    }
    std::ostringstream out;
    top->save(out);
    return out.str();
}

// A top container holding one child block.
std::string as_child(const std::string& block)
{
    return "<container>\n<ii> " + block + " </ii>\n</container>\n";
}

// A list of rows whose block then gives its row size (or turns its automatic
// width off) `repeats` times, as a hostile file may.
std::string list_text(std::int64_t rows, std::int64_t repeats, const std::string& element)
{
    std::ostringstream out;
    out << "<list>\n<list_container> <container>\n";
    for (std::int64_t i = 0; i < rows; ++i) {
        out << "<ii> ";
        list_item("row " + std::to_string(i), static_cast<std::int32_t>(i)).save(out);
        out << " </ii>\n";
    }
    out << "</container>\n </list_container> ";
    for (std::int64_t i = 0; i < repeats; ++i)
        out << element << ' ';
    out << "</list>\n";
    return as_child(out.str());
}

std::string tabs_text(std::int64_t pages)
{
    std::ostringstream out;
    out << "<tab_widget>\n<container_widget> <container>\n";
    for (std::int64_t i = 0; i < pages; ++i) {
        out << "<ii> ";
        widget("page " + std::to_string(i), static_cast<std::int32_t>(i + 1), true, false, true, point{0, 0})
            .save(out);
        out << " </ii>\n";
    }
    out << "</container>\n </container_widget> <current_tab_id> 0 </current_tab_id> </tab_widget>\n";
    return as_child(out.str());
}

void read(const std::string& text, benchmark::State& state)
{
    auto top = make_top();
    std::istringstream in(text);
    top->load(in);
    if (in.fail())
        state.SkipWithError("the layout did not read whole");
    benchmark::DoNotOptimize(top->get_registry().size());
}

// The interface and its fonts, made once before anything is timed.
void warm_up(benchmark::State& state)
{
    static const bool ready = [&] {
        wixel_interface::instance();
        read(wide_text(2), state);
        return true;
    }();
    benchmark::DoNotOptimize(ready);
}

// Read and destroyed: both walk what each level registers.
void BM_layout_load_nested(benchmark::State& state)
{
    warm_up(state);
    const std::string text = nested_text(state.range(0));
    for (auto _ : state)
        read(text, state);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_layout_load_nested)->Arg(32)->Arg(64)->Arg(layout_file::max_depth)->Complexity();

// One layout per child read would make this quadratic.
void BM_layout_load_wide(benchmark::State& state)
{
    warm_up(state);
    const std::string text = wide_text(state.range(0));
    for (auto _ : state)
        read(text, state);
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_layout_load_wide)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

// A list of 40,000 rows whose block gives a setting once or 4,000 times:
// the two times stay close while no repeat walks every row (for the row
// size: lays every row out again).
void read_list_repeating(benchmark::State& state, const std::string& element)
{
    warm_up(state);
    const std::string text = list_text(state.range(0), state.range(1), element);
    for (auto _ : state)
        read(text, state);
}

void BM_layout_load_list_repeating_items_size(benchmark::State& state)
{
    read_list_repeating(state, "<items_size> 100 16 </items_size>");
}
BENCHMARK(BM_layout_load_list_repeating_items_size)
    ->Args({40000, 1})
    ->Args({40000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_layout_load_list_repeating_auto_size_mode(benchmark::State& state)
{
    read_list_repeating(state, "<auto_size_mode> 0 </auto_size_mode>");
}
BENCHMARK(BM_layout_load_list_repeating_auto_size_mode)
    ->Args({40000, 1})
    ->Args({40000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_layout_load_list_repeating_selection_mode(benchmark::State& state)
{
    read_list_repeating(state, "<selection_mode> 1 </selection_mode>");
}
BENCHMARK(BM_layout_load_list_repeating_selection_mode)
    ->Args({40000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A tab widget of 5,000 and 20,000 pages, and how the time grows with them:
// linearly while placing a page's tab renumbers no tab before it.
void BM_layout_load_tab_widget(benchmark::State& state)
{
    warm_up(state);
    const std::string text = tabs_text(state.range(0));
    for (auto _ : state)
        read(text, state);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_layout_load_tab_widget)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
