// The list's block in the layout files.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/layout_file.h"

#include <istream>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace kelo::wixel {

// Writes the list as a block of tagged values and reads such a block back. save() puts the
// container's own block first, then the flags, the row size and one <msi> per selected index.
// load() takes the tags in whatever order they come, storing single values at once and holding
// back the walks over all rows until the block ends. keep_only_rows() runs right after the
// container's part, because the tags that follow address rows by index.
void list::save(std::ostream& stream)
{
    settle_rows();
    stream << "<list>\n<list_container> ";
    container::save(stream);
    stream << " </list_container> ";
    stream << "<selected> " << selected_ << " </selected> ";
    stream << "<selection_mode> " << selection_mode_ << " </selection_mode> ";
    stream << "<editable> " << editable_ << " </editable> ";
    stream << "<items_draggable> " << items_draggable_ << " </items_draggable> ";
    stream << "<allow_internal_drops> " << allow_internal_drops_ << " </allow_internal_drops> ";
    stream << "<auto_size_mode> " << auto_size_mode_ << " </auto_size_mode> ";
    stream << "<items_size> " << items_size_.width << " " << items_size_.height << " </items_size> ";
    for (const std::int32_t s : selection_)
        stream << "<msi> " << s << "</msi> ";
    stream << "</list>\n";
}

// Detaches each child that entry_of() knows no entry for. When nothing was detached the counts
// match, and the method leaves before the recomputing below.
void list::keep_only_rows()
{
    settle_rows();
    std::vector<item*> rows;
    rows.reserve(children_.size());
    for (item* child : children_) {
        if (entry_of(child))
            rows.push_back(child);
        else
            detach_child(child, true);
    }
    if (rows.size() == children_.size())
        return;
    // Row indices, the deepest level and the size all derive from children_, so they are renewed
    // once the shorter vector is in place.
    children_ = std::move(rows);
    update_indices();
    update_max_level();
    compute_size();
}

void list::load(std::istream& stream)
{
    using namespace layout_file;
    settle_rows();
    if (!open_block(stream, "<list>"))
        return;
    // Each <msi> adds to the selection, so the old one would otherwise mix with the loaded one. A
    // stream that doesn't open with the list's tag has already returned and keeps it.
    selection_.clear();
    // A row size or editable flag the block gives reaches every row once,
    // when the block ends: a file may repeat it thousands of times.
    std::optional<extent> sized;
    bool editable_read = false;
    // A selection mode given again, with no row or selection read since,
    // would change nothing but walk every row. Skipping it leaves the same
    // list, so only bench_layout_file's repeated selection mode sees it.
    bool mode_settled = false;
    const auto size_rows = [&](const extent& size) {
        auto_size_mode_ = false;
        widths_pending_ = false;
        // Stored at once, so that a later <auto_size_mode> 0 in the same block picks up this size
        // through items_size_.
        items_size_ = size;
        max_item_width_ = size.width;
        sized = size;
    };
    read_block(stream, "<list>", [&](const std::string& token) {
        if (token == "<list_container>" || token == "<msi>" || token == "<selected>")
            mode_settled = false;
        if (token == "<list_container>") {
            container::load(stream);
            keep_only_rows();
            expect(stream, "</list_container>");
        } else if (token == "<msi>") {
            std::int32_t index = -1;
            read_value(stream, token, index);
            if (stream)
                add_to_selection(index);
        } else if (token == "<selected>") {
            std::int32_t index = -1;
            read_value(stream, token, index);
            if (stream)
                set_selected(index);
        } else if (token == "<selection_mode>") {
            std::int32_t mode = single_selection;
            read_value(stream, token, mode);
            // Mode 1 given twice in a row is applied once, but with an <msi> between the two it is
            // applied again.
            if (stream && !(mode_settled && mode == selection_mode_))
                set_items_selection_mode(mode);
            mode_settled = true;
        } else if (token == "<editable>") {
            read_value(stream, token, editable_);
            editable_read = true;
        } else if (token == "<items_draggable>") {
            read_value(stream, token, items_draggable_);
        } else if (token == "<allow_internal_drops>") {
            read_value(stream, token, allow_internal_drops_);
        } else if (token == "<auto_size_mode>") {
            read_value(stream, token, auto_size_mode_);
            if (stream && !auto_size_mode_)
                size_rows(items_size_);
        } else if (token == "<items_size>") {
            extent size = items_size_;
            read_pair(stream, token, size.width, size.height, lengths);
            if (stream)
                size_rows(size);
        }
    });
    // Done after the last tag, so rows loaded later in the block than the flag get it too.
    if (editable_read)
        set_items_editable(editable_);
    if (sized) {
        // The flag stays as the tags left it, whatever set_items_size() does to it. A block with
        // <items_size> 100 20 and then <auto_size_mode> 1 sizes the rows to 100 by 20 and still
        // ends in automatic mode.
        const bool automatic = auto_size_mode_;
        set_items_size(sized->width, sized->height);
        auto_size_mode_ = automatic;
    }
}

}  // namespace kelo::wixel
