/*
 * Checks that items read back through load what they wrote with save, and what the loader does
 * with words, tags and rows it has no place for. A container's block wraps its children in <ii>
 * words, and a child's opening tag decides who builds it: a maker set on the interface or, for a
 * tag without one, the item factory. tagged_item serves both routes, and row_holder is a container
 * that keeps list rows. Makers and factory belong to the interface, so they have to be set before
 * load runs.
 */
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/layout_file.h"

#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

namespace kelo::wixel {
namespace {

using test::test_container;
using test::test_item;

// An item class with a block of its own around the item block, as widgets have.
class tagged_item : public test_item {
public:
    // The tag is passed with its angle brackets, as in "<gizmo>", because it is written as the
    // opening word and closing_of makes "</gizmo>" from it.
    explicit tagged_item(std::string tag, std::int32_t type_code = 100)
        : test_item("", invalid_id, type_code), tag_(std::move(tag))
    {
    }
    void save(std::ostream& stream) override
    {
        stream << tag_ << '\n';
        save_item_block(stream);
        stream << layout_file::closing_of(tag_) << '\n';
    }
    void load(std::istream& stream) override
    {
        // When the next word is not this item's tag, nothing is read and the item keeps its
        // fields.
        if (!layout_file::open_block(stream, tag_))
            return;
        load_item_block(stream);
        layout_file::expect(stream, layout_file::closing_of(tag_));
    }

private:
    std::string tag_;
};

// A container that takes the rows read for it.
class row_holder : public test_container {
public:
    using test_container::test_container;
    // The row arrives owned by the pointer; moving it into rows keeps it alive for the checks
    // after load has returned.
    void insert_loaded_row(std::unique_ptr<item> row) override { rows.push_back(std::move(row)); }
    std::vector<std::unique_ptr<item>> rows;
};

class gizmo_factory : public item_factory {
public:
    std::unique_ptr<item> make_item(const std::string& tag) override
    {
        // Null means that the factory does not know the tag, and the loader then skips the block.
        return tag == "<gizmo>" ? std::make_unique<tagged_item>("<gizmo>", 77) : nullptr;
    }
};

class layout_file_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        // The makers are set after the base SetUp, so calling that SetUp alone, as the last test
        // does, gives an interface without these three.
        wixel_fixture::SetUp();
        ui().set_item_maker("<item>", [] { return std::make_unique<test_item>(); });
        ui().set_item_maker("<container>", [] { return std::make_unique<test_container>(); });
        // A row's block is a <list_item> pair around an <item> block. tagged_item reads both
        // layers, where a plain test_item would not get past the outer word.
        ui().set_item_maker("<list_item>", [] { return std::make_unique<tagged_item>("<list_item>", 14); });
    }

    // The item is taken by non-const reference because save is not a const method.
    static std::string saved(item& it)
    {
        std::ostringstream text;
        it.save(text);
        return text.str();
    }
};

TEST_F(layout_file_test, an_item_reads_back_every_field_it_wrote)
{
    // The line feed in the name makes the label span two lines of the block.
    test_item original("Name\nsecond line", 12);
    original.set_string_id("group");
    original.set_skin_type(7);
    original.set_tooltip("tip");
    original.set_auto_resize(false);
    original.set_size(33, 44);
    original.set_position(5, 6);
    original.set_display_offset({-1, -2});
    original.set_placement(3);
    original.set_enabled(false);
    original.set_colors({0.25, 0.5, 0.75, 1.0}, {0.1, 0.2, 0.3, 0.4});
    original.set_copy_paste_enabled(true);
    original.set_forward_mouse_events(true);
    original.set_use_label_as_tooltip(true);
    original.set_accept_focus(false);
    original.set_visible(false);
    const std::string text = saved(original);

    test_item copy;
    std::istringstream in(text);
    copy.load(in);
    // Equal texts cover whatever save writes but would not show a field that save leaves out; the
    // getters below catch that for the fields they read.
    EXPECT_EQ(saved(copy), text);
    EXPECT_EQ(copy.get_id(), 12);
    EXPECT_EQ(copy.get_name(), "Name\nsecond line");
    EXPECT_EQ(copy.get_string_id(), "group");
    EXPECT_EQ(copy.size(), (extent{33, 44}));
    EXPECT_EQ(copy.get_placement(), 3);
    EXPECT_FALSE(copy.visible());
    EXPECT_EQ(copy.tooltip(), "tip");
}

