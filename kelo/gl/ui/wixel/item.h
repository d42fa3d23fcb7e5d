#pragma once

#include "kelo/font/font_desc.h"
#include "kelo/font/font_text.h"
#include "kelo/gl/ui/wixel/draw_range.h"
#include "kelo/gl/ui/wixel/drag_data.h"
#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/geometry.h"
#include "kelo/gl/ui/wixel/mouse_state.h"
#include "kelo/gl/ui/wixel/shortcut.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace kelo::gl {
class texture;
}

namespace kelo::wixel {

class container;

// Horizontal: 0 centre, 1 and 2 the two sides; vertical alike.
struct text_alignment {
    std::int32_t horizontal = 0;
    std::int32_t vertical = 0;
};

// The abstract base of every element of the toolkit: id and string id, label,
// geometry with its limits, colours, font, tooltip, flags, drop acceptance,
// shortcuts and the geometry it draws. Owned by its parent container.
// Main thread only.
class item {
public:
    static constexpr extent default_size{120, 16};
    static constexpr std::int32_t no_limit = std::numeric_limits<std::int32_t>::max();
    static constexpr std::int32_t arrow_cursor = 32512;

    item(const std::string& name, std::int32_t id);
    // Copies every field, the parent, the shortcuts, the callback and the
    // vertex groups included; GL buffers are made again on the copy's first
    // draw, and the copy has a lifetime of its own.
    item(const item& other) = default;
    item& operator=(const item&) = delete;

    // The virtual interface, in slot order.
    virtual ~item();
    // Fixed as the item is made: container and as_container rely on it, so
    // no widget says otherwise.
    virtual std::int32_t base_type() const final;
    virtual std::int32_t type() const = 0;
    virtual void set_label(const std::string& text);
    virtual void set_text_alignment(const std::int32_t& horizontal, const std::int32_t& vertical);
    virtual extent size() const;
    virtual std::int32_t width() const;
    virtual std::int32_t height() const;
    virtual extent min_size() const;
    virtual extent max_size() const;
    virtual void set_size(std::int32_t w, std::int32_t h);
    virtual void set_size(const extent& s);
    virtual void set_width(std::int32_t w);
    virtual void set_height(std::int32_t h);
    virtual void set_min_size(std::int32_t w, std::int32_t h);
    virtual void set_min_size(const extent& s);
    virtual void set_min_width(std::int32_t w);
    virtual void set_min_height(std::int32_t h);
    virtual void set_max_size(std::int32_t w, std::int32_t h);
    virtual void set_max_size(const extent& s);
    virtual void set_max_width(std::int32_t w);
    virtual void set_max_height(std::int32_t h);
    // Both limits in one step: what set_min_size then set_max_size leave,
    // with one layout (and one fit of the label) instead of two.
    void set_size_limits(const extent& least, const extent& most);
    virtual bool auto_resize() const;
    virtual void set_auto_resize(bool value);
    virtual void compute_size();
    virtual void lock_update();
    virtual void unlock_update(bool relayout);
    virtual void update_label();
    virtual void set_enabled(bool value);
    virtual void set_visible(bool value);
    virtual void render_screenshot(std::string path);
    // Whether the item takes the payload dragged to local (item coordinates).
    virtual bool accept_drop(const drag_data& payload, const point& local);
    virtual void set_tooltip(const std::string& text);
    virtual std::string tooltip() const;
    virtual void set_tooltip_icon(const gl::texture& icon);
    virtual std::shared_ptr<gl::texture> tooltip_icon() const;
    // The contextual menu is a container (a pop-up) of its own.
    virtual void set_contextual_menu(std::shared_ptr<container> menu);
    virtual void remove_contextual_menu();
    virtual void set_accept_focus(bool value);
    virtual bool is_inside(const point& local) const;
    virtual void draw(const point& origin, float alpha);
    virtual void load(std::istream& stream);
    virtual void save(std::ostream& stream);
    virtual bool init_buffers();
    virtual void on_draw(const point& origin, float alpha);
    virtual void internal_update(const point& origin, float alpha);
    virtual void set_parent(item* parent);
    virtual void set_skin_type(std::int32_t skin_type);
    // key_state: 1 first press, 2 repeat, 3 release.
    virtual bool key_event(std::int32_t key, const std::int32_t& key_state);
    virtual bool treat_char(char c);
    virtual bool mouse_event(mouse_state& state);
    virtual void mouse_on(const point& local);
    virtual void mouse_out();
    virtual void focus_in(item* focused);
    virtual void focus_out(item* new_focus);
    virtual void drag_enter(const drag_data& payload, const point& local);
    virtual void drag_leave();
    virtual void drop(const drag_data& payload, const point& local);
    virtual void process_event(const event& e);

