/*
 * Turns the header list's reorder event into one that carries the tab widget's id, with a single
 * index and a single entry value.
 */
#include "kelo/gl/ui/wixel/tab_header_events.h"

namespace kelo::wixel {

namespace {

constexpr std::int32_t list_changed = 14;

}  // namespace

std::optional<event> tab_header_reorder_event(const event& incoming, std::int32_t tab_widget_id)
{
    if (incoming.l_value.empty())
        return std::nullopt;
    event e;
    e.event_type = list_changed;
    e.id = tab_widget_id;
    e.a_data = incoming.a_data;
    e.c_data = incoming.c_data;
    // Indices 2 and 5 become just 5.
    e.l_value = {incoming.l_value.back()};
    e.l_value_ids = {incoming.l_value_ids.empty() ? -1 : incoming.l_value_ids.front()};
    return e;
}

}  // namespace kelo::wixel
