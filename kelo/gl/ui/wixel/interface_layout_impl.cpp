// The builders the layout reader and the containers' scroll bars ask for.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/item.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

bool is_known_tag(const std::string& tag)
{
    return std::find(layout_child_tags.begin(), layout_child_tags.end(), tag) != layout_child_tags.end();
}

}  // namespace

// Tags outside layout_child_tags are dropped without a message. A second maker for the same tag
// replaces the first.
void wixel_interface::set_item_maker(const std::string& tag, item_maker maker)
{
    if (is_known_tag(tag))
        item_makers_[tag] = std::move(maker);
}

// A maker set for the tag wins over the item factory. An entry holding an empty function counts as
// no maker, so the factory is asked then too; with neither, the result is null.
std::unique_ptr<item> wixel_interface::make_layout_item(const std::string& tag)
{
    if (const auto found = item_makers_.find(tag); found != item_makers_.end() && found->second)
        return found->second();
    return item_factory_ ? item_factory_->make_item(tag) : nullptr;
}

// Looks only at the registered makers: a tag that the item factory could serve is still listed.
std::vector<std::string> wixel_interface::missing_item_makers() const
{
    std::vector<std::string> missing;
    for (const char* tag : layout_child_tags) {
        const auto found = item_makers_.find(tag);
        if (found == item_makers_.end() || !found->second)
            missing.emplace_back(tag);
    }
    return missing;
}

std::unique_ptr<item> wixel_interface::make_scroll_bar(bool vertical)
{
    return scroll_bar_maker_ ? scroll_bar_maker_(vertical) : nullptr;
}

}  // namespace kelo::wixel