    // Plain operations.
    item* get_parent() const { return parent_; }
    std::int32_t get_id() const { return id_; }
    void set_id(std::int32_t id);
    const std::string& get_string_id() const { return string_id_; }
    void set_string_id(const std::string& string_id);
    std::string get_name() const { return label_; }
    const std::string& get_displayed_label() const { return displayed_label_; }
    extent get_label_size() const { return label_size_; }
    point position() const { return position_; }
    void set_position(std::int32_t x, std::int32_t y);
    point get_display_offset() const { return display_offset_; }
    void set_display_offset(const point& offset) { display_offset_ = offset; }
    std::int32_t get_placement() const { return placement_; }
    void set_placement(std::int32_t placement) { placement_ = placement; }
    // The sum of the positions and display offsets of this item and its ancestors.
    point global_position() const;
    // The topmost ancestor (or this item) when it is a container, else null.
    container* get_top_container() const;
    bool visible() const { return visible_; }
    // This item and every ancestor visible, and the interface shows widgets.
    bool visibility() const;
    bool enabled() const { return enabled_; }
    bool accepts_focus() const { return accept_focus_; }
    bool has_focus() const { return has_focus_; }
    bool is_hovered() const { return hover_; }
    bool is_drop_highlighted() const { return drop_highlight_; }
    // Lists mark the row under a drag themselves.
    void set_drop_highlight(bool value) { drop_highlight_ = value; }
    bool is_update_locked() const { return update_locked_; }
    std::int32_t get_skin_type() const { return skin_type_; }
    std::int32_t get_layer() const { return layer_; }
    void set_layer(std::int32_t layer) { layer_ = layer; }
    std::uint64_t get_last_drawn_frame() const { return last_drawn_frame_; }
    std::uint64_t get_visibility_changed_time() const { return visibility_changed_time_; }
    bool is_alternate_mode() const { return alternate_mode_; }
    void set_alternate_mode_flag(bool value) { alternate_mode_ = value; }
    const font_desc& get_font() const { return font_; }
    std::int32_t get_cursor() const { return cursor_; }
    void set_cursor(std::int32_t cursor) { cursor_ = cursor; }
    bool show_label() const { return show_label_; }
    void set_use_label_as_tooltip(bool value) { use_label_as_tooltip_ = value; }
    void set_copy_paste_enabled(bool value) { copy_paste_enabled_ = value; }
    void set_forward_mouse_events(bool value) { forward_mouse_events_ = value; }
    bool forwards_mouse_events() const { return forward_mouse_events_; }
    const std::array<rgba, 2>& get_colors() const { return colors_; }
    void set_colors(const rgba& first, const rgba& second);
    bool is_automatic_color() const { return automatic_color_; }
    void set_automatic_color(bool value) { automatic_color_ = value; }
    const rgba& get_text_color() const { return text_color_; }
    void set_text_color(const rgba& color);
    const std::shared_ptr<container>& get_contextual_menu() const { return contextual_menu_; }
    void set_callback(std::function<void(event&)> callback) { callback_ = std::move(callback); }
    const std::function<void(event&)>& get_callback() const { return callback_; }
    void add_shortcut(const shortcut& record) { shortcuts_.push_back(record); }
    const std::vector<shortcut>& get_shortcuts() const { return shortcuts_; }

    // The skin rule of the widgets: types 1, 15 and 46 are drawn at any size
    // and show the label; any other type hides the label and takes the size
    // of its skin texture's tile, when the skin has one.
    void set_appearance(const std::int32_t& skin_type);

    // Vertex groups: numbered lists of draw ranges over the item's arrays.
    void add_vertex_range(std::int32_t group, const draw_range& range);
    std::vector<draw_range> get_vertex_group(std::int32_t group) const;
    std::size_t get_vertex_group_count() const { return vertex_groups_.size(); }

    // Expires as the item's destruction begins (a member's or a local's in
    // ~item): deferred work holds it to know the item is still there.
    std::weak_ptr<const void> lifetime() const { return lifetime_.token; }

    // Events. Fills in an empty name (the label) and string id, stamps the
    // modifier keys, and queues the event with the interface: for the item's
    // own handler when it has one (delivered only while the item lives),
    // else for the application's callback.
    void throw_event(event e);

