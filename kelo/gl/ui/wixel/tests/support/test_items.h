/*
 * Gives tests items and containers whose type code is picked per instance, and bare value holders
 * behind the value access interfaces, so framework code that branches on type() can run without
 * the real widgets. The counting classes raise a public counter on each overridden call and pass
 * it to the base class, except for init_buffers and on_draw, which stop at the count. The value
 * holders just store what their setters are given and raise no event themselves.
 */
#pragma once

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/value_access.h"

#include <utility>

namespace kelo::wixel::test {

// Plain items and containers of any type code, counting what the framework
// calls on them, and stand-ins for the value widgets.

class test_item : public item {
public:
    // The type code is a member of this class, so it is set after the item constructor has
    // finished; a call of type() from that constructor would not reach this override.
    explicit test_item(const std::string& name = "", std::int32_t id = invalid_id, std::int32_t type_code = 100)
        : item(name, id), type_code_(type_code)
    {
    }
    std::int32_t type() const override { return type_code_; }
    bool init_buffers() override;
    void update_label() override;
    void internal_update(const point& origin, float alpha) override;
    void on_draw(const point& origin, float alpha) override;
    void focus_in(item* focused) override;

    int init_calls = 0;
    int update_label_calls = 0;
    int internal_update_calls = 0;
    int on_draw_calls = 0;
    int focus_in_calls = 0;
    // Called from update_label, to re-enter compute_size.
    std::function<void()> on_update_label;

    using item::accept_drop_;
    using item::accepted_drop_ids_;
    using item::accepted_drop_names_;
    using item::cached_;
    using item::drop_position_;
    using item::geometry_dirty_;

private:
    std::int32_t type_code_ = 100;
};

class test_container : public container {
public:
    // Of the flags handed to container, the caller can choose just the title bar; the other two
    // stay true and the point stays {0, 0}.
    explicit test_container(const std::string& name = "", std::int32_t id = invalid_id, std::int32_t type_code = 101,
                            bool bar_visible = false)
        : container(name, id, true, bar_visible, true, {0, 0}), type_code_(type_code)
    {
    }
    std::int32_t type() const override { return type_code_; }
    void compute_size() override;
    void focus_in(item* focused) override;

    int compute_calls = 0;
    int focus_in_calls = 0;

    using container::resize_corner_;
    using container::scroll_offsets;
    using container::set_scroll_bars;
    using container::show_scroll_bars;

private:
    std::int32_t type_code_ = 101;
};

// Types 4 and 5, and the scroll bars.
class fake_slider : public item, public double_value_access {
public:
    fake_slider(std::int32_t id, double value, std::int32_t type_code = 4)
        : item("", id), value_(value), type_code_(type_code)
    {
    }
    std::int32_t type() const override { return type_code_; }
    double get_value() const override { return value_; }
    void set_value_field(double value) override { value_ = value; }
    void update_value_text() override { ++text_updates; }
    // Raised by update_value_text alone. set_value_field leaves it as it is, so a test can tell a
    // plain store from a store followed by a text refresh.
    int text_updates = 0;

private:
    double value_ = 0.0;
    std::int32_t type_code_ = 4;
};

class fake_slider_2d : public item, public pair_value_access {
public:
    fake_slider_2d(std::int32_t id, std::pair<double, double> value) : item("", id), value_(value) {}
    std::int32_t type() const override { return 15; }
    std::pair<double, double> get_value_pair() const override { return value_; }
    void set_value_pair_field(const std::pair<double, double>& value) override { value_ = value; }
    void update_value_text() override { ++text_updates; }
    int text_updates = 0;

private:
    std::pair<double, double> value_;
};

// Type 3, or 40 for the checkable item.
class fake_toggle : public item, public bool_value_access {
public:
    fake_toggle(std::int32_t id, bool state, std::int32_t type_code = 3)
        : item("", id), state_(state), type_code_(type_code)
    {
    }
    std::int32_t type() const override { return type_code_; }
    bool get_state() const override { return state_; }
    void set_state_field(bool value) override { state_ = value; }

private:
    bool state_ = false;
    std::int32_t type_code_ = 3;
};

// The selection is an index into entry_ids_, with -1 for none. The constructor and set_selected
// keep the index as given, without comparing it with the number of entries; set_selected_id is the
// one setter that looks the index up.
class fake_combo : public item, public selection_access {
public:
    fake_combo(std::int32_t id, std::vector<std::int32_t> entry_ids, std::int32_t selected)
        : item("", id), entry_ids_(std::move(entry_ids)), selected_(selected)
    {
    }
    std::int32_t type() const override { return 12; }
    std::int32_t get_entry_count() const override { return static_cast<std::int32_t>(entry_ids_.size()); }
    std::int32_t get_selected_index() const override { return selected_; }
    void set_selected(std::int32_t index) override { selected_ = index; }
    bool set_selected_id(std::int32_t entry_id) override;

private:
    std::vector<std::int32_t> entry_ids_;
    std::int32_t selected_ = -1;
};

}  // namespace kelo::wixel::test
