/*
 * Sends a label, an icon and a line through a container's save and load, to check that the opening
 * tag of a stored block is enough to rebuild the right class. The source container writes its
 * children to a string, a second container loads that string, and dynamic_cast confirms the class
 * of what comes back, in the order of insertion. The second test skips the stream and asks the
 * interface for an item by tag, which shows the blank state that loading then fills.
 */
#include "kelo/gl/ui/wixel/item_factory.h"

#include "kelo/gl/ui/wixel/icon.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/line.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

using item_factory_test = test::wixel_fixture;

TEST_F(item_factory_test, label_icon_and_line_blocks_come_back_as_their_classes)
{
    test::test_container source("panel", 1);
    auto* caption = new label("first\nsecond", 5);
    caption->set_label_mode(2);
    caption->set_editable(true);
    source.insert_item(caption);
    auto* logo = new icon("logo", 6);
    logo->set_size(100, 44);
    source.insert_item(logo);
    auto* bar = new line("bar", 7);
    bar->set_vertical(true);
    bar->set_line_width(3.0f);
    bar->set_manipulable(true);
    source.insert_item(bar);
    std::ostringstream written;
    source.save(written);

    test::test_container copy("other", 2);
    std::istringstream read(written.str());
    copy.load(read);
    // This must stop the test on failure, because the indexes 0 to 2 below are read without a
    // further check.
    ASSERT_EQ(copy.child_count(), 3u);

    const auto* l = dynamic_cast<const label*>(copy.get_children()[0]);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->get_id(), 5);
    EXPECT_EQ(l->get_name(), "first\nsecond");
    EXPECT_EQ(l->get_label_mode(), 2);
    EXPECT_TRUE(l->is_editable());
    ASSERT_EQ(l->get_lines().size(), 2u);
    EXPECT_EQ(l->get_lines()[1].label_string_, "second");

    const auto* i = dynamic_cast<const icon*>(copy.get_children()[1]);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->get_id(), 6);
    EXPECT_EQ(i->get_name(), "logo");
    EXPECT_EQ(i->width(), 100);
    EXPECT_EQ(i->height(), 44);

    const auto* b = dynamic_cast<const line*>(copy.get_children()[2]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->get_id(), 7);
    EXPECT_TRUE(b->is_vertical());
    EXPECT_FLOAT_EQ(b->get_line_width(), 3.0f);
    EXPECT_TRUE(b->is_manipulable());

    // Saving the loaded copy catches settings that are written but lost on load and are not
    // compared one by one above. The copy began with another name and id, so neither may leave a
    // trace in the text.
    std::ostringstream again;
    copy.save(again);
    EXPECT_EQ(again.str(), written.str());
}

TEST_F(item_factory_test, made_items_start_nameless_and_without_id)
{
    for (const char* tag : {"<label>", "<icon>", "<line>"}) {
        const auto made = ui().make_layout_item(tag);
        ASSERT_NE(made, nullptr) << tag;
        EXPECT_EQ(made->get_id(), invalid_id) << tag;
        EXPECT_EQ(made->get_name(), "") << tag;
    }
    EXPECT_EQ(ui().make_layout_item("<label>")->type(), label::type_code);
    EXPECT_EQ(ui().make_layout_item("<icon>")->type(), icon::type_code);
    EXPECT_EQ(ui().make_layout_item("<line>")->type(), line::type_code);
}

}  // namespace
}  // namespace kelo::wixel
