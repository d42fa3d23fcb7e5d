/*
 * Counts a call first and then lets the base class do the work, so a nested call already sees the
 * raised count.
 */
#include "kelo/gl/ui/wixel/tests/support/test_items.h"

#include <algorithm>

namespace kelo::wixel::test {

bool test_item::init_buffers()
{
    ++init_calls;
    return true;
}

void test_item::update_label()
{
    ++update_label_calls;
    // The hook runs before the base refresh, so a layout it starts happens while this update is
    // still under way.
    if (on_update_label)
        on_update_label();
    item::update_label();
}

void test_item::internal_update(const point& origin, float alpha)
{
    ++internal_update_calls;
    item::internal_update(origin, alpha);
}

void test_item::on_draw(const point&, float)
{
    ++on_draw_calls;
}

void test_item::focus_in(item* focused)
{
    ++focus_in_calls;
    item::focus_in(focused);
}

void test_container::compute_size()
{
    ++compute_calls;
    container::compute_size();
}

void test_container::focus_in(item* focused)
{
    ++focus_in_calls;
    container::focus_in(focused);
}

bool fake_combo::set_selected_id(std::int32_t entry_id)
{
    const auto found = std::find(entry_ids_.begin(), entry_ids_.end(), entry_id);
    // With ids {5, 7, 9}, id 7 gives index 1, while id 8 gives -1 and so drops the earlier
    // selection. Of duplicate ids the first wins.
    selected_ = found == entry_ids_.end() ? -1 : static_cast<std::int32_t>(found - entry_ids_.begin());
    return selected_ != -1;
}

}  // namespace kelo::wixel::test
