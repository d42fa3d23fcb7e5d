// The label's text: modes, lines and wrapping, measuring, the mappings
// between positions and lines.
#include "kelo/gl/ui/wixel/label.h"

#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/kelo_assert.h"
#include "kelo/system/cursor_ids.h"
#include "kelo/text_encoding.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

// Gives a size as the signed 32-bit number that positions and line indexes use, so the two compare
// and subtract without mixing signed and unsigned values.
template <class T>
std::int32_t count_of(const T& sequence)
{
    return static_cast<std::int32_t>(sequence.size());
}

}  // namespace

label::label(const std::string& name, std::int32_t id) : item(name, id)
{
    set_label_icon(46);
    // The mode is set before the layout below, because layout_paragraph decides by it whether
    // lines are wrapped.
    text_mode_ = 0;
    layout_label(name);
    if (use_label_as_tooltip_)
        set_tooltip(name);
}

// A member that is not named in this list starts from its default value in the copy, so a new
// member of the label must be added here to be copied.
label::label(const label& other)
    : item(other),
      editable_(other.editable_),
      edit_enable_(other.edit_enable_),
      ignore_char_(other.ignore_char_),
      label_text_lines_(other.label_text_lines_),
      marker_start_(other.marker_start_),
      marker_end_(other.marker_end_),
      blink_start_ms_(other.blink_start_ms_),
      mouse_selecting_(other.mouse_selecting_),
      margin_x_(other.margin_x_),
      margin_y_(other.margin_y_),
      text_mode_(other.text_mode_),
      validation_regex_(other.validation_regex_),
      placeholder_(other.placeholder_),
      vertices_(other.vertices_),
      hovered_part_(other.hovered_part_),
      text_scroll_(other.text_scroll_)
{
}

label::~label()
{
    // The application still needs the text typed last.
    if (edit_enable_)
        throw_parting_event(value_changed_event());
}

// False without a current interface as well as for an unknown font. The measuring methods then
// return 0 and layout_paragraph does not wrap, so a text laid out that early has lines of zero
// width and height.
bool label::has_font() const
{
    wixel_interface* ui = wixel_interface::current();
    return ui && ui->metrics().has_font(font_);
}

// Editable text is held as Windows-1252, one byte for each character, and is converted for
// measuring; other text passes through as it is. The result refers either to the text or to the
// caller's converted string, so both must outlive its use.
const std::string& label::shown_text(const std::string& text, std::string& converted) const
{
    if (!editable_)
        return text;
    converted = text_encoding::windows_1252_to_utf8(text);
    return converted;
}

std::int32_t label::text_width(const std::string& text) const
{
    if (!has_font())
        return 0;
    std::string converted;
    return wixel_interface::current()->metrics().text_width(shown_text(text, converted), font_);
}

// Gives the byte offsets at which a text may be cut. In editable text each byte is a character, so
// "abc" gives 1, 2, 3; other text is UTF-8, where a character can take several bytes.
std::vector<std::size_t> label::character_ends(const std::string& text) const
{
    std::vector<std::size_t> ends;
    if (editable_) {
        for (std::size_t i = 1; i <= text.size(); ++i)
            ends.push_back(i);
        return ends;
    }
    ends = text_encoding::character_offsets(text);
    // The first offset is the start of the text and ends no character. The erase needs at least
    // one offset, and wrap_lines passes no empty text.
    ends.erase(ends.begin());
    return ends;
}

std::int32_t label::line_height() const
{
    return has_font() ? wixel_interface::current()->metrics().line_height(font_) : 0;
}

void label::set_cursor_shape(std::int32_t shape) const
{
    if (wixel_interface* ui = wixel_interface::current())
        ui->platform().set_cursor_shape(shape);
}

void label::set_label(const std::string& text)
{
    // While the user edits, the typed text wins over a text set from outside. An equal text
    // returns early too, which keeps the label revision unchanged.
    if ((editable_ && edit_enable_) || text == label_)
        return;
    layout_label(text);
    if (use_label_as_tooltip_)
        set_tooltip(text);
}

void label::set_label_mode(const std::int32_t& mode)
{
    text_mode_ = mode;
    // During editing only the mode changes here; the lines keep their old layout until
    // ensure_layout or another layout call rebuilds them.
    if (editable_ && edit_enable_)
        return;
    layout_label(label_);
    if (use_label_as_tooltip_)
        set_tooltip(label_);
}