    // Items are made and deleted through item's own pair: with new and
    // delete (unique_ptr too), or, shared by several owners, with
    // make_shared_item. A deleted item's life ends before its most derived
    // destructor runs: what a widget's destructor sets off (a pop-up it owns
    // closing and giving the keyboard back) no longer reaches it. A member
    // or a local ends its life in ~item, after the derived destructors: the
    // toolkit never hands one to the interface (members are parts their
    // owner draws, locals are what widgets copy from).
    static void* operator new(std::size_t size);
    static void operator delete(item* it, std::destroying_delete_t);
    // Frees an item whose constructor threw.
    static void operator delete(void* storage) noexcept;

protected:
    // Only container's constructor makes one: the item is a container.
    class container_kind {
        friend class container;
        container_kind() = default;
    };
    item(const std::string& name, std::int32_t id, container_kind);

    // For an item's destructor: its lifetime ends before the queue runs, so
    // the event is queued free of it and still reaches the callback.
    void throw_parting_event(event e);
    // Layout file: the item block alone, for classes that wrap it.
    void save_item_block(std::ostream& stream);
    void load_item_block(std::istream& stream);
    // The layout's placing of a child: keeps the child's placement mode.
    static void place(item& it, const point& p) { it.position_ = p; }

public:

protected:
    // Measured size of a text in the item's font: (width, line height).
    extent measure_label(const std::string& text) const;
    // For containers, which set and clear the parent of the items they hold.
    static void assign_parent(item& it, item* parent) { it.parent_ = parent; }

    // Starts clear in a copy: the copy makes buffers of its own.
    struct fresh_flag {
        bool value = false;
        fresh_flag() = default;
        fresh_flag(const fresh_flag&) {}
        fresh_flag& operator=(const fresh_flag&) { return *this; }
    };

    fresh_flag gl_initialised_;
    item* parent_ = nullptr;
    std::uint64_t visibility_changed_time_ = 0;
    std::int32_t id_ = invalid_id;
    std::string string_id_;
    std::int32_t skin_type_ = 1;
    std::string label_;
    // Counts the changes of label_, so a widget can tell a label it has
    // already fitted: whatever changes label_ adds one.
    std::uint64_t label_revision_ = 0;
    std::string displayed_label_;
    std::string previous_label_;
    bool show_label_ = true;
    font_text label_text_;
    bool enabled_ = true;
    bool visible_ = true;
    std::uint64_t last_drawn_frame_ = 0;
    std::int32_t layer_ = 1;
    point position_;
    point display_offset_;
    std::int32_t placement_ = 1;  // 1 placed by the parent's layout, 0 at its own position
    bool auto_resize_ = true;
    bool update_locked_ = false;
    extent size_ = default_size;
    extent min_size_;
    extent max_size_{no_limit, no_limit};
    extent label_size_;
    bool accept_drop_ = false;
    std::vector<std::int32_t> accepted_drop_ids_;
    std::vector<std::string> accepted_drop_names_;
    point drop_position_;
    bool ask_confirmation_ = false;
    std::string confirmation_message_;
    std::string tooltip_;
    std::shared_ptr<gl::texture> tooltip_icon_;
    std::shared_ptr<container> contextual_menu_;
    bool accept_scroll_events_ = false;
    bool forward_mouse_events_ = false;
    bool use_label_as_tooltip_ = false;
    bool automatic_color_ = true;
    std::array<rgba, 2> colors_{white, white};
    bool automatic_text_color_ = true;
    rgba text_color_ = black;
    bool copy_paste_enabled_ = false;
    bool accept_focus_ = true;
    bool hover_ = false;
    bool has_focus_ = false;
    bool drop_highlight_ = false;
    bool pressed_ = false;
    std::vector<shortcut> shortcuts_;
    std::function<void(event&)> callback_;
    bool cached_ = false;
    bool geometry_dirty_ = true;
    bool alternate_mode_ = true;
    font_desc font_;
    std::int32_t cursor_ = arrow_cursor;
    text_alignment text_alignment_;
    std::vector<std::vector<draw_range>> vertex_groups_;

private:
    // A copy is a new life.
    struct lifetime_token {
        std::shared_ptr<const int> token = std::make_shared<const int>(0);
        lifetime_token() = default;
        lifetime_token(const lifetime_token&) {}
        lifetime_token& operator=(const lifetime_token&) { return *this; }
    };

    lifetime_token lifetime_;
    bool is_container_ = false;

    void queue_event(event e, bool tied_to_lifetime);
};

// Deletes a shared item through item's own delete.
struct shared_item_deleter {
    void operator()(item* it) const { delete it; }
};

// An item several owners share (a menu bar, the rows' right-click menu),
// made and deleted through item's pair. std::make_shared would take both
// past it: the item's life would end only after its derived destructors.
template <typename T, typename... Args>
std::shared_ptr<T> make_shared_item(Args&&... args)
{
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), shared_item_deleter{});
}

// The item was made by make_shared_item (or is null): the doors that take a
// shared item check it.
bool is_shared_through_pair(const std::shared_ptr<const item>& it);

}  // namespace kelo::wixel
