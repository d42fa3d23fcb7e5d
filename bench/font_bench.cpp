// What a program pays for its default font before its first frame: loading
// it (every character measured, nothing rendered), the distance fields of
// the characters a first screen shows, and all 256 of them rendered up
// front; and what fitting a long name into a row costs. No GL is involved.
#include "kelo/font/font.h"
#include "kelo/font/font_lookup.h"
#include "kelo/font/font_rasterizer.h"
#include "kelo/font/glyph_prerenderer.h"
#include "kelo/text_encoding.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The texts of the monitoring program's first screen.
const std::string first_screen =
    "zandor_monitoring File Settings Enable Reset 0 Hierarchy Actions: Search for Profilers CPU (ms) GPU (ms) "
    "Calls/Sec Min Avg Max %";

std::string font_path()
{
    return kelo::font_lookup::find_installed_file("DejaVuSans.ttf");
}

// An atlas that renders on demand only, as the main thread would without help.
std::shared_ptr<kelo::glyph_atlas> load(kelo::font_rasterizer& rasterizer, const std::string& path)
{
    auto atlas = rasterizer.rasterize(path, 32, true);
    if (atlas)
        atlas->prerenderer.reset();
    return atlas;
}

void font_load_measures_every_character(benchmark::State& state)
{
    kelo::font_rasterizer rasterizer;
    const std::string path = font_path();
    for (auto _ : state)
        benchmark::DoNotOptimize(load(rasterizer, path));
}
BENCHMARK(font_load_measures_every_character)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times the work on a freshly loaded atlas; the load itself is not timed.
template <class Work>
void on_fresh_atlas(benchmark::State& state, Work&& work)
{
    kelo::font_rasterizer rasterizer;
    const std::string path = font_path();
    for (auto _ : state) {
        state.PauseTiming();
        auto atlas = load(rasterizer, path);
        state.ResumeTiming();
        work(*atlas);
    }
}

void first_screen_glyphs_rendered_on_demand(benchmark::State& state)
{
    on_fresh_atlas(state, [](kelo::glyph_atlas& atlas) {
        for (char32_t c : kelo::text_encoding::characters(first_screen))
            atlas.prepare(c);
    });
}
BENCHMARK(first_screen_glyphs_rendered_on_demand)->Unit(benchmark::kMillisecond)->UseRealTime();

void every_glyph_rendered_up_front(benchmark::State& state)
{
    on_fresh_atlas(state, [](kelo::glyph_atlas& atlas) { atlas.prepare_all(); });
}
BENCHMARK(every_glyph_rendered_up_front)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fitting a profiler name of 900 characters, as a huge recording header
// names them, into a hierarchy row 200 pixels wide at 14 pixels.
void long_name_fitted_into_a_row(benchmark::State& state)
{
    kelo::font_rasterizer rasterizer;
    const auto atlas = load(rasterizer, font_path());
    if (!atlas) {
        state.SkipWithError("no font");
        return;
    }
    const kelo::font f("DejaVu Sans", 14, 14.0f / 32.0f, true, atlas);
    std::string name = "profiler_0_";
    while (name.size() < 900)
        name += "render_pass_shadow_cascade_update_";
    name.resize(900);
    std::string shown;
    std::int32_t width = 0;
    for (auto _ : state) {
        f.fit_text(name, 200, shown, width, "...");
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(long_name_fitted_into_a_row);

}  // namespace

BENCHMARK_MAIN();
