// The list's block in the layout files.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/kelo_assert.h"

#include <istream>
#include <ostream>
#include <utility>
#include <vector>

namespace kelo::wixel {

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
    children_ = std::move(rows);
    update_indices();
    update_max_level();
    compute_size();
}

void list::load(std::istream& stream)
{
    settle_rows();
    const auto start = stream.tellg();
    std::string token;
    if (!(stream >> token) || token != "<list>") {
        stream.clear();
        stream.seekg(start);
        return;
    }
    selection_.clear();
    while (stream >> token && token != "</list>") {
        if (token == "<list_container>") {
            container::load(stream);
            keep_only_rows();
            stream >> token;
            KELO_ASSERT(token == "</list_container>");
        } else if (token == "<msi>") {
            std::int32_t index = -1;
            stream >> index >> token;
            KELO_ASSERT(token == "</msi>");
            add_to_selection(index);
        } else if (token == "<selected>") {
            std::int32_t index = -1;
            stream >> index >> token;
            KELO_ASSERT(token == "</selected>");
            set_selected(index);
        } else if (token == "<selection_mode>") {
            std::int32_t mode = single_selection;
            stream >> mode >> token;
            KELO_ASSERT(token == "</selection_mode>");
            set_items_selection_mode(mode);
        } else if (token == "<editable>") {
            bool value = false;
            stream >> value >> token;
            KELO_ASSERT(token == "</editable>");
            set_items_editable(value);
        } else if (token == "<items_draggable>") {
            stream >> items_draggable_ >> token;
            KELO_ASSERT(token == "</items_draggable>");
        } else if (token == "<allow_internal_drops>") {
            stream >> allow_internal_drops_ >> token;
            KELO_ASSERT(token == "</allow_internal_drops>");
        } else if (token == "<auto_size_mode>") {
            stream >> auto_size_mode_ >> token;
            KELO_ASSERT(token == "</auto_size_mode>");
            if (!auto_size_mode_)
                set_items_size(items_size_.width, items_size_.height);
        } else if (token == "<items_size>") {
            std::int32_t w = 0;
            std::int32_t h = 0;
            stream >> w >> h >> token;
            KELO_ASSERT(token == "</items_size>");
            set_items_size(w, h);
        }
    }
    KELO_ASSERT(token == "</list>");
}

}  // namespace kelo::wixel
