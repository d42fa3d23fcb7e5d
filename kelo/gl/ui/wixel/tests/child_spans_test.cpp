/*
 * Checks the lookup that narrows a point on one axis down to the few children that may lie under
 * it. build() records the start of each shown child and the longest size, and around() then
 * returns a half-open range into those records, which index() maps back to child positions. The
 * shortcut depends on ordered starts, so usable() must be asked after building.
 */
#include "kelo/gl/ui/wixel/child_spans.h"

#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace kelo::wixel {
namespace {

using test::test_container;
using test::test_item;

// The range holds the starts from c - longest up to c, both included. With longest 16 and c 26
// that is 10 to 26, which picks 12 and 24 out of {0, 12, 24, 36} and gives {1, 3}. It may include
// a span that ends before the point, so the caller still has to test each candidate.
TEST(spans_around, gives_the_spans_that_start_at_most_the_longest_before_the_point)
{
    struct case_ {
        const char* what;
        std::vector<std::int64_t> starts;
        std::int64_t longest;
        std::int64_t c;
        std::pair<std::size_t, std::size_t> expected;
    };
    const case_ cases[] = {
        {"no spans", {}, 16, 5, {0, 0}},
        {"inside the first", {0, 18, 36}, 16, 5, {0, 1}},
        {"on a start", {0, 18, 36}, 16, 18, {1, 2}},
        {"on an end: the span is still asked", {0, 18, 36}, 16, 16, {0, 1}},
        {"in a gap past the end", {0, 18, 36}, 16, 17, {1, 1}},
        {"a shared edge asks both", {0, 16, 32}, 16, 16, {0, 2}},
        {"overlapping spans", {0, 12, 24, 36}, 16, 26, {1, 3}},
        {"equal starts", {0, 10, 10, 10, 40}, 16, 12, {0, 4}},
        {"before every span", {20, 40}, 16, 3, {0, 0}},
        {"after every span", {20, 40}, 16, 57, {2, 2}},
        {"a long span reaches far", {0, 18, 36}, 100, 90, {0, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spans_around(c.starts, c.longest, c.c), c.expected) << c.what;
}

// Three items down a column, the second hidden.
class child_spans_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        // Gives y 0, 20, 40 with heights 16, 20, 24, and x 0, 10, 20 with widths 50, 40, 30, so
        // the longest child differs between the axes.
        for (int k = 0; k < 3; ++k) {
            auto* it = new test_item("item", k + 1);
            top_.insert_item(it);
            it->set_position(10 * k, 20 * k);
            it->set_size(50 - 10 * k, 16 + 4 * k);
        }
        top_.get_children()[1]->set_visible(false);
    }
    test_container top_{"top", 9};
};

TEST_F(child_spans_test, records_the_shown_children_with_their_indices_and_the_longest_size)
{
    child_spans spans;
    spans.build(top_.get_children(), false);
    ASSERT_TRUE(spans.usable());
    // The count compared is that of the whole child list, hidden ones included, though just two
    // are recorded.
    EXPECT_TRUE(spans.made_for(3));
    EXPECT_FALSE(spans.made_for(2));
    // The shown ones at y 0 and 40, the longer 24 high.
    EXPECT_EQ(spans.around(62), (std::pair<std::size_t, std::size_t>{1, 2}));
    // Record 1 is child 2, because the hidden child in between has no record.
    EXPECT_EQ(spans.index(1), 2u);
    EXPECT_EQ(spans.around(30), (std::pair<std::size_t, std::size_t>{1, 1}));
    // Along x: starts 0 and 20, the wider 50.
    spans.build(top_.get_children(), true);
    ASSERT_TRUE(spans.usable());
    EXPECT_EQ(spans.around(45), (std::pair<std::size_t, std::size_t>{0, 2}));
    spans.forget();
    EXPECT_FALSE(spans.made_for(3));
}

TEST_F(child_spans_test, is_not_usable_out_of_order_or_with_a_child_drawn_outside_itself)
{
    child_spans spans;
    top_.get_children()[2]->set_position(0, -5);
    spans.build(top_.get_children(), false);
    // A list that was built but found out of order still counts as made for its 3 children, so
    // made_for alone does not allow a lookup.
    EXPECT_TRUE(spans.made_for(3));
    EXPECT_FALSE(spans.usable()) << "the third above the first";

    // Puts the third child back in order, so that the container drawn outside itself is the sole
    // reason for the second refusal.
    top_.get_children()[2]->set_position(0, 40);
    auto* drawn_outside = new test_container("outside", 4);
    drawn_outside->set_draw_outside(true);
    top_.insert_item(drawn_outside);
    drawn_outside->set_position(0, 60);
    spans.build(top_.get_children(), false);
    EXPECT_FALSE(spans.usable()) << "it may answer anywhere";
}

}  // namespace
}  // namespace kelo::wixel
