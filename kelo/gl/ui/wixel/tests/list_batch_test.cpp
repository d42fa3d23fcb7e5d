// Rows added while the list's layout is locked wait and are placed in one
// pass: the list must end exactly as if each had been placed at once.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/tests/support/list_support.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kelo::wixel {
namespace {

using test::expect_list_invariants;
using test::fill;
using test::names;

class list_batch_test : public test::wixel_fixture {
protected:
    static std::unique_ptr<list> make()
    {
        auto l = std::make_unique<list>("rows", 7, true, false, true, point{0, 0});
        l->set_items_selection_mode(list::multiple_selection);
        fill(*l, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 1}, {"e", 0}, {"f", 1}});
        l->set_multiple_selection({5, 1, 3}, 3);
        return l;
    }

    // One step of a filling pass: a row at the end, under a row of the list
    // (one already there or one added in this pass), under an entry the list
    // does not hold, or at the end with a level.
    struct step {
        int kind;
        std::size_t parent;  // among the entries known so far
        std::int32_t level;
    };

    static std::vector<step> random_steps(unsigned seed, int count)
    {
        std::mt19937 random(seed);
        std::vector<step> steps;
        for (int k = 0; k < count; ++k) {
            const int kind = static_cast<int>(random() % 10);
            steps.push_back({kind < 1 ? 0 : kind < 8 ? 1 : kind < 9 ? 2 : 3, random(),
                             static_cast<std::int32_t>(random() % 4)});
        }
        return steps;
    }

    static void apply(list& l, const std::vector<step>& steps, bool locked)
    {
        std::vector<list_item*> known = l.get_list_items();
        list_item stranger("stranger", 99);
        if (locked)
            l.lock_update();
        int n = 0;
        for (const step& s : steps) {
            const int k = n++;
            auto* entry = new list_item("n" + std::to_string(k) + "_", k + 100);
            switch (s.kind) {
            case 0:
                l.insert_item(entry);
                break;
            case 1:
                l.insert_item_under(known[s.parent % known.size()], entry);
                break;
            case 2:
                l.insert_item_under(&stranger, entry);
                break;
            default:
                l.insert_item_at(entry, l.row_count(), s.level);
                break;
            }
            known.push_back(entry);
        }
        if (locked)
            l.unlock_update(true);
    }
};

TEST_F(list_batch_test, rows_added_under_a_lock_land_where_they_would_without_it)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<step> steps = random_steps(seed, 60);
        auto at_once = make();
        auto batched = make();
        apply(*at_once, steps, false);
        apply(*batched, steps, true);
        expect_list_invariants(*batched, "batched");
        EXPECT_EQ(names(*batched), names(*at_once));
        EXPECT_EQ(batched->get_selection(), at_once->get_selection());
        EXPECT_EQ(batched->get_selected(), at_once->get_selected());
        EXPECT_EQ(batched->get_anchor(), at_once->get_anchor());
        EXPECT_EQ(batched->get_max_level(), at_once->get_max_level());
    }
}

TEST_F(list_batch_test, the_rows_read_during_a_lock_hold_the_waiting_ones)
{
    auto l = make();
    l->lock_update();
    auto* under_a = new list_item("g", 50);
    l->insert_item_under(l->get_list_item_at_index(0), under_a);
    auto* last = new list_item("h", 51);
    l->insert_item(last);
    EXPECT_EQ(l->row_count(), 8);
    EXPECT_EQ(under_a->get_row_index(), 4);
    EXPECT_EQ(l->get_list_item_at_index(7), last);
    EXPECT_EQ(l->get_selection(), (std::vector<std::int32_t>{6, 1, 3})) << "f moved down by one";
    EXPECT_EQ(l->get_selected(), 3);
    // Waiting rows may take rows under them and be removed again.
    auto* deeper = new list_item("i", 52);
    l->insert_item_under(last, deeper);
    l->remove_item(last);
    l->unlock_update(true);
    EXPECT_EQ(names(*l), "a0 b1 c2 d1 g1 e0 f1 ");
    expect_list_invariants(*l, "after the lock");
}

TEST_F(list_batch_test, removing_many_rows_at_once_matches_removing_them_one_by_one)
{
    struct case_ {
        const char* what;
        std::vector<std::int32_t> removed;
    };
    const case_ cases[] = {
        {"a subtree and a row inside it", {1, 2}},
        {"rows from two subtrees", {2, 5}},
        {"the first root whole", {0}},
        {"everything", {4, 0}},
        {"the same row twice", {3, 3}},
    };
    for (const case_& c : cases) {
        auto one_by_one = make();
        auto at_once = make();
        std::vector<list_item*> entries;
        for (const std::int32_t r : c.removed)
            entries.push_back(at_once->get_list_item_at_index(r));
        at_once->remove_items(entries);
        // The custom id is the row's first index; a row gone with an
        // earlier one's subtree is not found again.
        for (const std::int32_t r : c.removed)
            one_by_one->remove_item(one_by_one->get_item_by_custom_id(r));
        expect_list_invariants(*at_once, c.what);
        EXPECT_EQ(names(*at_once), names(*one_by_one)) << c.what;
        EXPECT_EQ(at_once->get_selection(), one_by_one->get_selection()) << c.what;
        EXPECT_EQ(at_once->get_selected(), one_by_one->get_selected()) << c.what;
    }
}

}  // namespace
}  // namespace kelo::wixel
