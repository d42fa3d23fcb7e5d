// The container block of the layout files and the rebuilding of children
// from their blocks.
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/value_access.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

namespace kelo::wixel {

namespace {

// Turns a container and everything below it into tagged text and back. save writes the fields and
// then one block per child, each child writing itself. load hands the words of its block one by
// one to load_element, which stores a value, fills a scroll bar or passes a child block on to
// load_child; that one asks the interface for an item fitting the tag, lets it read itself and
// then inserts it. Layout stays locked while the block is read and runs once at its end.
void write_bar(std::ostream& stream, const char* opening, item* bar)
{
    using namespace layout_file;
    // Without a bar no block is written, and since load makes a bar on meeting such a block, none
    // is made there on its account.
    if (!bar)
        return;
    stream << opening << ' ';
    bar->save(stream);
    stream << ' ' << closing_of(opening) << ' ';
}

void read_bar(std::istream& stream, const std::string& opening, item* bar)
{
    using namespace layout_file;
    if (bar) {
        bar->load(stream);
        // A scroll bar's value is the scrolled share of the content.
        if (auto* value = dynamic_cast<double_value_access*>(bar))
            value->set_value_field(clamped(value->get_value(), unit));
    } else {
        // No slider to read it: skip its block.
        std::string first;
        if (stream >> first)
            skip_block(stream, first);
    }
    expect(stream, closing_of(opening));
}

// A maximum of 0 may be read; load raises it to the minimum size afterwards.
constexpr layout_file::range<std::int32_t> max_lengths{0, item::no_limit};
constexpr layout_file::range<float> fades{0.0f, 1.0f};

}  // namespace

// The row is destroyed with the parameter, so a container that keeps this behaviour drops it.
void container::insert_loaded_row(std::unique_ptr<item>)
{
    // Only lists hold rows.
}

void container::save(std::ostream& stream)
{
    using namespace layout_file;
    stream << "<container>\n";
    stream << "<ci> ";
    save_item_block(stream);
    stream << "</ci> ";
    write_pair(stream, "<cs>", content_size_.width, content_size_.height);
    write_pair(stream, "<mns>", min_size_.width, min_size_.height);
    write_pair(stream, "<mxs>", max_size_.width, max_size_.height);
    write_pair(stream, "<bs>", bar_size_.width, bar_size_.height);
    write_value(stream, "<av>", fade_);
    write_value(stream, "<eo>", edge_margin_);
    write_value(stream, "<io>", inner_spacing_);
    write_value(stream, "<vi>", visible_);
    write_value(stream, "<bv>", bar_visible_);
    write_value(stream, "<fi>", fixed_);
    write_value(stream, "<clo>", closable_);
    write_value(stream, "<mz>", minimized_);
    write_value(stream, "<mza>", minimizable_);
    write_value(stream, "<ia>", help_button_);
    write_value(stream, "<edi>", title_editable_);
    write_value(stream, "<ms>", stored_flag_);
    write_value(stream, "<ar>", auto_resize_);
    write_value(stream, "<re>", resizable_);
    write_pair(stream, "<is>", hotspot_size_.width, hotspot_size_.height);
    write_value(stream, "<uhsb>", h_scroll_mode_);
    write_value(stream, "<uvsb>", v_scroll_mode_);
    write_bar(stream, "<hsb>", h_scroll_bar_.get());
    write_bar(stream, "<vsb>", v_scroll_bar_.get());
    // The geometry to go back to matters only while maximized; leave_maximized takes it from these
    // same fields after a load. Each part is written only if it was recorded.
    if (maximized_) {
        write_value(stream, "<is_mx>", maximized_);
        if (old_position_)
            write_pair(stream, "<old_pos>", old_position_->x, old_position_->y);
        if (old_size_)
            write_pair(stream, "<old_size>", old_size_->width, old_size_->height);
        if (old_content_size_)
            write_pair(stream, "<old_container_size>", old_content_size_->width, old_content_size_->height);
    }
    write_value(stream, "<fdb>", draw_background_);
    write_value(stream, "<ve>", items_layout_);
    // The order of the blocks carries meaning: children that flow are placed in the order of
    // children_.
    for (item* child : children_) {
        stream << "<ii> ";
        child->save(stream);
        stream << " </ii>\n";
    }
    stream << "</container>\n";
}

void container::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<container>"))
        return;
    // Counts this container as one level until load returns, so it has to stay a named local for
    // the whole function.
    const nesting level(stream);
    if (level.too_deep()) {
        stop(stream, "<container>", "containers nest deeper than " + std::to_string(max_depth));
        return;
    }
    // Comes after the depth check, so a block that is refused leaves the present children alone.
    clear(true);
    // One layout for the whole block, not one per child read.
    const bool was_locked = update_locked_;
    update_locked_ = true;
    read_block(stream, "<container>", [&](const std::string& word) { load_element(stream, word); });
    // Puts back the earlier state instead of false: if a caller already held the lock, the
    // compute_size below does nothing and the layout is left to that caller.
    update_locked_ = was_locked;
    // The limits hold whatever the file gave.
    max_size_.width = std::max(max_size_.width, min_size_.width);
    // A minimum of 120 with a maximum of 80 ends as a maximum of 120. Otherwise clamp_size would
    // let the maximum win and the size would fall below the minimum.
    max_size_.height = std::max(max_size_.height, min_size_.height);
    compute_size();
}