TEST_F(layout_file_test, texts_and_numbers_come_back_as_the_format_allows)
{
    struct case_t {
        const char* what;
        const char* block;
        std::string label;
        std::int32_t placement;
    };
    // The last two cases have no placement word and still give 1, so that is what a new item
    // starts with, and the first case is the one that proves <ap> 0 is read. In the third, the
    // lines "a", "" and "b" come back as "ab".
    const case_t cases[] = {
        {"older placement off", "<item>\n<ap> 0 </ap> </item>\n", "", 0},
        {"older placement on", "<item>\n<pp> 0 </pp> <ap> 1 </ap> </item>\n", "", 1},
        {"an empty line is lost with the line feed before it", "<item>\n<la>\na\n\nb\n</la>\n</item>\n", "ab", 1},
        {"unknown words are skipped", "<item>\n<zz> 4 </zz> <la>\nx\n</la>\n</item>\n", "x", 1},
    };
    for (const case_t& c : cases) {
        test_item it;
        std::istringstream in(c.block);
        it.load(in);
        EXPECT_EQ(it.get_name(), c.label) << c.what;
        EXPECT_EQ(it.get_placement(), c.placement) << c.what;
    }

    test_item coloured;
    // A stream writes doubles with six significant digits unless told otherwise, so 0.123456789
    // goes out as 0.123457. That text parses to the same double as the literal below, which is why
    // an exact comparison holds.
    coloured.set_colors({0.123456789, 0, 0, 1}, {0, 0, 0, 1});
    test_item read;
    std::istringstream in(saved(coloured));
    read.load(in);
    EXPECT_EQ(read.get_colors()[0][0], 0.123457) << "six significant digits by default";
}

TEST_F(layout_file_test, a_font_name_with_a_blank_keeps_only_its_first_word)
{
    kelo::test::log_capture capture;
    test_item it;
    // The name is read as one word, so "font" stands where </fn> is due. That is logged once and
    // reading goes on, which is why the size 20 still arrives.
    std::istringstream in("<item>\n<fn> big font </fn> <fs> 20 </fs> </item>\n");
    it.load(in);
    EXPECT_EQ(it.get_font().family, "big");
    EXPECT_EQ(it.get_font().size, 20);
    EXPECT_EQ(capture.count_containing("</fn>"), 1) << "the missing closing word is reported";
}

TEST_F(layout_file_test, a_stream_of_another_block_is_left_where_it_was)
{
    test_item it("kept", 3);
    std::istringstream in("<other> 1 </other>");
    it.load(in);
    EXPECT_EQ(it.get_id(), 3);
    std::string word;
    in >> word;
    // The tag that did not match is still the next word, so a caller can offer the same stream to
    // another reader.
    EXPECT_EQ(word, "<other>");
}

TEST_F(layout_file_test, nested_containers_round_trip_with_their_children_in_order)
{
    test_container top("top", 1);
    top.insert_item(new test_item("a", 2));
    auto* inner = new test_container("inner", 3);
    inner->set_items_layout(1);
    inner->set_edge_margin(5);
    inner->insert_item(new test_item("deep", 4));
    top.insert_item(inner);
    top.insert_item(new test_item("b", 5));
    const std::string text = saved(top);
    EXPECT_EQ(text.find("<is_mx>"), std::string::npos) << "nothing about maximising when not maximised";
    EXPECT_EQ(text.find("<old_pos>"), std::string::npos);

    test_container copy;
    // This child is there to be replaced: if load added to the children instead, the count below
    // would be 4, not 3.
    copy.insert_item(new test_item("replaced", 99));
    std::istringstream in(text);
    copy.load(in);
    ASSERT_EQ(copy.child_count(), 3u);
    EXPECT_EQ(copy.get_id(), 1);
    EXPECT_EQ(copy.get_children()[0]->get_id(), 2);
    EXPECT_EQ(copy.get_children()[2]->get_id(), 5);
    auto* copied_inner = dynamic_cast<container*>(copy.get_children()[1]);
    ASSERT_NE(copied_inner, nullptr);
    EXPECT_EQ(copied_inner->get_id(), 3);
    EXPECT_EQ(copied_inner->get_items_layout(), 1);
    EXPECT_EQ(copied_inner->get_edge_margin(), 5);
    ASSERT_EQ(copied_inner->child_count(), 1u);
    // Item 4 is a child of inner, not of copy, so the lookup has to reach past the direct
    // children.
    EXPECT_EQ(copy.get_item(4, 0), copied_inner->get_children()[0]) << "the registry knows the loaded ids";
    EXPECT_EQ(copy.get_item(99, 0), nullptr) << "the old children are gone";
    EXPECT_EQ(saved(copy), text);
}

