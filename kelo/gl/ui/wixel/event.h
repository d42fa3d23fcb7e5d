#pragma once

#include "kelo/system/key_modifiers_state.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kelo::wixel {

// Marks an item or a target that has no id.
inline constexpr std::int32_t invalid_id = -999999999;

// What one user action becomes: the item it concerns, one typed value, free
// data slots, the modifier keys, and optionally the events that undo and
// redo it. Plain data; the nested events are owned and deep-copied.
struct event {
    // Kinds of the main value.
    static constexpr std::int32_t value_none = 0;
    static constexpr std::int32_t value_double = 1;
    static constexpr std::int32_t value_int = 2;

    event() = default;
    // An int value, also kept as a double.
    event(std::int32_t type, std::int32_t id, std::int32_t value);
    event(std::int32_t type, std::int32_t id, double value);
    event(const event& other);
    event(event&& other) noexcept = default;
    event& operator=(const event& other);
    event& operator=(event&& other) noexcept = default;
    ~event() = default;

    std::int32_t type = 0;  // type code of the item that threw it
    std::int32_t event_type = -1;  // event_kind.h
    std::string event_name;
    std::int32_t id = -1;
    std::string string_id;
    std::int32_t caller_id = -1;
    std::string caller_string_id;
    std::int32_t value_type = value_none;
    double d_value = 0.0;
    std::int32_t i_value = 0;
    bool b_value = false;
    std::string s_value;
    std::vector<std::int32_t> l_value;
    std::vector<std::int32_t> l_value_ids;
    bool external_trigger = false;
    bool cue_trigger = false;  // processing it records no undo action
    bool remote_event = false;
    bool need_remote_update = false;
    double a_data = -1.0;
    double b_data = -1.0;
    double c_data = -1.0;
    double d_data = -1.0;
    std::string s_data;
    std::int32_t mouse_state = -1;  // pointer state when queued
    ::kelo::key_modifiers_state key_modifiers_state;
    bool network_event = false;
    std::unique_ptr<event> undo_event;
    std::unique_ptr<event> redo_event;
};

// A modifier key in an event's data slot: 1 held, 0 not.
inline double held_as_data(bool held)
{
    return held ? 1.0 : 0.0;
}

// Field by field, nested events compared by content.
bool operator==(const event& a, const event& b);

// Writes one "wixel_event_v2" block of the tag stream, doubles at precision 16;
// the stream is left at precision 6. Nested events are written only when both
// the undo and the redo event are there.
std::ostream& operator<<(std::ostream& stream, const event& e);
// Reads one block of either version ("wixel_event_v2" or the older
// "wixel_event"). When the next word opens no event block, neither the
// stream nor the event is changed.
std::istream& operator>>(std::istream& stream, event& e);

}  // namespace kelo::wixel