// Elements may come in any order, and a field whose element is absent is not touched here. Values
// go straight into the fields, without a setter and its layout.
void container::load_element(std::istream& stream, const std::string& word)
{
    using namespace layout_file;
    if (word == "<ci>") {
        load_item_block(stream);
        expect(stream, "</ci>");
    } else if (word == "<cs>") {
        read_pair(stream, word, content_size_.width, content_size_.height, lengths);
    } else if (word == "<mns>") {
        read_pair(stream, word, min_size_.width, min_size_.height, lengths);
    } else if (word == "<mxs>") {
        read_pair(stream, word, max_size_.width, max_size_.height, max_lengths);
    } else if (word == "<bs>") {
        read_pair(stream, word, bar_size_.width, bar_size_.height, lengths);
    } else if (word == "<av>") {
        read_value(stream, word, fade_, fades);
    } else if (word == "<eo>") {
        read_value(stream, word, edge_margin_, lengths);
    } else if (word == "<io>") {
        read_value(stream, word, inner_spacing_, lengths);
    } else if (word == "<vi>") {
        // set_visible would do more than store: it can bring the container to the front and
        // restore a minimized one.
        read_value(stream, word, visible_);
    } else if (word == "<bv>") {
        read_value(stream, word, bar_visible_);
    } else if (word == "<fi>") {
        read_value(stream, word, fixed_);
    } else if (word == "<clo>") {
        read_value(stream, word, closable_);
    } else if (word == "<mz>") {
        read_value(stream, word, minimized_);
    } else if (word == "<mza>") {
        read_value(stream, word, minimizable_);
    } else if (word == "<ia>") {
        read_value(stream, word, help_button_);
    } else if (word == "<edi>") {
        read_value(stream, word, title_editable_);
    } else if (word == "<ms>") {
        read_value(stream, word, stored_flag_);
    } else if (word == "<ar>") {
        read_value(stream, word, auto_resize_);
    } else if (word == "<re>") {
        read_value(stream, word, resizable_);
    } else if (word == "<is>") {
        read_pair(stream, word, hotspot_size_.width, hotspot_size_.height, lengths);
    } else if (word == "<uhsb>") {
        read_value(stream, word, h_scroll_mode_);
    } else if (word == "<uvsb>") {
        read_value(stream, word, v_scroll_mode_);
    } else if (word == "<hsb>") {
        // The bar must exist before its block is read. If the interface supplies none, the pointer
        // stays null and read_bar skips the block.
        add_h_scroll_bar();
        read_bar(stream, word, h_scroll_bar_.get());
    } else if (word == "<vsb>") {
        add_v_scroll_bar();
        read_bar(stream, word, v_scroll_bar_.get());
    } else if (word == "<is_mx>") {
        read_value(stream, word, maximized_);
    } else if (word == "<old_pos>") {
        // Read into a local first, because the optional may hold nothing to read into until it is
        // assigned.
        point p;
        read_pair(stream, word, p.x, p.y, coordinates);
        old_position_ = p;
    } else if (word == "<old_size>") {
        extent s;
        read_pair(stream, word, s.width, s.height, lengths);
        old_size_ = s;
    } else if (word == "<old_container_size>") {
        extent s;
        read_pair(stream, word, s.width, s.height, lengths);
        old_content_size_ = s;
    } else if (word == "<fdb>") {
        read_value(stream, word, draw_background_);
    } else if (word == "<ve>") {
        read_value(stream, word, items_layout_);
    } else if (word == "<ii>") {
        load_child(stream);
        expect(stream, "</ii>");
    }
}

void container::load_child(std::istream& stream)
{
    using namespace layout_file;
    // Only looked at, not taken: the item's own load reads this opening word again, as
    // container::load does.
    const std::string tag = peek_word(stream);
    if (tag.empty())
        return;
    wixel_interface* ui = wixel_interface::current();
    std::unique_ptr<item> child = ui ? ui->make_layout_item(tag) : nullptr;
    if (!child) {
        // An unknown kind costs only its own block; the siblings after it are still read.
        std::string opening;
        stream >> opening;
        skip_block(stream, tag);
        return;
    }
    // Checked before the child reads anything. container::load would stop as well, but the empty
    // child would then be inserted here.
    if (child->base_type() == 2 && nesting::full(stream)) {
        stop(stream, tag, "containers nest deeper than " + std::to_string(max_depth));
        return;
    }
    child->load(stream);
    if (tag == "<list_item>") {
        insert_loaded_row(std::move(child));
        return;
    }
    // insert_item takes a raw pointer, so the unique_ptr lets go first; otherwise a child that was
    // kept would be deleted at the end of this function.
    item* kept = child.release();
    insert_item(kept);
    // A container that refuses a kind of child (a tab widget takes only
    // widgets) leaves it without a parent: it is not kept.
    if (!kept->get_parent())
        delete kept;
}

}  // namespace kelo::wixel