TEST_F(layout_file_test, child_blocks_of_other_kinds_are_skipped_whole_or_built_by_the_factory)
{
    // The first child holds a <thing> inside a <thing>, so skipping has to count the nesting.
    // Stopping at the first </thing> would leave "<item> </item> </thing>" to be read as something
    // else.
    const std::string text = "<container>\n"
                             "<ii> <thing> <thing> 1 </thing> <item> </item> </thing> </ii>\n"
                             "<ii> <gizmo>\n<item>\n<id> 8 </id> </item>\n</gizmo>\n </ii>\n"
                             "<ii> <item>\n<id> 9 </id> </item>\n </ii>\n"
                             "</container>\n";
    test_container without("without", 1);
    std::istringstream first(text);
    without.load(first);
    ASSERT_EQ(without.child_count(), 1u) << "thing and gizmo skipped";
    EXPECT_EQ(without.get_children()[0]->get_id(), 9);

    // With the factory set, the same text gives two children: <gizmo> is built with type 77, while
    // <thing> gets null from make_item and is skipped as before.
    ui().set_item_factory(std::make_unique<gizmo_factory>());
    test_container with("with", 1);
    std::istringstream second(text);
    with.load(second);
    ASSERT_EQ(with.child_count(), 2u);
    EXPECT_EQ(with.get_children()[0]->get_id(), 8);
    EXPECT_EQ(with.get_children()[0]->type(), 77);
}

TEST_F(layout_file_test, list_rows_go_to_lists_and_are_dropped_elsewhere)
{
    const std::string text = "<container>\n"
                             "<ii> <list_item>\n<item>\n<id> 6 </id> </item>\n</list_item>\n </ii>\n"
                             "<ii> <item>\n<id> 9 </id> </item>\n </ii>\n"
                             "</container>\n";
    test_container plain("plain", 1);
    std::istringstream first(text);
    plain.load(first);
    ASSERT_EQ(plain.child_count(), 1u);
    EXPECT_EQ(plain.get_children()[0]->get_id(), 9);

    // The same text now delivers row 6 through insert_loaded_row, which the plain container above
    // dropped.
    row_holder list("list", 2);
    std::istringstream second(text);
    list.load(second);
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0]->get_id(), 6);
}

TEST_F(layout_file_test, the_known_child_tags_without_a_maker_are_listed)
{
    // The qualified calls go past this fixture's own SetUp, so the interface has the makers of the
    // base fixture and not the test items set above.
    test::wixel_fixture::TearDown();
    test::wixel_fixture::SetUp();
    EXPECT_TRUE(ui().missing_item_makers().empty()) << "every widget class has its maker";
    EXPECT_EQ(builtin_item_makers().size(), layout_child_tags.size());
    ui().set_item_maker("<gizmo>", [] { return std::make_unique<test_item>(); });
    EXPECT_TRUE(ui().missing_item_makers().empty()) << "only the table's tags count";

    // A known tag whose maker is taken away is listed, and its blocks are skipped.
    ui().set_item_maker("<label>", nullptr);
    ui().set_item_maker("<icon>", nullptr);
    EXPECT_EQ(ui().missing_item_makers(), (std::vector<std::string>{"<label>", "<icon>"})) << "in the table's order";
    // The label's block has an item with id 7 deep inside it. Skipping has to take that along, so
    // that item 8 is the one child left.
    test_container top("top", 1);
    std::istringstream in("<container>\n<ii> <label>\n<label_item> <item>\n<id> 7 </id> </item>\n </label_item> "
                          "</label> </ii>\n<ii> <item>\n<id> 8 </id> </item>\n </ii>\n</container>\n");
    top.load(in);
    ASSERT_EQ(top.child_count(), 1u);
    EXPECT_EQ(top.get_children()[0]->get_id(), 8);

    // Setting a maker again takes the tag off the list, so missing_item_makers follows the current
    // state.
    ui().set_item_maker("<label>", [] { return std::make_unique<test_item>(); });
    EXPECT_EQ(ui().missing_item_makers(), std::vector<std::string>{"<icon>"});
}

}  // namespace
}  // namespace kelo::wixel
