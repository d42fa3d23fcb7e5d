#pragma once

#include "kelo/font/font_text.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/is_number.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/timing/time.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace kelo::gl {
struct scissor_rect;
}

namespace kelo::wixel {

// One laid-out line of a label.
struct label_text_line {
    font_text text_cache_;      // prepared by drawing, reused while the characters stay
    std::string label_string_;  // the line's characters
    std::int32_t label_width_ = 0;  // 0 without a font
};

// A box in UI pixels: the edit marker or a piece of the selection.
struct text_box {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const text_box&, const text_box&) = default;
};

// Text checks of the editing modes.
// At most one space; each side (either may be empty) a number.
bool is_number_pair(const std::string& text);
std::int32_t count_char(const std::string& text, char c);
// A full ECMAScript match; an empty pattern accepts everything. Throws what
// the regex library throws for a bad pattern or a match it cannot finish.
bool validate_regex(const std::string& text, const std::string& pattern);
// A typed time code, "+" or "-" first for an edit relative to value; false
// (value untouched) for an empty text.
bool parse_time_code(const std::string& text, kelo::time& value);

// The toolkit's text item: caption, multi-line block, skin icon, framed
// status box, search field and in-place editor. Main thread only.
class label : public item {
public:
    static constexpr std::int32_t type_code = 21;
    static constexpr std::int32_t search_field_skin = 185;
    static constexpr std::int32_t search_icon_skin = 184;
    static constexpr std::int32_t clear_icon_skin = 183;
    // While editing, the caret shows and hides by turns, and a selection's
    // brightness pulses in steps, both timed from when the blink began.
    static constexpr std::uint64_t caret_turn_ms = 500;
    static constexpr std::uint64_t pulse_step_ms = 250;

    label(const std::string& name, std::int32_t id);
    label(const label& other);
    ~label() override;

    std::int32_t type() const override { return type_code; }
    void set_label(const std::string& text) override;
    extent size() const override;
    void compute_size() override;
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;
    bool key_event(std::int32_t key, const std::int32_t& key_state) override;
    bool treat_char(char c) override;
    bool mouse_event(mouse_state& state) override;
    void mouse_on(const point& local) override;
    void mouse_out() override;
    void focus_out(item* new_focus) override;
    void process_event(const event& e) override;

    // Display.
    void set_label_mode(const std::int32_t& mode);
    void set_label_mode(const std::int32_t& mode, const std::string& placeholder);
    std::int32_t get_label_mode() const { return text_mode_; }
    void set_label_icon(const std::int32_t& type);
    // Empties the prepared text when the font changes; sizes again.
    void set_font(const font_desc& desc);
    const std::vector<label_text_line>& get_lines() const { return label_text_lines_; }
    const std::string& get_placeholder() const { return placeholder_; }
    void set_validation_regex(const std::string& pattern) { validation_regex_ = pattern; }
    std::int32_t get_margin_x() const { return margin_x_; }
    std::int32_t get_margin_y() const { return margin_y_; }

    // Layout.
    void layout_label(const std::string& text);
    std::vector<label_text_line> layout_paragraph(const std::string& s) const;
    std::vector<label_text_line> wrap_lines(const std::vector<label_text_line>& lines, std::int32_t available) const;
    // Positions are indices in the text; lines those of get_lines(). Results
    // stay inside the lines even when the lines do not match the text.
    void pos_to_line_index(std::int32_t pos, std::int32_t& line_index, std::int32_t& label_index) const;
    void line_index_to_pos(std::int32_t line_index, std::int32_t label_index, std::int32_t& label_marker_pos) const;

    // Editing.
    void set_editable(bool editable);
    bool is_editable() const { return editable_; }
    void set_edit_enable(bool on);
    bool is_editing() const { return edit_enable_; }
    // Replaces the selection by text when the mode accepts the result.
    void insert(const std::string& text);
    void throw_value_changed();
    std::int32_t get_marker_start() const { return marker_start_; }
    std::int32_t get_marker_end() const { return marker_end_; }
    void set_markers(std::int32_t start, std::int32_t end);
    const std::string& get_saved_text() const { return previous_label_; }
    std::int32_t get_hovered_part() const { return hovered_part_; }
    // A press is extending the selection with the pointer.
    bool is_mouse_selecting() const { return mouse_selecting_; }
    bool click_search_field(const mouse_state& state);
    // What the search field's clear icon does: the text emptied, its event
    // thrown, and editing ended (which throws another while it was on).
    void clear_text();
    // 1 clear icon, 2 search icon, 3 text area.
    std::int32_t search_field_part_at(std::int32_t x, std::int32_t y) const;
    // The index inside a line at a local x.
    std::int32_t hit_index(std::int32_t line_index, std::int32_t x) const;
    // The x, relative to the item, at which a line's text starts (scrolled
    // while the search field is edited).
    std::int32_t line_left(std::int32_t line_index) const;

