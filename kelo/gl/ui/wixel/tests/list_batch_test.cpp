// Rows added or removed while the list's layout is locked wait and the list
// is rebuilt in one pass: it must end exactly as if each change had been
// made at once.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/tests/support/list_support.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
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

    // One step of a pass: a row at the end, under a row of the list (one
    // there before or one added in this pass), under an entry the list does
    // not hold, at the end with a level, a row removed, a row just above a
    // row of the list, or a row of the list made again in its place.
    struct step {
        int kind;
        std::size_t which;  // among the entries the lists hold
        std::int32_t level;
    };

    static std::vector<step> random_steps(unsigned seed, int count)
    {
        std::mt19937 random(seed);
        std::vector<step> steps;
        for (int k = 0; k < count; ++k) {
            const auto roll = random() % 26;
            const int kind = roll < 2    ? 0
                             : roll < 13 ? 1
                             : roll < 15 ? 2
                             : roll < 16 ? 3
                             : roll < 20 ? 4
                             : roll < 23 ? 5
                                         : 6;
            steps.push_back({kind, random(), static_cast<std::int32_t>(random() % 4)});
        }
        return steps;
    }

    // The same steps on a list that places each row at once and on one
    // whose layout is locked throughout; entries are matched by custom id.
    static void apply(list& at_once, list& batched, const std::vector<step>& steps)
    {
        std::map<std::int32_t, std::pair<list_item*, list_item*>> held;
        for (list_item* e : at_once.get_list_items())
            held[e->get_custom_id()].first = e;
        for (list_item* e : batched.get_list_items())
            held[e->get_custom_id()].second = e;
        list_item stranger("stranger", 99);
        batched.lock_update();
        std::int32_t next_id = 100;
        for (const step& s : steps) {
            auto chosen = held.begin();
            std::advance(chosen, static_cast<std::ptrdiff_t>(s.which % held.size()));
            if (s.kind == 4) {
                at_once.remove_item(chosen->second.first);
                batched.remove_item(chosen->second.second);
                for (auto it = held.begin(); it != held.end();)
                    it = at_once.get_item_by_custom_id(it->first) ? std::next(it) : held.erase(it);
                if (held.empty())
                    break;
                continue;
            }
            const std::int32_t id = next_id++;
            const std::string name = (s.kind == 6 ? "r" : "n") + std::to_string(id) + "_";
            list_item* rows[2] = {new list_item(name, id), new list_item(name, id)};
            list* lists[2] = {&at_once, &batched};
            for (int k = 0; k < 2; ++k) {
                list_item* parent = k == 0 ? chosen->second.first : chosen->second.second;
                if (s.kind == 0)
                    lists[k]->insert_item(rows[k]);
                else if (s.kind == 1)
                    lists[k]->insert_item_under(parent, rows[k]);
                else if (s.kind == 2)
                    lists[k]->insert_item_under(&stranger, rows[k]);
                else if (s.kind == 3)
                    lists[k]->insert_item_at(rows[k], lists[k]->row_count(), s.level);
                else if (s.kind == 5)
                    lists[k]->insert_item_before(parent, rows[k]);
                else
                    lists[k]->replace_item(parent, rows[k]);
            }
            if (s.kind == 6)
                held.erase(chosen);
            held[id] = {rows[0], rows[1]};
        }
        batched.unlock_update(true);
    }
};

TEST_F(list_batch_test, rows_added_and_removed_under_a_lock_end_as_without_it)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<step> steps = random_steps(seed, 80);
        auto at_once = make();
        auto batched = make();
        apply(*at_once, *batched, steps);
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