void label::set_label_mode(const std::int32_t& mode, const std::string& placeholder)
{
    set_label_mode(mode);
    placeholder_ = placeholder;
}

void label::set_label_icon(const std::int32_t& type)
{
    switch (type) {
    case 15:
    case 16:
    case 18:
    case 46:
    case 95:
        show_label_ = true;
        break;
    case search_field_skin:
        show_label_ = true;
        // A horizontal alignment of 1 makes text_left start the text at the margin, whatever its
        // width.
        text_alignment_ = {1, 0};
        break;
    default: {
        show_label_ = false;
        const wixel_interface* ui = wixel_interface::current();
        if (const auto tile = ui ? ui->get_skin_tile_size(type, 1) : std::nullopt)
            if (tile->width >= 1 && tile->height >= 1)
                set_size(*tile);
        break;
    }
    }
    skin_type_ = type;
}

void label::set_font(const font_desc& desc)
{
    // The prepared text was made for the old font and must not outlive it; setting the same font
    // again keeps it.
    if (!(desc == font_))
        label_text_ = font_text{};
    font_ = desc;
    if (auto_resize_) {
        compute_size();
        return;
    }
    // The item's refresh measures one line; the label keeps its own measure.
    const extent measured = label_size_;
    update_label();
    label_size_ = measured;
}

// While editing, the label grows to hold its text with 8 pixels to spare in width. A label of 100
// by 20 whose text measures 110 by 24 reports 118 by 24, and size_ itself stays unchanged.
extent label::size() const
{
    // The search field draws no edit box: its text scrolls within it.
    if (editable_ && edit_enable_ && skin_type_ != search_field_skin)
        return {std::max(size_.width, label_size_.width + 8), std::max(size_.height, label_size_.height)};
    return {size_.width, size_.height};
}

void label::compute_size()
{
    if (update_locked_)
        return;
    // The lock ends a recursion: if the parent's compute_size comes back to this label, that inner
    // call returns at once.
    update_locked_ = true;
    if (auto_resize_) {
        // The maximum is applied last, so it wins over the minimum. A text 100 wide with a minimum
        // of 40 and a maximum of 90 gives 108, then 90.
        const std::int32_t w = std::min(std::max(label_size_.width + 8, min_size_.width), max_size_.width);
        const std::int32_t h = std::min(std::max(label_size_.height, min_size_.height), max_size_.height);
        size_ = {w, h};
    }
    if (parent_)
        parent_->compute_size();
    update_locked_ = false;
}

// Rebuilds the stored lines and their measure from the text, then lets compute_size pass the new
// size on. The text may be label_ itself, as set_label_mode and ensure_layout pass it.
void label::layout_label(const std::string& text)
{
    label_ = text;
    ++label_revision_;
    displayed_label_ = text;
    label_text_lines_.clear();
    if (modes_with_paragraphs()) {
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find('\n', start);
            const auto lines = layout_paragraph(text.substr(start, end == std::string::npos ? end : end - start));
            label_text_lines_.insert(label_text_lines_.end(), lines.begin(), lines.end());
            if (end == std::string::npos)
                break;
            // Steps over the line feed. A text that ends in one still gets a last, empty line:
            // "a\n" becomes "a" and "".
            start = end + 1;
        }
    } else {
        label_text_line line;
        line.label_string_ = text;
        // Each line feed is replaced by one blank and not removed, so an index in the line stays
        // equal to the position in label_.
        std::replace(line.label_string_.begin(), line.label_string_.end(), '\n', ' ');
        line.label_width_ = text_width(line.label_string_);
        label_text_lines_.push_back(std::move(line));
    }
    std::int32_t widest = 0;
    for (const label_text_line& line : label_text_lines_)
        widest = std::max(widest, line.label_width_);
    // The height counts lines, empty ones too: 3 lines of 20 pixels with a vertical margin of 2
    // give 64.
    label_size_ = {widest, count_of(label_text_lines_) * line_height() + 2 * margin_y_};
    compute_size();
}

// Lays out one paragraph without changing the label. The layout and both position mappings share
// it, so they split the text alike as long as font, mode and size stay the same.
std::vector<label_text_line> label::layout_paragraph(const std::string& s) const
{
    KELO_ASSERT(s.find('\n') == ::std::string::npos);
    label_text_line line;
    line.label_string_ = s;
    line.label_width_ = text_width(s);
    if (text_mode_ == 8 && has_font())
        return wrap_lines({line}, size_.width - margin_x_);
    return {line};
}

