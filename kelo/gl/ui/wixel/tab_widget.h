#pragma once

#include "kelo/gl/ui/wixel/container.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace kelo::wixel {

class button;
class combo;
class list;
class widget;

// Pages (widgets) of which one is shown, under a header of tabs: a row of
// the tab list per enabled page, scroll buttons when the tabs do not fit,
// and a combo of the page names. A page can be detached into a window of
// its own and attached again. Main thread only.
class tab_widget : public container {
public:
    static constexpr std::int32_t type_code = 10;
    static constexpr std::int32_t tab_width = 120;

    tab_widget(const std::string& name, std::int32_t id, bool visible, bool title_bar, bool fixed,
               const point& position, bool reorderable);
    ~tab_widget() override;

    std::int32_t type() const override { return type_code; }
    void render_screenshot(std::string path) override;
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    void process_event(const event& e) override;
    void compute_viewport() override;
    // Deletes every page, attached or not; the header stays.
    void clear(bool relayout) override;
    using container::insert_item;
    // Only widgets become pages; anything else is ignored.
    void insert_item(item* child) override;
    void insert_items(std::vector<item*> children) override;

    void add_tab(widget* page);
    void select_tab(std::int32_t index);
    void scroll_tabs_left();
    void scroll_tabs_right();
    void set_tab_detached(std::int32_t index, bool detach);

    void on_tab_list_event(event& e);
    void on_tab_combo_event(event& e);
    void on_detached_tab_event(event& e);

    std::int32_t get_current_index() const { return current_index_; }
    widget* get_current_page() const { return current_page_; }
    const std::vector<widget*>& get_pages() const { return pages_; }
    widget* get_header() const { return header_; }
    list* get_tab_list() const { return tab_list_; }
    combo* get_tab_combo() const { return tab_combo_; }
    button* get_scroll_left_button() const { return scroll_left_; }
    button* get_scroll_right_button() const { return scroll_right_; }
    std::int32_t get_scroll_offset() const { return scroll_offset_; }

private:
    void build_tab_header();
    void layout_tab_header();
    bool is_attached(const widget* page) const;
    // The tab list's selection back on the current tab.
    void select_current_row();
    // The tab list's selection comes from a press of a button other than
    // the left or the middle one, which chooses no tab.
    static bool chosen_by_other_button();
    void post(std::int32_t kind, std::int32_t value, std::int32_t caller_id, const std::string& caller_string_id);

    std::int32_t current_index_ = -1;
    widget* current_page_ = nullptr;
    std::vector<widget*> pages_;
    widget* header_ = nullptr;
    button* scroll_left_ = nullptr;
    button* scroll_right_ = nullptr;
    button* list_button_ = nullptr;
    widget* strip_ = nullptr;
    list* tab_list_ = nullptr;
    combo* tab_combo_ = nullptr;
    std::int32_t scroll_offset_ = 0;
    bool reorderable_ = false;
};

}  // namespace kelo::wixel
