/*
 * Draws the profiler table of the local repository into a container and lets the user freeze it.
 * Every fill goes through one function, which builds the fixed head when the body widget is
 * missing, then replaces the body's rows from the entries the sources deliver. Widgets are found
 * again by their offset from the container's id, so no widget pointer is kept between calls. The
 * paused state lives in the repository: the event handler sets it, and the next fill reads it to
 * decide whether the rows are renewed.
 */
#include "kelo/monitoring/view/local_overlay.h"

#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/monitoring/gpu_profiler.h"
#include "kelo/monitoring/profiler_repositories.h"
#include "kelo/monitoring/profiler_repository_v1.h"
#include "kelo/timing/time.h"

#include <memory>

namespace kelo::monitoring {

namespace {

using wixel::invalid_id;

// With a container id of 100 the body is item 101 and the GPU line item 103.
constexpr std::int32_t body_offset = 1;
constexpr std::int32_t gpu_line_offset = 3;
constexpr std::int32_t overlay_label_icon = 15;
constexpr std::int32_t body_height = 640;

wixel::widget* make_line_widget()
{
    auto* line = new wixel::widget("", invalid_id, true, false, true, {});
    line->set_items_layout(1);
    line->set_inner_spacing(0);
    return line;
}

wixel::label make_caption(const std::string& text, std::int32_t width, bool framed, std::int32_t id = invalid_id)
{
    wixel::label caption(text, id);
    if (framed)
        caption.set_label_icon(overlay_label_icon);
    caption.set_size(width, overlay_row_height);
    return caption;
}

// Empties the container first, so it runs only while the body is missing; run on every fill, it
// would throw away the toggle and the captions too.
void build_head(std::int32_t id, wixel::container& target)
{
    target.clear(true);
    target.set_bar_height(18);
    target.set_hotspot_size(18);
    target.set_items_alignment(1);

    // Both head lines are 1000 wide, so the group captions stand over their columns: 20 + 380
    // matches "Name" at 400, the empty 40 matches "Count", and each framed 280 spans 80 + 80 + 80
    // + 40.
    wixel::widget* first = make_line_widget();
    wixel::toggle pause("", id + profiler_repository_v1::pause_toggle_offset, false);
    pause.set_size(20, 16);
    pause.set_look(profiler_repository_v1::running_look);
    first->insert_item(pause);
    first->insert_item(make_caption("", 380, false, id + gpu_line_offset));
    first->insert_item(make_caption("", 40, false));
    first->insert_item(make_caption("CPU (ms)", 280, true));
    first->insert_item(make_caption("GPU (ms)", 280, true));
    target.insert_item(first);

    wixel::widget* second = make_line_widget();
    const std::pair<const char*, std::int32_t> captions[] = {{"Name", 400}, {"Count", 40}, {"Min", 80}, {"Avg", 80},
                                                             {"Max", 80},   {"%", 40},     {"Min", 80}, {"Avg", 80},
                                                             {"Max", 80},   {"%", 40}};
    for (const auto& [text, width] : captions)
        second->insert_item(make_caption(text, width, true));
    target.insert_item(second);

    auto* body = new wixel::widget("", id + body_offset, true, false, true, {});
    body->set_items_alignment(1);
    // Only the height limit changes; the width limit is handed back as it was read.
    body->set_max_size(body->max_size().width, body_height);
    target.insert_item(body);
}

wixel::label make_cell(const overlay_cell& cell)
{
    wixel::label made(cell.text, invalid_id);
    made.set_text_alignment(cell.h_align, 0);
    if (cell.framed)
        made.set_label_icon(overlay_label_icon);
    made.set_size(cell.width, overlay_row_height);
    if (cell.color)
        made.set_colors(*cell.color, *cell.color);
    if (cell.text == overlay_no_value)
        made.set_tooltip(cell.text);
    return made;
}

// Depth is shown by an empty label in front of the name, so the name's text and tooltip carry no
// padding.
void add_row(const overlay_row& row, wixel::widget& body)
{
    wixel::widget* line = make_line_widget();
    wixel::label indent("", invalid_id);
    indent.set_text_alignment(1, 0);
    indent.set_size(row.indent_width(), overlay_row_height);
    indent.set_tooltip("");
    line->insert_item(indent);
    wixel::label name(row.name, invalid_id);
    name.set_text_alignment(1, 0);
    name.set_size(row.name_width(), overlay_row_height);
    name.set_tooltip(row.name);
    line->insert_item(name);
    for (const overlay_cell& cell : row.cells)
        line->insert_item(make_cell(cell));
    body.insert_item(line);
}

// Fallback for an unset gpu source; the GPU profiler must exist by the time this runs.
overlay_sources::gpu_figures read_gpu_profiler()
{
    const gpu_profiler* gpu = gpu_profiler::instance();
    return {gpu->get_gpu_frame_ms(), gpu->get_latency_ms(), gpu->get_wait_ms()};
}

cell_scale read_color_scale()
{
    const profiler_repositories* repositories = profiler_repositories::instance();
    return {repositories->get_color_scale(), repositories->get_color_threshold()};
}

}  // namespace

void fill_overlay(profiler_repository_v1& repository, wixel::container& target, const overlay_sources& sources)
{
    if (!repository.is_enabled())
        return;
    const std::int32_t id = target.get_id();
    // The body doubles as the mark that the head is built. This comes before the pause check, so a
    // container first filled while paused still gets its head, with an empty body.
    if (target.get_item(id + body_offset, wixel::widget::type_code) == nullptr)
        build_head(id, target);
    // Leaving before the body is cleared keeps the last rows on screen during a pause.
    if (repository.is_paused())
        return;
    auto* body = dynamic_cast<wixel::widget*>(target.get_item(id + body_offset, wixel::widget::type_code));
    if (body == nullptr)
        return;
    body->clear(true);

    const std::vector<overlay_entry> threads = sources.threads ? sources.threads() : std::vector<overlay_entry>{};
    overlay_period period;
    const double now = sources.now_ms ? sources.now_ms() : static_cast<double>(get_time_ms());
    // Time since the last reset: now at 5000 and a reset at 2000 give 3000 ms. An injected clock
    // must therefore count from the same origin as the repository's reset time.
    period.elapsed_ms = now - repository.get_reset_time_ms();
    period.scale = sources.scale ? sources.scale() : read_color_scale();
    // Without threads the figures stay zero and neither the gpu source nor the GPU profiler is
    // asked.
    overlay_sources::gpu_figures gpu;
    if (!threads.empty())
        gpu = sources.gpu ? sources.gpu() : read_gpu_profiler();
    period.gpu_frame_ms = gpu.frame_ms;

    // A missing GPU line is skipped, and the rows are still added.
    if (auto* line = target.get_item(id + gpu_line_offset, wixel::label::type_code))
        line->set_label(make_gpu_line(!threads.empty(), gpu.frame_ms, gpu.latency_ms, gpu.wait_ms));
    for (const overlay_row& row : make_overlay_rows(threads, period))
        add_row(row, *body);
}

// The repository is held by reference and must outlive the overlay.
local_overlay::local_overlay(profiler_repository_v1& repository, overlay_sources sources)
    : repository_(repository), sources_(std::move(sources))
{
}

std::int32_t local_overlay::get_container_id(const wixel::container& container) const
{
    return container.get_id();
}

// The id argument is not needed, as the fill asks the container itself for its id.
void local_overlay::fill_gui(std::int32_t, wixel::container& container)
{
    fill_overlay(repository_, container, sources_);
}

// Claims only the pause toggle's event and returns false for other ids. The pause is stored first,
// so it takes effect even when no interface is current or the toggle is not found; then only the
// change of look is left out.
bool local_overlay::wixel_event(const wixel::event& event)
{
    const std::int32_t toggle_id = repository_.get_pause_toggle_id();
    if (event.id != toggle_id)
        return false;
    repository_.set_paused(event.b_value);
    if (auto* ui = wixel::wixel_interface::current()) {
        if (auto* shown = dynamic_cast<wixel::toggle*>(ui->get_item(toggle_id, wixel::toggle::type_code)))
            shown->set_look(profiler_repository_v1::get_pause_look(event.b_value));
    }
    return true;
}

// Without a current interface, or without a widget of that id, the window counts as hidden.
bool local_overlay::is_window_visible(std::int32_t id) const
{
    auto* ui = wixel::wixel_interface::current();
    const wixel::item* shown = ui ? ui->get_item(id, wixel::widget::type_code) : nullptr;
    return shown != nullptr && shown->visibility();
}

// Does nothing when there is no interface or no such widget; the request is not remembered for
// later.
void local_overlay::show_window(std::int32_t id, bool value)
{
    auto* ui = wixel::wixel_interface::current();
    if (wixel::item* shown = ui ? ui->get_item(id, wixel::widget::type_code) : nullptr)
        shown->set_visible(value);
}

}  // namespace kelo::monitoring
