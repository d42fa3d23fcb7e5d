#pragma once

#include "kelo/gl/ui/wixel/event.h"

#include <cstdint>
#include <optional>

namespace kelo::wixel {

// The event a tab widget throws when its header list reorders pages
// (kind 14): the widget's id, the incoming a_data and c_data, the last moved
// index and the first entry value (-1 when there is none). Nothing when
// the incoming event names no index.
std::optional<event> tab_header_reorder_event(const event& incoming, std::int32_t tab_widget_id);

}  // namespace kelo::wixel