    // Drawing: the marker (1 pixel wide) or one box per selected line, for
    // the item at origin; none without a font.
    std::vector<text_box> marker_boxes(const point& origin) const;
    // The x, relative to the item, of a text of that width; the baseline,
    // relative to the item, of the first of that many lines.
    std::int32_t text_left(std::int32_t text_width) const;
    std::int32_t first_baseline(std::int32_t line_count) const;
    // Where the error or warning icon goes (skin types 16 and 18), and the
    // search field's icons with the skin states they show; nothing for an
    // icon without texture.
    std::optional<text_box> state_icon_box(const point& origin) const;
    struct search_icons {
        std::optional<text_box> search;
        std::optional<text_box> clear;  // only while there is text
        std::int32_t search_state = 1;
        std::int32_t clear_state = 1;
    };
    search_icons search_icon_boxes(const point& origin) const;
    // Where the search field shows its text, edited or not: inside its
    // frame, left of its icons.
    text_box search_text_area(const point& origin) const;

private:
    // One "<label_info_item>" record of the layout block, after its opening word.
    void load_text_line(std::istream& stream);
    event value_changed_event() const;
    bool has_font() const;
    // Text as the font layer reads it. What is typed into a label is
    // Windows-1252 (two typed bytes may look like UTF-8), so an editable
    // label's text goes as the UTF-8 of its Windows-1252 characters: every
    // byte stays one character and the markers' byte positions stay where
    // they are drawn. Other labels show names as they came, UTF-8 or not.
    const std::string& shown_text(const std::string& text, std::string& converted) const;
    std::int32_t text_width(const std::string& text) const;
    // Where each character of the text ends, as the font layer reads it.
    std::vector<std::size_t> character_ends(const std::string& text) const;
    std::int32_t line_height() const;
    void set_cursor_shape(std::int32_t shape) const;
    bool modes_with_paragraphs() const { return text_mode_ == 2 || text_mode_ == 8; }
    // A copy of the lines that matches the text: laid out again when not.
    void ensure_layout();

    // Editing steps.
    void remove_range(std::int32_t from, std::int32_t to);
    void after_removal();
    bool handle_key(std::int32_t key, const key_modifiers_state& keys);
    std::int32_t move_back(std::int32_t pos, bool ctrl) const;
    std::int32_t move_forward(std::int32_t pos, bool ctrl) const;
    void tab_fields(bool backward);
    // The caret shows at once, for a whole turn.
    void restart_blink();
    std::uint64_t blink_elapsed_ms();
    void select_word(std::int32_t line_index, std::int32_t x);
    std::int32_t first_line_end() const;

    // Drawing.
    // The search field's edited text scrolls; other labels' edit boxes widen.
    bool scrolls_text() const { return skin_type_ == search_field_skin && editable_ && edit_enable_; }
    // Scrolls the edited text of the search field just as far as brings the
    // caret into its text area, and no farther than its end needs.
    void keep_caret_in_view();
    void draw_group(std::int32_t index);
    void draw_editing(const point& origin, float alpha);
    // The caret or the selection, while the label has the keyboard.
    void draw_markers(const point& origin, float alpha);
    void draw_display(const point& origin, float alpha);
    void draw_search_field(const point& origin, float alpha);
    // Scissors to the area (the label's, or a part of it) inside the clip
    // already set; nothing when they do not meet.
    void clip_to(const text_box& area, const gl::scissor_rect& current, bool enabled) const;
    // Each text line through the interface in its current text colour.
    void draw_text_lines(const point& origin, float alpha);
    void draw_placeholder(const point& origin, float alpha);

    bool editable_ = false;
    bool edit_enable_ = false;
    bool ignore_char_ = false;
    std::vector<label_text_line> label_text_lines_;
    std::int32_t marker_start_ = 0;
    std::int32_t marker_end_ = 0;
    std::uint64_t blink_start_ms_ = 0;  // the interface's clock
    bool mouse_selecting_ = false;
    std::int32_t margin_x_ = 4;
    std::int32_t margin_y_ = 2;
    std::int32_t text_mode_ = 0;
    std::string validation_regex_;
    std::string placeholder_ = "Search";
    gl::gl_vertex_array<gl::vertex_v2f> vertices_;
    std::int32_t hovered_part_ = 0;
    // How far the search field's edited text is scrolled to the left, as
    // last drawn: the text runs on past the field's end instead of widening
    // it, and the caret stays in view.
    std::int32_t text_scroll_ = 0;
};

}  // namespace kelo::wixel
