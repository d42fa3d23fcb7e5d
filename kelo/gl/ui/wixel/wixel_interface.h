#pragma once

#include "kelo/font/font_desc.h"
#include "kelo/font/font_text.h"
#include "kelo/font/text_program_switch.h"
#include "kelo/gl/cg/wixel_program_set.h"
#include "kelo/gl/window_input.h"
#include "kelo/gl/ui/wixel/drag_data.h"
#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/geometry.h"
#include "kelo/gl/ui/wixel/hit_query.h"
#include "kelo/gl/ui/wixel/internal_event.h"
#include "kelo/gl/ui/wixel/item_factory.h"
#include "kelo/gl/ui/wixel/mouse_data.h"
#include "kelo/gl/ui/wixel/mouse_state.h"
#include "kelo/gl/ui/wixel/shortcut.h"
#include "kelo/gl/ui/wixel/skin.h"
#include "kelo/gl/ui/wixel/text_metrics.h"
#include "kelo/gl/ui/wixel/ui_platform.h"
#include "kelo/gl/ui/wixel/window_geometry.h"
#include "kelo/gl/ui/wixel/window_control.h"
#include "kelo/signal.h"
#include "kelo/singleton.h"
#include "kelo/undo_manager.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kelo::gl {
class texture;
}

namespace kelo::wixel {

class container;
class item;
class tooltip_widget;

// The one root object of the toolkit: the top containers and pop-ups, the
// keyboard focus, the item under the pointer, the drag, the event queues and
// the application's callbacks. Main thread only.
class wixel_interface : public singleton<wixel_interface>,
                        public undoable,
                        public text_program_switch,
                        public gl::window_input {
public:
    // The row colours of lists and menus.
    static constexpr rgba dark_row_grey{0.1176, 0.1176, 0.1176, 1.0};
    static constexpr rgba light_row_grey{0.1764, 0.1764, 0.1764, 1.0};

    // The interface while it exists, never building one: items call it from
    // their destructors, which also run while the interface itself goes.
    static wixel_interface* current();

    // Seams: the platform (clock, keys, cursor) and the text metrics.
    ui_platform& platform() { return *platform_; }
    void set_platform(std::unique_ptr<ui_platform> platform);
    text_metrics& metrics() { return *metrics_; }
    void set_text_metrics(std::unique_ptr<text_metrics> metrics);
    // The tile size of the skin texture of a type in a state; nothing for a
    // type without texture. The skin answers unless a lookup is set.
    std::optional<extent> get_skin_tile_size(std::int32_t skin_type, std::int32_t state) const;
    using skin_tile_lookup = std::function<std::optional<extent>(std::int32_t skin_type, std::int32_t state)>;
    void set_skin_tile_lookup(skin_tile_lookup lookup) { skin_tile_lookup_ = std::move(lookup); }

    const font_desc& get_default_font() const { return default_font_; }
    std::uint64_t get_frame_counter() const { return frame_counter_; }
    bool widgets_visible() const { return widgets_visible_; }

    void set_callback(std::function<void(event&)> callback) { event_callback_ = std::move(callback); }
    void set_mouse_callback(std::function<void(mouse_data&)> callback) { mouse_callback_ = std::move(callback); }

    // Items the interface points at.
    item* get_focus_item() const { return focus_item_; }
    // Moves the keyboard focus: the old item gets focus_out, the new one
    // focus_in. Nothing when the item has it already, or for null under the
    // focus lock. Moved into an open pop-up (a box, a menu, a menu bar) from
    // outside it, the focus is lent: the pop-up gives it back when it closes.
    void set_focus(item* target);
    item* get_hover_item() const { return hover_item_; }
    void set_hover_item(item* hovered) { hover_item_ = hovered; }
    item* get_drop_target() const { return drop_target_; }
    container* get_active_popup() const { return active_popup_; }
    container* get_open_menu_bar() const { return open_menu_bar_; }
    item* get_tooltip_owner() const { return tooltip_owner_; }
    bool is_focus_locked() const { return focus_lock_; }
    bool is_menu_open() const { return menu_open_; }

    // The drag under way.
    bool is_drag_in_progress() const { return drag_in_progress_; }
    bool is_drop_allowed() const { return drop_allowed_; }
    const drag_data& get_drag() const { return drag_; }
    // Forgets the drag and its target, whatever state it was in.
    void cancel_drag();

    // set_foreground_container for a container that asks to be in front.
    void bring_to_front(container* top);

    // Top containers, back to front, and pop-ups; the interface owns both.
    const std::vector<container*>& get_top_containers() const { return top_containers_; }
    const std::vector<container*>& get_popups() const { return popups_; }

    // Lookups over every tree the interface holds.
    std::vector<item*> get_items(std::int32_t id, std::int32_t type);
    item* get_item_under_mouse(const hit_query& query, bool raise);

    // Called by every item as it is destroyed: no pointer of the interface
    // is left on it, and a drag it took part in ends.
    void forget_item(item* dying);
    // An item about to be deleted with all it holds hands the keyboard
    // focus, and the focus a menu or box will give back, to the heir when
    // either lies inside it: a list keeps the focus of a row it makes again.
    void hand_focus_over(const item& going, item& heir);
    // True when the keyboard focus, going from one item to the other, is
    // only lent: the pop-up that holds it there gives it back to the first
    // when it closes (through the pop-ups below it, in turn). The first may
    // keep its state meanwhile (a field its edit); once the focus will not
    // come back, the interface tells it with a second focus_out.
    bool lends_focus(const item* from, const item* to) const;
    // A top container that hides: a box among the pop-ups closes.
    void container_hidden(const container& top);

    // ---- View: colours, scale, zoom and the transform (interface_view_impl.cpp) ----
    void set_visual_color_1(const rgba& color) { visual_color_1_ = color; }
    void set_visual_color_2(const rgba& color) { visual_color_2_ = color; }
    const rgba& get_visual_color_1() const { return visual_color_1_; }
    const rgba& get_visual_color_2() const { return visual_color_2_; }
    // Kept within [0, 1].
    void set_visual_transparency(float t);
    float get_visual_transparency() const { return transparency_; }
    void set_window_offset(std::int32_t x, std::int32_t y) { window_offset_ = {x, y}; }
    point get_window_offset() const { return window_offset_; }
    void set_window_selection(bool value) { window_selection_ = value; }
    bool get_window_selection() const { return window_selection_; }
    // Taken only within [0.5, 4]; anything else (NaN too) is ignored.
    void set_ui_scale(float scale);
    float get_ui_scale() const { return ui_scale_; }
    void set_snap_distance(std::int32_t distance) { snap_distance_ = distance; }
    std::int32_t get_snap_distance() const { return snap_distance_; }
    // A new size: stores it and applies the zoom again, and every window
    // comes whole into the window at its new size. The size it has already
    // changes nothing.
    void set_screen_size(std::int32_t width, std::int32_t height);
    // The program's window in UI coordinates: where the interface shows;
    // without area while its size is unknown.
    window_rect window_area() const;
    // The largest zoom: beyond it one UI pixel would cover the screen many times over.
    static constexpr float max_zoom = 100.0f;
    // Within [1, max_zoom] (1 for NaN); the view offset keeps the top-left corner fixed.
    void set_zoom(float zoom);
    float get_zoom() const { return zoom_; }
    point get_view_offset() const { return view_offset_; }
    std::int32_t width() const { return screen_width_; }
    std::int32_t height() const { return screen_height_; }
    // UI coordinates to window pixels.
    point world_to_screen(const point& p) const;
    // Window pixels to UI coordinates.
    point screen_to_world(const point& w) const;
    // Window pixels to the coordinates of items outside the alternate mode
    // (no UI scale, no window offset).
    point screen_to_unscaled(const point& w) const;
    // Moves the system cursor to a point of the active window's client area.
    void force_cursor_position(const point& p) { platform_->set_cursor_position(p.x, p.y); }

    // ---- Mouse input, drag and drop (interface_mouse_impl.cpp) ----
    // Window pixels; a move with no button held: hover and tooltip timing.
    // A press held here ends first: its release went elsewhere.
    void update_mouse(int x, int y) override;
    // Window pixels; button 0 left, 1 middle, 2 right, -1 none; action 0
    // press, 1 release, 4 double click, 5 and 6 the wheel, -1 a move with a
    // button held. True when an item used it.
    bool mouse_input(int x, int y, int button, int action) override;
    // The window lost the keyboard focus: a drag is cancelled and the
    // cursor is shown again; a held button ends with its release.
    void focus_lost() override;
    // Nothing is under the pointer here until it comes back in: what
    // changes meanwhile lights nothing up.
    void pointer_left() override;
    // Queues the record and hands the whole queue to the mouse callback.
    void dispatch_mouse_data(const mouse_data& record);
    // Starts a drag; refused while one runs.
    bool create_drag(const drag_data& payload);
    // Opens a contextual menu at the pointer as the active pop-up, for the focus item.
    void show_contextual_menu(container& menu);
    // The menu-open flag cleared; an open menu bar shows itself and is
    // forgotten, and closes as a pop-up does.
    void close_menus();
    // Menu bars record themselves while one of their lists is open: the
    // bar keeps what its menus keep, as a pop-up.
    void set_open_menu_bar(container* bar);
    const mouse_state& get_pointer() const { return pointer_; }
    point get_unscaled_position() const { return unscaled_position_; }
    bool is_zooming() const { return zooming_; }
    double get_last_movement_time() const { return last_movement_time_; }
    signal<mouse_data>& get_mouse_signal() { return mouse_signal_; }
    // Registers the interface with the window manager as the receiver of input.
    void register_window_input();

    // ---- Keyboard input and shortcuts (interface_keyboard_impl.cpp) ----
    // State 1 a key went down (also repeated), 3 it went up. True when used.
    bool keyboard_event(int key, const int& state) override;
    bool treat_char_input(char c) override;
    // Replaces the first record of the same key and modifiers whose mask
    // shares a transition with the new one, then appends it.
    void add_global_shortcut(const shortcut& record);
    // The same rule in the table kept for the item id.
    void add_shortcut(std::int32_t item_id, const shortcut& record);
    // Every record with that target: global ones first, then by item id.
    std::vector<shortcut> get_shortcuts(std::int32_t target_id) const;
    const std::vector<shortcut>& get_global_shortcuts() const { return global_shortcuts_; }
    // 1 first press, 2 repeat, 3 release.
    std::int32_t get_key_transition() const { return key_transition_; }
    bool control_held() const { return control_; }
    bool alt_held() const { return alt_; }
    bool shift_held() const { return shift_; }
    signal<std::int32_t, std::int32_t>& get_keyboard_signal() { return keyboard_signal_; }

    // ---- Event queue and undo (interface_events_impl.cpp) ----
    // Queues a copy for the application's callback, stamped with the pointer state.
    void catch_event(const event& e);
    // Queues a copy for an item's own handler; with an owner's lifetime the
    // record is dropped once the owner is gone.
    void catch_event(const event& e, std::function<void(event&)> handler);
    void catch_event(const event& e, std::function<void(event&)> handler, std::weak_ptr<const void> owner);
    // Delivers everything queued: item handlers first, then the application's
    // events; whatever a delivery posts goes out in the same call, right after it.
    // Rounds repeat until both queues are empty, so what an application callback
    // posts for an item's handler goes out too. A call stops after
    // delivery_limit deliveries (a handler that always posts must not hang the
    // frame) and leaves the rest queued, in order, for the next call.
    // Called at the start of every frame and at the end of every input handler.
    void throw_all_events();
    static constexpr std::size_t delivery_limit = 10000;
    // One event: maximise/restore requests (kinds 37, 46) for top containers,
    // the application's callback, then undo recording.
    void throw_event(event e);
    // A replayed event applied to every item with its id and string id.
    void process_event(const event& e);
    std::string get_undo_name() const override { return "UI"; }
    std::unique_ptr<undo_action> interpret_action(const undo_action& action) override;
    void process_undo_action(const undo_action& action) override;
    // Before a system dialog: leaves fullscreen and keeps the event until a
    // later frame; false (nothing kept) when the window is not fullscreen.
    bool disable_fullscreen(const event& e);
    void set_window_control(std::unique_ptr<window_control> control) { window_control_ = std::move(control); }
    bool is_fullscreen_postponed() const { return postponing_; }
    std::size_t queued_event_count() const { return event_queue_.size() + internal_events_.size(); }

    // ---- Frame requests (interface_frame_request_impl.cpp) ----
    // Frames are drawn only when something changed or moves. Input, event
    // delivery and a new screen size ask for the next frame; whatever
    // animates asks again in every frame it draws while it moves.
    void request_frame();
    // A frame is wanted once the platform's clock reaches the time (a
    // tooltip due after the pointer's rest).
    void request_frame_at(std::uint64_t time_ms);
    // True when a frame should be drawn now: one is due, or events wait for
    // the frame that delivers them.
    bool frame_wanted() const;
    // How long on the platform's clock until a frame is wanted: 0 when one
    // is wanted now, none when nothing asked for one.
    std::optional<std::uint64_t> time_to_frame_ms() const;

    // ---- Layout files (interface_layout_impl.cpp) ----
    // The application's factory for child blocks of its own kinds.
    void set_item_factory(std::unique_ptr<item_factory> factory) { item_factory_ = std::move(factory); }
    // The maker for one of the known child tags (layout_child_tags).
    void set_item_maker(const std::string& tag, item_maker maker);
    // The item for a child block: the known tag's maker, else the
    // application's factory; null when neither builds one.
    std::unique_ptr<item> make_layout_item(const std::string& tag);
    // Known child tags that have no maker yet.
    std::vector<std::string> missing_item_makers() const;
    // Builds the slider of a container's scroll bar (range 0 to 1, scroll
    // skin, no value text, vertical when asked); without a maker containers
    // show no scroll bars.
    using scroll_bar_maker = std::function<std::unique_ptr<item>(bool vertical)>;
    void set_scroll_bar_maker(scroll_bar_maker maker) { scroll_bar_maker_ = std::move(maker); }
    std::unique_ptr<item> make_scroll_bar(bool vertical);

    // ---- Top containers, focus and pop-ups (interface_focus_impl.cpp) ----
    // Adds a container on top at (its x, 16), or shows it when it is there.
    void insert_container(container* top);
    // Takes it out of the list; with destroy it is deleted too.
    void remove_container(container* top, bool destroy);
    // Moves a top container to the front, shows it and gives it the focus.
    void set_foreground_container(container* top);
    void set_foreground_container(std::int32_t id);
    // Opens a pop-up: menus close, then the box takes the focus (modal
    // ones lock it) and keeps what had it, to hand it back when it hides.
    void popup(container* box, bool centre);
    // Replaces the active pop-up (drop-down, menu); null closes it. A
    // replacement keeps what the first one was given, to hand it back.
    void set_popup(container* box);
    // Centres a box on the window, or on its largest part on one screen
    // when the screens are known (set_screens).
    void set_item_centered(container* box);
    // Screen choice 0: the largest screen; n: n screens after the nearest one.
    void maximize(container* top, std::int32_t screen_choice);
    void restore_maximized(container* top, std::int32_t screen_choice);
    // Every top container and every box kept inside the program's window
    // as that change holds (see hold_after).
    void keep_in_window(window_change change);
    // Search over top containers, pop-ups and the active pop-up, with a cache
    // of the top container an id was last found in; type 0 for any type.
    item* get_item(std::int32_t id, std::int32_t type);
    item* get_item(std::int32_t id, const std::string& string_id, std::int32_t type);
    std::int32_t get_top_container_id(std::int32_t item_id);
    // Even visible rows dark, odd light; separator lines not counted.
    rgba get_row_color(const item* row) const;
    // Window-pixel rectangles x, y, width, height of the displays.
    using screen_rect = std::array<std::int32_t, 4>;
    void set_screens(std::vector<screen_rect> screens) { screens_ = std::move(screens); }
    const std::vector<screen_rect>& get_screens() const { return screens_; }

    // Fields the input, layout and drawing code set as they are built; tests
    // reach them here too.
    struct state_access;

    // ---- Drawing: skin, fragment programs, frame, screenshots ----

    // Loads the skin, the default font and (once) both program sets,
    // and registers the interface as the font layer's program switch. Needs
    // the GL context of the main window current.
    void initialize(const std::string& skin_folder);
    // What initialize does that needs no GL, started early: the skin's
    // images decode on a thread, the default font is measured and its glyphs
    // render on a thread, while the caller makes the window and its context.
    void preload(const std::string& skin_folder);
    class skin& get_skin() { return skin_; }

    // One frame: delivers the queued events, then draws every top container,
    // the pop-ups, the active pop-up, the tooltip and the drag image.
    void draw();

    // 0 none, 1 the rectangle programs, 2 the 2D programs, 3 the 2D programs for
    // distance-field text.
    int get_fragment_mode() const override { return fragment_mode_; }
    void enable_fragment_program(int mode) override;
    // The program that matches the texture's kind; none for null.
    void enable_fragment_program(const gl::texture* texture);
    void disable_fragment_program();
    bool programs_valid() const { return program_2d_.is_valid(); }

    // The GL colour from the base colour, and the colouring of both program
    // sets; the colorize mode picks the program a set binds.
    void set_colors_gl(int colorize, float alpha, float intensity, bool ignore_global_brightness);
    // The given colour, on the current program only.
    void set_colors_gl(const rgba& color, int colorize, float alpha, float intensity, bool ignore_global_brightness);
    // Draws the text in the text colour; the prepared text is laid out again
    // only when the string changed.
    void draw_text(font_text& prepared, float x, float y, const std::string& text, float alpha,
                   const font_desc& font);
    void set_text_color(const rgba& color) { text_color_ = color; }
    const rgba& get_text_color() const { return text_color_; }
    // The colour the tint form of set_colors_gl uses (white as built).
    const rgba& get_tint_color() const { return base_color_; }

    // Pushes both matrices for a pass with or without the UI scale and the
    // window offset.
    void set_view_projection(std::int32_t width, std::int32_t height, bool with_ui_scale);
    // The scale a pass applies, and its mapping of UI points to window
    // pixels (origin top left) and back.
    double applied_scale(bool with_ui_scale) const;
    point to_window_pixels(const point& p, bool with_ui_scale) const;
    point from_window_pixels(const point& w, bool with_ui_scale) const;

    // Every top container, or the front one, drawn alone at scale 1 into
    // screenshots/ as PNG files.
    void render_screenshots(bool all);

    // The front container: the last top container while no pop-up is
    // open, else the last pop-up.
    bool is_front(const container* c) const;
    float get_transparency() const { return transparency_; }
    float get_dim_fade() const { return dim_fade_; }
    float get_global_brightness() const { return global_brightness_; }
    tooltip_widget* get_tooltip_widget() const { return tooltip_widget_; }

    // Frame steps that need no GL; the painter draws one container.
    using container_painter = std::function<void(container&)>;
    // Layers 0, 1 and 2 in turn, each in list order.
    void draw_top_containers(const container_painter& paint);
    // Every pop-up but a modal last one: drawn while open or fading, else deleted.
    void draw_popups(const container_painter& paint);
    // The modal last pop-up; once it is gone, the one below takes the lock,
    // and the focus when the gone one still held it.
    void draw_modal_popup(const container_painter& paint);
    // The dim fade of this frame; true when the brightness is dimmed.
    bool step_dim_fade();
    // Makes the tooltip on first use, then shows, places or hides it for this frame.
    void update_tooltip();

    struct draw_access;

private:
    friend class singleton<wixel_interface>;
    friend struct state_access;
    friend struct draw_access;
    wixel_interface();
    ~wixel_interface();

    static inline wixel_interface* current_ = nullptr;

    std::unique_ptr<ui_platform> platform_;
    std::unique_ptr<text_metrics> metrics_;
    skin_tile_lookup skin_tile_lookup_;

    // signals
    signal<mouse_data> mouse_signal_;
    signal<std::int32_t, std::int32_t> keyboard_signal_;  // key code, key state

    // items
    item* focus_item_ = nullptr;
    item* hover_item_ = nullptr;
    item* drop_target_ = nullptr;
    std::vector<container*> top_containers_;
    std::vector<container*> popups_;
    tooltip_widget* tooltip_widget_ = nullptr;  // owned
    item* tooltip_owner_ = nullptr;        // the item whose tooltip is shown
    container* active_popup_ = nullptr;
    // A field editor that a menu or a box displaced while its field was
    // being edited: it stands over its window, no longer the active pop-up,
    // until its owner closes it. Not owned.
    container* displaced_editor_ = nullptr;
    std::map<std::int32_t, std::int32_t> lookup_cache_;  // item id to top-container id

    // flags
    bool widgets_visible_ = true;
    bool focus_lock_ = false;
    float dim_fade_ = 0.0f;
    bool drawing_suspended_ = false;
    std::uint64_t frame_counter_ = 0;
    // When the next frame is due on the platform's clock; 0 asks for one at
    // once, as the first frame does.
    std::uint64_t frame_due_ms_ = 0;
    static constexpr std::uint64_t no_frame_due = std::numeric_limits<std::uint64_t>::max();

    // colours
    rgba base_color_ = white;
    rgba visual_color_1_ = white;
    rgba visual_color_2_ = black;
    rgba text_color_ = white;
    float color_brightness_ = 1.0f;
    float global_brightness_ = 1.0f;
    float transparency_ = 1.0f;

    // geometry
    std::int32_t snap_distance_ = 10;
    std::int32_t screen_width_ = 0;
    std::int32_t screen_height_ = 0;
    bool multisampling_wanted_ = false;
    bool window_selection_ = true;
    bool zooming_ = false;
    point window_offset_;
    float ui_scale_ = 1.0f;
    point view_offset_;
    float zoom_ = 1.0f;
    point saved_window_offset_;
    float saved_ui_scale_ = 1.0f;

public:
    // Alt + wheel changes the UI scale; the application sets it directly.
    bool wheel_zoom_enabled = true;

private:
    // mouse
    mouse_state pointer_;
    mouse_state previous_pointer_;
    key_modifiers_state previous_modifiers_;
    bool control_ = false;
    bool alt_ = false;
    bool shift_ = false;
    point unscaled_down_position_;
    point unscaled_position_;
    point window_down_position_;
    // The pointer's last place in the window, in window pixels; none before
    // it came in and after it left.
    std::optional<point> pointer_in_window_;
    double last_movement_time_ = 0.0;
    bool tooltip_shown_ = false;
    bool menu_open_ = false;
    container* open_menu_bar_ = nullptr;
    // Optional bars around the top containers; nothing sets them yet.
    item* top_bar_ = nullptr;
    item* second_bar_ = nullptr;
    item* bottom_bar_ = nullptr;

    // drag
    drag_data drag_;
    bool drag_in_progress_ = false;
    bool drop_allowed_ = false;

    // events
    std::function<void(event&)> event_callback_;
    std::function<void(mouse_data&)> mouse_callback_;
    std::vector<internal_event> internal_events_;
    std::vector<event> event_queue_;
    std::vector<event> postponed_events_;
    std::vector<mouse_data> mouse_queue_;
    bool delivery_limit_reported_ = false;

    // shortcuts
    std::vector<shortcut> global_shortcuts_;
    std::map<std::int32_t, std::vector<shortcut>> shortcuts_by_item_;
    std::vector<screen_rect> screens_;  // x, y, width, height in window pixels

    // fullscreen hand-over
    std::unique_ptr<window_control> window_control_;
    bool postponing_ = false;
    std::uint64_t postponed_frame_ = 0;  // the frame that set postponing_
    window_control::rect saved_window_rect_;

    // layout files
    std::unique_ptr<item_factory> item_factory_;
    std::map<std::string, item_maker> item_makers_;
    scroll_bar_maker scroll_bar_maker_;

    // key tracking
    std::int32_t key_transition_ = 3;
    std::int32_t last_key_ = 0;
    bool window_input_registered_ = false;

    // Input helpers (interface_mouse_impl.cpp, interface_keyboard_impl.cpp).
    void fill_pointer_for(const item& it, const point& scaled_down, const point& scaled);
    point local_pointer(const item& it) const;
    bool send_mouse_event(item& it);
    bool dispatch_chain(item* start, bool* ran_out);
    bool dispatch_wheel(item* hit);
    void refresh_hover(bool menus_only);
    // The item that lights up under the pointer: none for a disabled one,
    // and in menus_only, none outside the open menus.
    item* hover_target(bool menus_only);
    // The hover moves to the item: the one left gets mouse_out, the item mouse_on.
    void move_hover_to(item* target);
    // Run by each frame: what lies under a pointer that stood still may
    // have changed (a pop-up, menu or box closed, the layout moved), and
    // the item now under it lights up as if the pointer had moved there.
    void refresh_hover_in_place();
    bool pointer_inside_window() const;
    bool button_holds_pointer() const;
    bool inside_menus(const item* it) const;
    bool drag_step();
    bool wheel_step(const point& window, const point& p);
    bool zoom_gesture_step(int x, int y);
    void press_step();
    bool menu_step(bool& handled);
    void note_movement(const point& p);
    void dispatch_no_item(bool with_modifiers);
    bool interface_key(std::int32_t key, const key_modifiers_state& keys);
    bool focus_chain_key(std::int32_t key, const key_modifiers_state& keys);
    bool fire_listed(const std::vector<shortcut>& records, std::int32_t key, const key_modifiers_state& keys,
                     const std::string& string_id, bool lock_rule);
    event shortcut_event(const shortcut& record, std::int32_t key, const std::string& string_id) const;

    // Event delivery helpers.
    void deliver_internal(internal_event& record);
    // Each spends deliveries from the budget; what the budget leaves
    // undelivered stays queued, in order, for the next call.
    void deliver_internal_events(std::size_t& budget);
    void deliver_application_events(std::size_t& budget);
    void move_postponed_events(bool& restore_fullscreen);
    void record_undo(const event& e);
    std::optional<screen_rect> choose_screen(const container& top, std::int32_t choice) const;
    // The window point a centred box is centred on, in window pixels.
    point centring_target() const;
    void take_focus(container* box);
    // Whether the active pop-up, displaced now, keeps standing: a field
    // editor whose field holds the focus and is being edited.
    bool keeps_its_edit(const container& displaced) const;
    // The pop-up stops being the active one without closing.
    void stand_aside(container& editor);
    // How the focus moves, for move_focus.
    enum class focus_move {
        // Set from outside (a click, a caller): a pop-up it enters from
        // outside keeps what it comes from.
        set,
        // Given by the interface: a pop-up takes it or gives it back, a
        // parent takes it from a child that dies.
        given,
        // Left nowhere as an item taken out to be deleted dies: what waits
        // for the focus still waits.
        left_nowhere,
    };
    // The one writer of the focus item: lending on entry into a pop-up
    // when set, then focus_out, focus_in, and, unless left nowhere,
    // telling what no longer waits for it. An item whose destructor has
    // begun is told nothing and takes nothing.
    void move_focus(item* target, focus_move how);
    item* find_item(std::int32_t id, const std::optional<std::string>& string_id, std::int32_t type);

    // The keyboard focus lent to an open pop-up: what it goes back to when
    // the pop-up closes, while that lives.
    struct focus_loan {
        const container* popup = nullptr;
        item* target = nullptr;
        std::weak_ptr<const void> alive;
    };
    // Whether the item is outer or lies inside it, along its parents.
    static bool lies_within(const item* it, const item* outer);
    static const container* menu_bar_of(const item* it);
    // The pop-up that holds the focus while it lies at the item: the
    // active pop-up or a menu bar around it, else the topmost open box.
    const container* holder_of(const item* at) const;
    const focus_loan* loan_of(const container* holder) const;
    // What the focus at the item goes back to as the pop-ups holding it
    // close, in turn.
    std::vector<focus_loan> loans_from(const item* at) const;
    // What a pop-up opening now keeps: the focus as it stands, but what
    // the menus (and a pressed menu bar) keep while it is in them.
    focus_loan current_focus() const;
    // A box brought forward again keeps what it gives back.
    void lend_focus(const container* to, focus_loan loan);
    // The focus moving into a pop-up from outside it: the pop-up keeps what
    // it takes it from, unless it comes from a pop-up opened over it.
    void lend_on_entry(const item* target);
    // Run as a pop-up closes: pop-ups that kept something inside it keep
    // what it kept instead, and the focus goes back to what it kept unless
    // a click has taken it elsewhere.
    void pop_up_closed(const item* closing);
    // Tells what has stopped waiting for the focus that it will not come back.
    void settle_loans();
    // A press on a menu bar that opened none of its menus: the bar held the
    // focus for the press only, and gives it back.
    void end_menu_bar_press();
    std::vector<focus_loan> focus_loans_;        // one per pop-up holding the focus, in the order they took it
    std::vector<focus_loan> waiting_for_focus_;  // the loans from the focus item, as last settled

    // fonts
    font_desc default_font_;
    float distance_field_filter_size_ = 22.0f;
    bool distance_field_premultiplied_ = false;

    // drawing; the skin is mutable since a lookup notes a missing key
    mutable class skin skin_;
    int fragment_mode_ = 0;
    gl::cg::wixel_program_set program_rect_{true};
    gl::cg::wixel_program_set program_2d_{false};
    gl::cg::wixel_program_set* current_program_ = nullptr;
    bool font_switch_registered_ = false;
    bool multisampling_applied_ = false;
    bool first_frame_ = true;
};

// The pointer's shape over the current interface's window; none without one.
inline void set_window_cursor(std::int32_t id)
{
    if (wixel_interface* ui = wixel_interface::current())
        ui->platform().set_cursor_shape(id);
}

// Drawing state that tests stage.
struct wixel_interface::draw_access {
    static bool& drawing_suspended(wixel_interface& ui) { return ui.drawing_suspended_; }
    static float& dim_fade(wixel_interface& ui) { return ui.dim_fade_; }
    static bool& tooltip_shown(wixel_interface& ui) { return ui.tooltip_shown_; }
    static double& last_movement_time(wixel_interface& ui) { return ui.last_movement_time_; }
    static std::vector<event>& event_queue(wixel_interface& ui) { return ui.event_queue_; }
    static std::vector<internal_event>& internal_events(wixel_interface& ui) { return ui.internal_events_; }
    static void set_screen_size(wixel_interface& ui, std::int32_t w, std::int32_t h)
    {
        ui.screen_width_ = w;
        ui.screen_height_ = h;
    }
    static float& ui_scale(wixel_interface& ui) { return ui.ui_scale_; }
    static float& zoom(wixel_interface& ui) { return ui.zoom_; }
    static point& view_offset(wixel_interface& ui) { return ui.view_offset_; }
    static point& window_offset(wixel_interface& ui) { return ui.window_offset_; }
    static rgba& visual_color_1(wixel_interface& ui) { return ui.visual_color_1_; }
    static rgba& visual_color_2(wixel_interface& ui) { return ui.visual_color_2_; }
    static bool& alt(wixel_interface& ui) { return ui.alt_; }
};

// Direct access to the interface's fields for the code of the next layers
// (input, layout, drawing) and for tests that stage a state.
struct wixel_interface::state_access {
    static item*& focus_item(wixel_interface& ui) { return ui.focus_item_; }
    static item*& drop_target(wixel_interface& ui) { return ui.drop_target_; }
    static container*& active_popup(wixel_interface& ui) { return ui.active_popup_; }
    static container*& open_menu_bar(wixel_interface& ui) { return ui.open_menu_bar_; }
    static item*& tooltip_owner(wixel_interface& ui) { return ui.tooltip_owner_; }
    static item*& top_bar(wixel_interface& ui) { return ui.top_bar_; }
    static item*& second_bar(wixel_interface& ui) { return ui.second_bar_; }
    static item*& bottom_bar(wixel_interface& ui) { return ui.bottom_bar_; }
    static bool& focus_lock(wixel_interface& ui) { return ui.focus_lock_; }
    static bool& menu_open(wixel_interface& ui) { return ui.menu_open_; }
    static bool& drag_in_progress(wixel_interface& ui) { return ui.drag_in_progress_; }
    static bool& zooming(wixel_interface& ui) { return ui.zooming_; }
    static item*& hover_item(wixel_interface& ui) { return ui.hover_item_; }
    static bool& drop_allowed(wixel_interface& ui) { return ui.drop_allowed_; }
    static drag_data& drag(wixel_interface& ui) { return ui.drag_; }
    static mouse_state& pointer(wixel_interface& ui) { return ui.pointer_; }
    static point& unscaled_position(wixel_interface& ui) { return ui.unscaled_position_; }
    static std::vector<container*>& top_containers(wixel_interface& ui) { return ui.top_containers_; }
    static std::vector<container*>& popups(wixel_interface& ui) { return ui.popups_; }
    static std::uint64_t& frame_counter(wixel_interface& ui) { return ui.frame_counter_; }
    static bool& widgets_visible(wixel_interface& ui) { return ui.widgets_visible_; }
    static std::vector<internal_event>& internal_events(wixel_interface& ui) { return ui.internal_events_; }
    static std::vector<event>& event_queue(wixel_interface& ui) { return ui.event_queue_; }
    static std::vector<event>& postponed_events(wixel_interface& ui) { return ui.postponed_events_; }
    static std::map<std::int32_t, std::int32_t>& lookup_cache(wixel_interface& ui) { return ui.lookup_cache_; }
};

}  // namespace kelo::wixel
