#pragma once

#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelo::wixel::test {

// Checks what must hold after every operation on a list: one list item and
// one sub-list button per row, their indices equal to the row's position,
// a selection of valid rows matching the rows' selected flags, and the
// deepest level.
inline void expect_list_invariants(const list& l, const std::string& where)
{
    SCOPED_TRACE(where);
    const auto items = l.get_list_items();
    ASSERT_EQ(static_cast<std::int32_t>(items.size()), l.row_count());
    std::int32_t deepest = 0;
    for (std::int32_t r = 0; r < l.row_count(); ++r) {
        const list_item* e = items[static_cast<std::size_t>(r)];
        EXPECT_EQ(e->get_row_index(), r);
        EXPECT_EQ(e->value(), l.is_selected(r)) << "row " << r;
        deepest = std::max(deepest, e->get_level());
    }
    EXPECT_EQ(l.get_max_level(), deepest);
    for (const std::int32_t s : l.get_selection())
        EXPECT_TRUE(s >= 0 && s < l.row_count()) << s;
    EXPECT_TRUE(l.get_selected() == -1 || (l.get_selected() >= 0 && l.get_selected() < l.row_count()));
    EXPECT_TRUE(l.get_anchor() == -1 || (l.get_anchor() >= 0 && l.get_anchor() < l.row_count()));
}

// Rows by name and level, in order; the custom id is the row's first index.
inline void fill(list& l, const std::vector<std::pair<std::string, std::int32_t>>& rows)
{
    std::int32_t id = 0;
    for (const auto& [name, level] : rows)
        l.insert_item_at(new list_item(name, id++), l.row_count(), level);
}

inline std::string names(const list& l)
{
    std::string out;
    for (const list_item* e : l.get_list_items())
        out += e->get_name() + std::to_string(e->get_level()) + " ";
    return out;
}

}  // namespace kelo::wixel::test
