#pragma once

#include <cstdint>
#include <utility>

namespace kelo::wixel {

// What the containers' value operations read and write of the widgets they
// find by id and type code. Each widget class with a value implements the
// one that fits it; the container writes the field directly, without an
// event, and then asks the widget to show it.

// Sliders and time-code sliders (types 4 and 5); also the scroll bars.
class double_value_access {
public:
    virtual ~double_value_access() = default;
    virtual double get_value() const = 0;
    virtual void set_value_field(double value) = 0;
    // Formats the shown value again.
    virtual void update_value_text() = 0;
};

// Two-axis sliders (type 15).
class pair_value_access {
public:
    virtual ~pair_value_access() = default;
    virtual std::pair<double, double> get_value_pair() const = 0;
    virtual void set_value_pair_field(const std::pair<double, double>& value) = 0;
    virtual void update_value_text() = 0;
};

// Toggles (type 3) and checkable items (type 40).
class bool_value_access {
public:
    virtual ~bool_value_access() = default;
    virtual bool get_state() const = 0;
    virtual void set_state_field(bool value) = 0;
};

// Combos (type 12).
class selection_access {
public:
    virtual ~selection_access() = default;
    virtual std::int32_t get_entry_count() const = 0;
    // -1 for none.
    virtual std::int32_t get_selected_index() const = 0;
    virtual void set_selected(std::int32_t index) = 0;
    // Selects the entry with that entry id, or none (false).
    virtual bool set_selected_id(std::int32_t entry_id) = 0;
};

}  // namespace kelo::wixel