// Fills lines greedily: the candidate grows by a word at a time from start, and when it gets too
// wide, the last one that fitted becomes a line.
std::vector<label_text_line> label::wrap_lines(const std::vector<label_text_line>& lines,
                                               std::int32_t available) const
{
    const std::int32_t o = 2 * text_width("O");
    // Both limits keep a reserve. With 200 pixels available and an "O" 8 wide, o is 16, a line
    // must stay below 184, and a piece of a cut word ends once it reaches 168.
    const std::int32_t line_limit = available - o;
    const std::int32_t piece_limit = available - 2 * o;
    std::vector<label_text_line> result;
    auto emit = [&](const std::string& text, std::int32_t w) {
        label_text_line line;
        line.label_string_ = text;
        line.label_width_ = w;
        result.push_back(std::move(line));
    };
    for (const label_text_line& line : lines) {
        if (line.label_width_ < line_limit) {
            result.push_back(line);
            continue;
        }
        const std::string& t = line.label_string_;
        std::size_t start = 0;
        std::size_t last_break = 0;
        std::string current;
        std::int32_t current_width = 0;
        while (start < t.size()) {
            const std::size_t space = t.find(' ', last_break + 1);
            // The blank stays at the end of the line it closes, because the position mappings add
            // up line lengths and must count it. If "ab cd ef" is too wide but "ab cd " fits, the
            // lines are "ab cd " and "ef".
            const std::string candidate =
                space == std::string::npos ? t.substr(start) : t.substr(start, space - start + 1);
            const std::int32_t w = text_width(candidate);
            if (w < line_limit) {
                if (space == std::string::npos) {
                    emit(candidate, w);
                    break;
                }
                current = candidate;
                current_width = w;
                last_break = space;
                continue;
            }
            if (std::count(candidate.begin(), candidate.end(), ' ') >= 2) {
                emit(current, current_width);
                start = last_break + 1;
            } else {
                // One word too wide: cut it where a piece reaches the piece
                // limit, between characters (never inside a UTF-8 name's one).
                std::size_t k = 0;
                const std::vector<std::size_t> ends = character_ends(candidate);
                // The ends are offsets in the candidate, and k is where the current piece starts.
                // With 40 characters of 10 pixels and a piece limit of 168, pieces end at 17 and
                // 34.
                for (const std::size_t end : ends) {
                    const std::string piece = candidate.substr(k, end - k);
                    const std::int32_t piece_width = text_width(piece);
                    if (piece_width >= piece_limit) {
                        emit(piece, piece_width);
                        k = end;
                    }
                }
                if (k == 0) {
                    // Nothing reached the limit (an odd font): keep the whole candidate, so reading moves on.
                    emit(candidate, w);
                    k = candidate.size();
                }
                // Moves on only past the emitted pieces. The rest of the word, 6 characters in
                // that example, starts the next line and can be joined by the words after it.
                start += k;
            }
            current.clear();
            current_width = 0;
            last_break = start;
        }
    }
    return result;
}

void label::pos_to_line_index(std::int32_t pos, std::int32_t& line_index, std::int32_t& label_index) const
{
    const std::int32_t text_length = count_of(label_);
    pos = std::clamp(pos, 0, text_length);
    line_index = 0;
    std::int32_t i = 0;
    if (modes_with_paragraphs()) {
        while (i < pos) {
            // A line feed met here is an empty paragraph, which has a line of its own; the feed
            // that ends a paragraph with text is stepped over at the end of the loop.
            if (label_[static_cast<std::size_t>(i)] == '\n') {
                ++line_index;
                ++i;
                continue;
            }
            const std::size_t end = label_.find('\n', static_cast<std::size_t>(i));
            const std::size_t count = end == std::string::npos ? std::string::npos : end - static_cast<std::size_t>(i);
            bool found = false;
            for (const label_text_line& line : layout_paragraph(label_.substr(static_cast<std::size_t>(i), count))) {
                if (i + count_of(line.label_string_) >= pos) {
                    found = true;
                    break;
                }
                ++line_index;
                i += count_of(line.label_string_);
            }
            if (found)
                break;
            ++i;
        }
    }
    label_index = pos - i;
    // Lines that do not match the text (read from a file, or not yet laid out
    // again) must not send callers past them.
    const bool line_in_range = static_cast<std::size_t>(line_index) < label_text_lines_.size();
    if (!KELO_ASSERT(line_in_range, "line_index < label_text_lines_.size()")) {
        line_index = std::max(0, count_of(label_text_lines_) - 1);
        if (label_text_lines_.empty()) {
            label_index = 0;
            return;
        }
    }
    const std::int32_t line_length = count_of(label_text_lines_[static_cast<std::size_t>(line_index)].label_string_);
    if (!KELO_ASSERT(label_index <= line_length))
        label_index = line_length;
}

