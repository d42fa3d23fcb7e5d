#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/hit_query.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/window_geometry.h"

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kelo::wixel {

// The item that owns other items: its children in order, and a registry of
// (id, item) pairs for every descendant at any depth, kept in step by every
// change of the tree. Windows, pop-ups, lists, menus and tab widgets derive
// from it.
class container : public item {
public:
    using registry = std::set<std::pair<std::int32_t, item*>>;

    // Scroll-bar policies.
    static constexpr std::int32_t scroll_when_needed = 0;
    static constexpr std::int32_t scroll_never = 1;
    static constexpr std::int32_t scroll_always = 2;

    container(const std::string& name, std::int32_t id, bool visible, bool bar_visible, bool fixed,
              const point& position);
    container(const container&) = delete;
    container& operator=(const container&) = delete;

    // Item operations the container overrides, in slot order.
    ~container() override;
    std::int32_t type() const override;
    extent size() const override;
    void compute_size() override;
    void set_visible(bool value) override;
    void internal_update(const point& origin, float alpha) override;
    void focus_out(item* new_focus) override;

    // The operations the container adds, in slot order.
    using item::set_string_id;
    virtual void set_string_id(const std::string& string_id, bool recursive, bool overwrite);
    virtual void set_alternate_mode(bool value, bool second);
    virtual void show();
    virtual void hide();
    virtual void minimize();
    virtual void restore();
    virtual extent bar_size() const;
    virtual void set_bar_height(std::int32_t height);
    virtual void set_hotspot_size(std::int32_t size);
    virtual std::vector<item*> get_items(std::int32_t id, std::int32_t type);
    virtual std::vector<item*> get_items(std::int32_t type);
    virtual std::vector<item*> get_items();
    virtual item* get_item(std::int32_t id, const std::string& string_id, std::int32_t type);
    virtual item* get_item(std::int32_t id, std::int32_t type);
    virtual item* get_item_at(const point& local, const hit_query& query);
    virtual item* get_item_at_index(std::int32_t index);
    virtual item* get_item_at_index(std::int32_t index, std::int32_t type);
    virtual item* get_first_item(std::int32_t type);
    virtual bool is_ancestor_of(const item* it) const;
    virtual void set_enabled_children(bool value);
    virtual void set_children_visible(bool value);
    virtual double get_slider_value(std::int32_t id);
    virtual std::pair<double, double> get_slider_2d_value(std::int32_t id);
    virtual bool get_toggle_value(std::int32_t id);
    virtual std::int32_t get_combo_value(std::int32_t id);
    virtual bool set_slider_value(std::int32_t id, double value, bool children_only);
    virtual bool set_slider_ltc_value(std::int32_t id, double value, bool children_only);
    virtual bool set_slider_2d_value(std::int32_t id, const std::pair<double, double>& value, bool children_only);
    virtual bool set_toggle_value(std::int32_t id, bool value, bool children_only);
    virtual bool set_checked(std::int32_t id, bool value, bool children_only);
    virtual bool set_combo_selected(std::int32_t id, std::int32_t index, bool children_only);
    virtual bool set_combo_selected_id(std::int32_t id, std::int32_t entry_id, bool children_only);
    virtual bool set_label_text(std::int32_t id, const std::string& text, bool children_only);
    virtual void set_edge_margin(std::int32_t margin);
    virtual void set_inner_spacing(std::int32_t spacing);
    virtual void compute_viewport();
    virtual void compute_positions();
    virtual void container_draw(const point& origin, float alpha);
    virtual void container_post_draw(const point& origin, float alpha);
    virtual void clear(bool relayout);
    virtual void insert_item(std::int32_t index, item* child);
    virtual void insert_item(item* child);
    virtual void insert_items(std::vector<item*> children);
    virtual void remove_item(item* child, bool destroy);
    virtual void remove_items(const std::vector<std::int32_t>& indices, bool destroy);
    virtual void remove_items(const std::vector<item*>& children, bool destroy);
    virtual void remove_item_at(std::int32_t index, bool destroy);
    virtual void remove_item_at(std::int32_t index, std::int32_t count);
    virtual void set_menu(std::shared_ptr<container> menu);

    // ---- Drawing ----
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    // The title fitted into the bar, beside its buttons and icon.
    void update_label() override;
    // Draws the container alone at scale 1 into path + "_" + its cleaned
    // label + ".png"; skipped, with a warning, when GL cannot hold it.
    void render_screenshot(std::string path) override;
    // The background with corners rounded off (skin type 207).
    void render_rounded_background(const point& origin, const rgba& color);
    // Moves the fade toward shown or hidden for the time now.
    void step_fade(std::uint64_t now_ms);
    void set_fade(float fade) { fade_ = fade; }
    // A modal pop-up holds the focus lock while it is the last pop-up.
    void set_modal(bool value) { modal_ = value; }
    void set_draw_background(bool value) { draw_background_ = value; }
    void set_title_icon(std::shared_ptr<gl::texture> icon) { title_icon_ = std::move(icon); }

    // The id registry.
    const registry& get_registry() const { return item_ids_; }
    // Registers the item and, for a container, its whole subtree here.
    void add_item_id_recursive(item* it);
    // add_item_id_recursive here and in every ancestor.
    void add_item_id(item* it);
    // remove_item_id_recursive in every ancestor, from the root down to here.
    void remove_item_id(item* it);
    // Unregisters the item and, for a container, its whole subtree here.
    void remove_item_id_recursive(item* it);
    // An item's id or string id changed from the old key: every ancestor's
    // registry follows, so no stale pair outlives the change.
    static void reregister_in_ancestors(item& changed, std::int32_t old_id, const std::string& old_string_id);
    // Items with the invalid id and no string id are never registered.
    static bool is_registrable(std::int32_t id, const std::string& string_id);

    // The item as a container when it is one, told by its base type:
    // searches that visit every child ask this, not the class hierarchy.
    static container* as_container(item* it)
    {
        return it && it->base_type() == base_type::container ? static_cast<container*>(it) : nullptr;
    }
    static const container* as_container(const item* it)
    {
        return it && it->base_type() == base_type::container ? static_cast<const container*>(it) : nullptr;
    }

    // Accessors.
    const std::vector<item*>& get_children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    std::shared_ptr<container> get_menu() const { return menu_; }
    extent get_content_size() const { return content_size_; }
    // The height the content itself takes, as laid out last: the content
    // size spans a size set from outside as well.
    std::int32_t get_fitted_content_height() const { return fitted_content_height_; }
    void set_content_size(const extent& size) { content_size_ = size; }
    float get_fade() const { return fade_; }
    bool is_bar_visible() const { return bar_visible_; }
    void set_bar_visible(bool value) { bar_visible_ = value; }
    bool is_fixed() const { return fixed_; }
    void set_fixed(bool value) { fixed_ = value; }
    bool is_closable() const { return closable_; }
    void set_closable(bool value, std::int32_t skin);
    bool is_minimized() const { return minimized_; }
    bool is_minimizable() const { return minimizable_; }
    void set_minimizable(bool value);
    bool is_maximizable() const { return maximizable_; }
    void set_maximizable(bool value) { maximizable_ = value; }
    bool is_resizable() const { return resizable_; }
    void set_resizable(bool value) { resizable_ = value; }
    // Takes that size, within its limits, as a drag of its resize grip
    // leaves it, and says so as the grip does.
    void take_grip_size(const extent& size);
    extent get_hotspot_size() const { return hotspot_size_; }
    bool draws_outside() const { return draw_outside_; }
    void set_draw_outside(bool value) { draw_outside_ = value; }
    bool hides_on_focus_loss() const { return hide_on_focus_loss_; }
    void set_hide_on_focus_loss(bool value) { hide_on_focus_loss_ = value; }
    std::int32_t get_items_layout() const { return items_layout_; }
    // The resize grip's area, all bounds inclusive.
    bool is_in_resize_grip(const point& local) const;
    // The container itself when its vertical scroll bar is shown, else the
    // nearest ancestor with one shown; null when none.
    container* get_scroll_container();
    // Scroll bars: the layout creates and shows them.
    item* get_h_scroll_bar() const { return h_scroll_bar_.get(); }
    item* get_v_scroll_bar() const { return v_scroll_bar_.get(); }
    bool is_h_scroll_shown() const { return h_scroll_shown_; }
    bool is_v_scroll_shown() const { return v_scroll_shown_; }
    double get_h_scroll_ratio() const;

    // ---- Layout (container_layout_impl.cpp) ----
    static constexpr std::int32_t scroll_bar_thickness = 10;
    // What a shown bar takes from the content's room: the bar and a gap.
    static constexpr std::int32_t scroll_bar_room = scroll_bar_thickness + 2;
    // 0 vertical stack, 1 horizontal row, 2 grid; then a new layout.
    void set_items_layout(std::int32_t layout);
    // Stack only: 0 centre, 1 start, 2 end; then a new layout.
    void set_items_alignment(std::int32_t horizontal);
    std::int32_t get_items_alignment() const { return items_h_alignment_; }
    std::int32_t get_edge_margin() const { return edge_margin_; }
    std::int32_t get_inner_spacing() const { return inner_spacing_; }
    std::int32_t get_h_scroll_mode() const { return h_scroll_mode_; }
    std::int32_t get_v_scroll_mode() const { return v_scroll_mode_; }
    void set_scroll_modes(std::int32_t horizontal, std::int32_t vertical);
    // Pixels the horizontal bar leaves free at its right end, as beside a
    // grip of its own: room for the grip of a container around it, so that
    // a press on the bar's end button scrolls. Then a new layout.
    void set_h_scroll_end_room(std::int32_t pixels);
    std::int32_t get_h_scroll_end_room() const { return h_scroll_end_room_; }
    // Shifts every child by the scrolled share of the content; moves nothing else.
    void compute_scroll_offsets();
    // Only with the vertical bar shown: stores the value within [0, 1].
    void set_vertical_scroll(double value);
    // The same for the horizontal bar.
    void set_horizontal_scroll(double value);
    // Only with the horizontal bar shown: when the content columns left to
    // right are not all in view, scrolls the least that shows them (their
    // left end, when they are wider than the view). True when it scrolled.
    bool scroll_to_show_columns(std::int32_t left, std::int32_t right);
    // Creates the bar through the interface's scroll bar maker on first need.
    void add_h_scroll_bar();
    void add_v_scroll_bar();
    // The wheel on the content: action 5 scrolls up, 6 down, by 0.3 of the
    // visible share. True when it scrolled.
    bool wheel_scroll(std::int32_t action);
    // Grid columns for n cells of a width with spacing in avail pixels: as
    // many as fit, at least 1 and at most n. 64-bit, no loop.
    static std::int32_t grid_columns(std::int64_t avail, std::int64_t cell_width, std::int64_t spacing,
                                     std::int64_t count);

    // ---- Maximising (used by the interface) ----
    bool is_maximized() const { return maximized_; }
    // Remembers position, size and content size, then takes the rectangle.
    void enter_maximized(const point& position, const extent& size);
    // Takes back what enter_maximized remembered, here and in every
    // sub-container that does not resize itself.
    void leave_maximized();

    // ---- Events and focus (container_events_impl.cpp) ----
    using item::throw_event;
    // An event of that kind with the container's id, string id, type, label
    // and stored size in a_data and b_data.
    void throw_event(std::int32_t kind);
    // Pop-ups that hold the focus for themselves say so.
    virtual bool is_modal() const { return modal_; }

    // ---- Mouse and window behaviour (container_mouse_impl.cpp, container_window_impl.cpp) ----
    // Close on Ctrl+F4 after the item's own shortcuts.
    bool key_event(std::int32_t key, const std::int32_t& key_state) override;
    // The wheel, moving by the bar, the title-bar buttons, the resize grip
    // and title editing; what it does not use goes to the application's
    // mouse callback. True when used.
    bool mouse_event(mouse_state& state) override;
    // The sizing cursor over the resize grip.
    void mouse_on(const point& local) override;
    void mouse_out() override;
    // Replays kinds 7, 9, 18, 19 and 20 for this container's id.
    void process_event(const event& e) override;
    // A window of the interface (a top container, a box) moved the least
    // that keeps inside the program's window what the change holds (see
    // hold_after): its title bar in reach (nothing for a window without a
    // bar), or the whole window, its top left corner first when it is
    // larger. Nothing while the window's size is unknown. A box first fits
    // its size to the window.
    virtual void keep_in_window(window_change change);
    // Opens the in-place title editor as the active pop-up.
    void start_title_edit();
    // The editor's end: kind 7 takes the text, kind 23 keeps the old title.
    void on_title_editor_event(const event& e);
    // Remembers size and content size (and those of the sub-containers that
    // do not resize themselves) for leaving the maximised state.
    void save_reference_sizes();
    void save_descendant_reference_sizes();
    bool is_title_editable() const { return title_editable_; }
    void set_title_editable(bool value) { title_editable_ = value; }
    bool is_editing_title() const { return editing_title_; }
    container* get_title_editor() const { return label_editor_w_.get(); }
    bool has_help_button() const { return help_button_; }
    void set_help_button(bool value) { help_button_ = value; }
    std::int32_t get_resize_corner() const { return resize_corner_; }
    void set_resize_corner(std::int32_t corner) { resize_corner_ = corner; }
    bool is_moving() const { return moving_; }
    bool is_resizing() const { return resizing_; }
    std::optional<extent> get_old_size() const { return old_size_; }
    std::optional<extent> get_old_content_size() const { return old_content_size_; }

    // ---- Layout file (container_layout_file_impl.cpp) ----
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    // A list row read from a layout; lists take it, others drop it.
    virtual void insert_loaded_row(std::unique_ptr<item> row);

protected:
    // One element of the container block, after its opening word.
    void load_element(std::istream& stream, const std::string& word);
    // One "<ii>" child block: built by the interface's makers and read, or
    // skipped; a child the container does not keep is deleted.
    void load_child(std::istream& stream);

    // Whether the item is this container or one of its ancestors.
    bool holds_or_is(const item* it) const;
    // A null item, or one that would hold itself, is refused with a report.
    bool can_adopt(const item* child) const;
    // Appends or inserts one child and registers it, without relayout.
    void attach_child(std::int32_t index, item* child);
    // Makes the item this container's (taking it from a former parent) and
    // registers its ids here and in every ancestor; the caller places it
    // among the children.
    void adopt_child(item* child);
    // Unregisters a child, clears its parent and deletes it when asked; the
    // caller erases it from the children.
    void detach_child(item* child, bool destroy);
    // Takes ownership of a scroll bar, which names this container as parent.
    void set_scroll_bars(std::unique_ptr<item> horizontal, std::unique_ptr<item> vertical);
    void show_scroll_bars(bool horizontal, bool vertical);
    // (ox, oy) of get_item_at: how far the shown bars scroll the content.
    point scroll_offsets() const;
    // The children's part of get_item_at: the first child, from the last
    // to the first, that answers for the point p scrolled by offset.
    // Containers that know where their children stand look only there.
    virtual item* child_at(const point& p, const point& offset, const hit_query& query);
    // One child's answer in that search: null when it does not answer.
    static item* child_answer(item* child, const point& p, const point& offset, const hit_query& query);

    std::vector<item*> children_;
    std::shared_ptr<container> menu_;  // the menu bar
    extent content_size_;
    std::int32_t fitted_content_height_ = 0;
    extent bar_size_{0, default_size.height};
    float fade_ = 1.0f;
    std::int32_t edge_margin_ = 2;
    std::int32_t inner_spacing_ = 2;
    bool bar_visible_ = false;
    bool fixed_ = false;
    bool closable_ = true;
    std::int32_t close_button_skin_ = 12;
    bool minimized_ = false;
    bool minimizable_ = true;
    bool maximizable_ = false;
    bool maximized_ = false;
    bool help_button_ = false;
    bool stored_flag_ = false;
    bool resizable_ = false;
    bool grip_cursor_shown_ = false;
    bool resizing_ = false;
    bool moving_ = false;
    std::optional<point> old_position_;
    std::optional<extent> old_size_;
    std::optional<extent> old_content_size_;
    extent hotspot_size_{16, 16};
    std::int32_t h_scroll_mode_ = scroll_when_needed;
    std::int32_t h_scroll_end_room_ = 0;
    std::int32_t v_scroll_mode_ = scroll_when_needed;
    std::unique_ptr<item> h_scroll_bar_;  // a slider
    bool h_scroll_shown_ = false;
    std::unique_ptr<item> v_scroll_bar_;
    bool v_scroll_shown_ = false;
    bool minimize_pressed_ = false;
    bool maximize_pressed_ = false;
    bool help_pressed_ = false;
    bool close_pressed_ = false;
    bool draw_background_ = false;
    std::int32_t items_layout_ = 0;  // 0 vertical stack, 1 horizontal row, 2 grid
    std::int32_t items_h_alignment_ = 0;
    std::int32_t items_v_alignment_ = 1;
    std::int32_t resize_corner_ = 10;  // 10 bottom right, 8 bottom left, 2 top left, 4 top right
    std::shared_ptr<gl::texture> title_icon_;
    std::unique_ptr<gl::texture> render_cache_;
    bool draw_outside_ = false;
    bool title_editable_ = false;
    bool editing_title_ = false;
    std::unique_ptr<container> label_editor_w_;  // a pop-up
    gl::gl_vertex_array<gl::vertex_c4f_v2f> background_vertices_;
    bool hide_on_focus_loss_ = false;
    registry item_ids_;
    bool modal_ = false;

private:
    // Steps of mouse_event.
    bool press_left(const point& local, bool alt);
    bool release_left(const mouse_state& m);
    bool double_click_left(const point& local, bool alt);
    bool move_left(const mouse_state& m);
    bool report_unused(const mouse_state& m);
    void start_moving();
    bool start_resizing(const point& local);
    // 1 for the first title-bar button from the right; 0 for none.
    std::int32_t title_button_at(const point& local) const;
    bool in_title_bar(const point& local) const;
    void run_title_button(std::int32_t kind, const mouse_state& m);
    // A move or resize step ends the maximised state of the window it is in.
    void leave_maximized_flag();
    void mouse_move(const mouse_state& m);
    // Where a top container moved there ends, snapped to the other windows
    // and the screen's edges.
    point snapped(const point& moved) const;
    void resize_step(const mouse_state& m);
    // How much taller a grip may make this container before the bottom of
    // its window (its top container) passes the bottom of the screen that
    // window stands on; no limit while the screens are unknown.
    std::int64_t room_below() const;
    void toggle_minimized();

    // Drawing steps of container_draw.
    void paint_background(const point& origin, float alpha, bool front);
    void draw_children(const point& origin, float alpha);
    void draw_frame(const point& origin, float alpha);
    void draw_title_bar(const point& origin, float alpha, float title_alpha, bool front);
    void draw_title_buttons(const point& origin, float title_alpha);
    void draw_resize_grip(const point& origin, float alpha);

    template <class Access, class Apply>
    bool set_values(std::int32_t id, std::int32_t type, bool children_only, Apply&& apply);
};

}  // namespace kelo::wixel
