// The item block of the layout files.
#include "kelo/gl/ui/wixel/item.h"

#include "kelo/gl/ui/wixel/layout_file.h"

#include <istream>
#include <ostream>

namespace kelo::wixel {

namespace {

// Saves and loads an item's own block of the layout file. Saving writes the values between opening
// and closing words in a fixed sequence. Loading hands each word it finds to a chain of branches,
// so the sequence in the file does not matter, and an absent entry leaves its member as it was.
// The id, the string id and the visibility go through their setters, while the other branches
// store straight into members. A value added to the saving side comes back only if the loading
// side gets a branch for it. The two colour helpers carry the parts of an rgba between such words.
void write_color(std::ostream& stream, const char* opening, const rgba& color)
{
    using namespace layout_file;
    stream << opening << ' ';
    for (double part : color)
        stream << part << ' ';
    stream << ' ' << closing_of(opening) << ' ';
}

// Reads the parts into a copy first, so a stream that fails half way leaves the colour untouched
// instead of half replaced.
void read_color(std::istream& stream, const std::string& opening, rgba& color)
{
    using namespace layout_file;
    rgba read = color;
    for (double& part : read)
        stream >> part;
    // One test after the loop is enough: once an extraction fails, the stream stays failed and the
    // later ones do nothing.
    if (!stream) {
        stop(stream, opening);
        return;
    }
    for (std::size_t i = 0; i < color.size(); ++i)
        color[i] = clamped(read[i], unit);
    expect(stream, closing_of(opening));
}

// Skin types index the skin by type * 4 + state.
constexpr layout_file::range<std::int32_t> skin_types{-65536, 65536};
// Placement modes: 0 absolute, 1 flow, 2 to 10 anchored, 11 and above as 2.
constexpr layout_file::range<std::int32_t> placements{0, 11};
constexpr layout_file::range<std::int32_t> font_sizes{0, layout_file::max_font_size};

}  // namespace

// label::save calls this to nest the item block between its own words.
void item::save(std::ostream& stream)
{
    save_item_block(stream);
}

void item::load(std::istream& stream)
{
    load_item_block(stream);
}

void item::save_item_block(std::ostream& stream)
{
    using namespace layout_file;
    stream << "<item>\n";
    write_value(stream, "<id>", id_);
    write_value(stream, "<st>", skin_type_);
    write_lines(stream, "<str_id>", string_id_);
    write_lines(stream, "<la>", label_);
    write_lines(stream, "<dl>", displayed_label_);
    write_value(stream, "<sl>", show_label_);
    write_value(stream, "<en>", enabled_);
    write_value(stream, "<vis>", visible_);
    write_pair(stream, "<po>", position_.x, position_.y);
    write_pair(stream, "<do>", display_offset_.x, display_offset_.y);
    write_value(stream, "<pp>", placement_);
    write_pair(stream, "<si>", size_.width, size_.height);
    write_pair(stream, "<ls>", label_size_.width, label_size_.height);
    write_value(stream, "<ad>", accept_drop_);
    write_value(stream, "<acb>", ask_confirmation_);
    stream << "\n<acm>\n" << confirmation_message_ << "\n</acm>\n";
    write_lines(stream, "<tm>", tooltip_);
    write_value(stream, "<ase>", accept_scroll_events_);
    write_value(stream, "<fmep>", forward_mouse_events_);
    write_value(stream, "<aco>", automatic_color_);
    // Slot 0 of colors_ goes under fc and slot 1 under sc; load_item_block relies on the same
    // pairing.
    write_color(stream, "<fc>", colors_[0]);
    write_color(stream, "<sc>", colors_[1]);
    write_value(stream, "<af>", accept_focus_);
    write_value(stream, "<cpe>", copy_paste_enabled_);
    write_value(stream, "<fn>", font_.family);
    write_value(stream, "<fs>", font_.size);
    write_value(stream, "<ulat>", use_label_as_tooltip_);
    stream << "</item>\n";
}

void item::load_item_block(std::istream& stream)
{
    using namespace layout_file;
    // Nothing has been assigned yet at this point, so without the opening word the members keep
    // their values.
    if (!open_block(stream, "<item>"))
        return;
    read_block(stream, "<item>", [&](const std::string& word) {
        if (word == "<id>") {
            // Read into a copy and passed to set_id, since writing id_ directly would leave the
            // registries behind.
            std::int32_t id = id_;
            read_value(stream, word, id);
            set_id(id);  // the registries follow
        } else if (word == "<st>") {
            // The bound keeps type * 4 + state far inside 32 bits: 65536 * 4 is 262144.
            read_value(stream, word, skin_type_, skin_types);
        } else if (word == "<str_id>") {
            set_string_id(read_lines(stream, closing_of(word)));
        } else if (word == "<la>") {
            // Assigned without set_label, so nothing is fitted or resized here; the shown label
            // and the sizes have entries of their own. The revision must then be raised by hand,
            // as set_label does.
            label_ = read_lines(stream, closing_of(word));
            ++label_revision_;
        } else if (word == "<dl>") {
            displayed_label_ = read_lines(stream, closing_of(word));
        } else if (word == "<sl>") {
            read_value(stream, word, show_label_);
        } else if (word == "<en>") {
            read_value(stream, word, enabled_);
        } else if (word == "<vis>") {
            // A copy again, so that the change is made by set_visible and not behind its back.
            bool value = visible_;
            read_value(stream, word, value);
            set_visible(value);
        } else if (word == "<po>") {
            read_pair(stream, word, position_.x, position_.y, coordinates);
        } else if (word == "<do>") {
            read_pair(stream, word, display_offset_.x, display_offset_.y, coordinates);
        } else if (word == "<pp>") {
            read_value(stream, word, placement_, placements);
        } else if (word == "<ap>") {
            // Another way to give the placement, as a yes or no: true becomes 1 (flow), false 0
            // (absolute). save_item_block writes pp instead; if a block holds both, the one read
            // last wins.
            bool flows = false;
            read_value(stream, word, flows);
            placement_ = flows ? 1 : 0;
        } else if (word == "<si>") {
            // Stored as read: the item's minimum and maximum are not applied and no layout runs.
            read_pair(stream, word, size_.width, size_.height, lengths);
        } else if (word == "<ls>") {
            read_pair(stream, word, label_size_.width, label_size_.height, lengths);
        } else if (word == "<ad>") {
            read_value(stream, word, accept_drop_);
        } else if (word == "<acb>") {
            read_value(stream, word, ask_confirmation_);
        } else if (word == "<acm>") {
            confirmation_message_ = read_one_line(stream, closing_of(word));
        } else if (word == "<tm>") {
            tooltip_ = read_lines(stream, closing_of(word));
        } else if (word == "<ase>") {
            read_value(stream, word, accept_scroll_events_);
        } else if (word == "<fmep>") {
            read_value(stream, word, forward_mouse_events_);
        } else if (word == "<aco>") {
            read_value(stream, word, automatic_color_);
        } else if (word == "<fc>") {
            read_color(stream, word, colors_[0]);
        } else if (word == "<sc>") {
            read_color(stream, word, colors_[1]);
        } else if (word == "<af>") {
            read_value(stream, word, accept_focus_);
        } else if (word == "<cpe>") {
            read_value(stream, word, copy_paste_enabled_);
        } else if (word == "<fn>") {
            // An empty name leaves only the closing word.
            std::string name;
            if (!(stream >> name)) {
                stop(stream, word);
            } else if (name != closing_of(word)) {
                // The word read was the name, so the closing word is still to come. In the branch
                // below it has already been consumed, and expecting it again would take the word
                // of the next entry.
                font_.family = name;
                expect(stream, closing_of(word));
            } else {
                font_.family.clear();
            }
        } else if (word == "<fs>") {
            read_value(stream, word, font_.size, font_sizes);
        } else if (word == "<ulat>") {
            read_value(stream, word, use_label_as_tooltip_);
        }
    });
}

}  // namespace kelo::wixel