void label::line_index_to_pos(std::int32_t line_index, std::int32_t label_index,
                              std::int32_t& label_marker_pos) const
{
    const std::int32_t text_length = count_of(label_);
    std::int32_t i = 0;
    if (modes_with_paragraphs()) {
        std::int32_t n = 0;
        while (n < line_index && i < text_length) {
            if (label_[static_cast<std::size_t>(i)] == '\n') {
                ++n;
                ++i;
                continue;
            }
            const std::size_t end = label_.find('\n', static_cast<std::size_t>(i));
            const std::size_t count = end == std::string::npos ? std::string::npos : end - static_cast<std::size_t>(i);
            const auto lines = layout_paragraph(label_.substr(static_cast<std::size_t>(i), count));
            bool done = false;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                i += count_of(lines[k].label_string_);
                ++n;
                if (n == line_index) {
                    // Only the last line of a paragraph is followed by a line feed. After a
                    // wrapped line the next one starts at the very next byte, so nothing is
                    // skipped there.
                    if (k + 1 == lines.size() && i < text_length)
                        ++i;
                    done = true;
                    break;
                }
            }
            if (done)
                break;
            if (i < text_length)
                ++i;
        }
    }
    label_marker_pos = i + label_index;
    if (!KELO_ASSERT(label_marker_pos <= count_of(label_)))
        label_marker_pos = text_length;
    // A negative index cannot lead before the start of the text.
    label_marker_pos = std::max(0, label_marker_pos);
}

// Lays the text out afresh and compares it with the stored lines, which may be stale after a
// change of mode, font or size. The trial must split the text just as layout_label does, or the
// two would differ at each call.
void label::ensure_layout()
{
    const std::vector<label_text_line> laid = [this] {
        std::vector<label_text_line> lines;
        if (!modes_with_paragraphs()) {
            label_text_line line;
            line.label_string_ = label_;
            std::replace(line.label_string_.begin(), line.label_string_.end(), '\n', ' ');
            lines.push_back(std::move(line));
            return lines;
        }
        std::size_t start = 0;
        while (true) {
            const std::size_t end = label_.find('\n', start);
            const auto part = layout_paragraph(label_.substr(start, end == std::string::npos ? end : end - start));
            lines.insert(lines.end(), part.begin(), part.end());
            if (end == std::string::npos)
                return lines;
            start = end + 1;
        }
    }();
    // Only the strings are compared, as the trial line of the modes without paragraphs has no
    // measured width. Equal lines leave the revision and the size alone.
    const bool same = laid.size() == label_text_lines_.size() &&
                      std::equal(laid.begin(), laid.end(), label_text_lines_.begin(),
                                 [](const label_text_line& a, const label_text_line& b) {
                                     return a.label_string_ == b.label_string_;
                                 });
    if (!same)
        layout_label(label_);
}

// The x at which a line starts in the item's own coordinates, with the scroll taken off. An
// unknown line counts as one of zero width.
std::int32_t label::line_left(std::int32_t line_index) const
{
    const bool known = line_index >= 0 && static_cast<std::size_t>(line_index) < label_text_lines_.size();
    const std::int32_t width = known ? label_text_lines_[static_cast<std::size_t>(line_index)].label_width_ : 0;
    return text_left(width) - (scrolls_text() ? text_scroll_ : 0);
}

// In an item 200 wide, a text of 80 starts at 120 with alignment 2 and at 60 when centred. A text
// too wide for the item starts at the margin, so its beginning stays in view.
std::int32_t label::text_left(std::int32_t w) const
{
    switch (text_alignment_.horizontal) {
    case 1:
        return margin_x_;
    case 2:
        return std::max(margin_x_, size_.width - w);
    default:
        return std::max(margin_x_, size_.width / 2 - w / 2);
    }
}

}  // namespace kelo::wixel
