#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/value_access.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kelo::wixel {

class label;
class pop_up;

// One entry of a combo: the name shown and searched, the owner's id.
struct combo_entry {
    std::string name;
    std::int32_t id = -1;

    friend bool operator==(const combo_entry&, const combo_entry&) = default;
};

// The combo's drop-down list: a list whose press, move and release follow
// the pointer, and whose keys report to the combo. Built only by the combo.
class combo_list : public list {
public:
    combo_list();
    ~combo_list() override;

    bool key_event(std::int32_t key, const std::int32_t& key_state) override;
    bool mouse_event(mouse_state& state) override;
    void focus_in(item* focused) override;

    bool is_tracking() const { return tracking_; }

private:
    void report(std::int32_t kind, std::int32_t value);

    bool tracking_ = false;
};

// The toolkit's drop-down selector: the selected entry's name with an arrow.
// A press opens a drop-down over and under it (or above it near the
// window's bottom): a search field that filters the entries and the list of
// them. Choosing an entry closes it and reports the choice, after a
// confirmation box when the item asks for one. Main thread only.
class combo : public item, public selection_access {
public:
    static constexpr std::int32_t type_code = 12;
    static constexpr std::int32_t max_list_height = 320;

    combo(const std::string& tooltip, std::int32_t id);
    ~combo() override;

    std::int32_t type() const override { return type_code; }
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;
    bool key_event(std::int32_t key, const std::int32_t& key_state) override;
    bool mouse_event(mouse_state& state) override;
    void process_event(const event& e) override;
    virtual list* get_combo_list() const { return combo_list_; }
    virtual void confirm_selection();

    // Entries: the owner fills them.
    std::vector<combo_entry>& entries() { return entries_; }
    const std::vector<combo_entry>& entries() const { return entries_; }
    void clear();
    void set_selected(std::int32_t index) override;
    bool set_selected_id(std::int32_t entry_id) override;
    std::int32_t get_entry_count() const override { return static_cast<std::int32_t>(entries_.size()); }
    std::int32_t get_selected_index() const override { return selected_; }
    void switch_selection(bool forward);
    combo_entry* get_entry(std::int32_t index);
    std::string get_selected_text() const;
    // A row of the drop-down (after a search, of the filtered entries) to
    // an index of the entries.
    std::int32_t get_entry_index(const std::int32_t& row) const;
    std::int32_t get_previous() const { return previous_; }
    std::int32_t get_highlighted() const { return highlighted_; }
    void set_ask_confirmation(bool ask, const std::string& message);
    void set_wheel_steps(bool value) { accept_scroll_events_ = value; }

    // The drop-down.
    void open_drop_down();
    void close_drop_down();
    bool is_open() const { return combo_list_ != nullptr; }
    bool is_opened_upward() const { return opened_upward_; }
    pop_up* get_pop_up() const { return pop_up_.get(); }
    label* get_search_label() const { return search_label_; }
    void set_pop_up_position();
    void filter_entries(const std::string& text);
    void clear_search();
    void on_list_event(event& e);
    void on_search_event(event& e);
    const std::vector<combo_entry>& filtered_entries() const { return filtered_entries_; }

private:
    // One "<ci>" entry of the layout block, after its opening word.
    void load_entry(std::istream& stream);
    void add_list_entry(const combo_entry& entry);
    event value_event(std::int32_t index) const;
    // Callbacks of the drop-down's parts, which end with the combo.
    std::function<void(event&)> bound(void (combo::*handler)(event&));

    std::vector<combo_entry> entries_;
    std::vector<combo_entry> filtered_entries_;
    std::int32_t selected_ = -1;
    std::int32_t highlighted_ = -1;
    std::int32_t previous_ = -1;
    std::int32_t selected_at_open_ = -1;
    std::int32_t max_list_height_ = max_list_height;
    std::int32_t icon_skin_type_ = 74;
    std::unique_ptr<pop_up> pop_up_;
    combo_list* combo_list_ = nullptr;
    gl::gl_vertex_array<gl::vertex_v2f> vertices_;
    label* search_label_ = nullptr;
    std::string search_text_;
    bool opened_upward_ = false;
};

}  // namespace kelo::wixel
