#include "kelo/monitoring/view/main_view.h"

#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelo::monitoring;
namespace wixel = kelo::wixel;
namespace type = kelo::wixel::item_type;

namespace {

constexpr std::int32_t base = 1000;

class main_view_layout_test : public wixel::test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        top_ = new wixel::widget("", 11, true, false, false, {});
        ui().insert_container(top_);
        view_.fill_gui(base, top_);
    }

    wixel::item* item(std::int32_t offset, std::int32_t kind) { return ui().get_item(base + offset, kind); }

    wixel::widget* top_ = nullptr;
    main_view view_{nullptr};
};

}  // namespace

TEST_F(main_view_layout_test, every_item_has_its_id_class_and_name)
{
    struct case_ {
        std::int32_t offset;
        std::int32_t kind;
        const char* name;
    };
    const case_ cases[] = {
        {1, type::widget, "Profiling"},   {2, type::widget, ""},          {16, type::label, ""},
        {17, type::widget, "Hierarchy"},  {18, type::widget, "Hierarchy"}, {27, type::widget, ""},
        {28, type::widget, ""},           {29, type::toggle, "Enable"},    {30, type::toggle, ""},
        {31, type::button, "Reset"},      {32, type::widget, ""},          {33, type::button, ""},
        {34, type::button, ""},           {35, type::slider, ""},          {36, type::widget, "Plot"},
        {37, type::widget, ""},           {38, type::label, "100"},        {39, type::widget, ""},
        {20, type::list, ""},
    };
    for (const auto& c : cases) {
        wixel::item* found = item(c.offset, c.kind);
        ASSERT_NE(found, nullptr) << "base + " << c.offset;
        EXPECT_EQ(found->get_name(), c.name) << "base + " << c.offset;
    }
    EXPECT_EQ(view_.get_base_id(), base);
}

TEST_F(main_view_layout_test, the_view_starts_enabled_live_and_with_a_plain_scale)
{
    auto* enable = dynamic_cast<wixel::toggle*>(item(29, type::toggle));
    ASSERT_NE(enable, nullptr);
    EXPECT_TRUE(enable->value());
    auto* record = dynamic_cast<wixel::toggle*>(item(30, type::toggle));
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->value());
    EXPECT_EQ(record->get_skin_type(), 86);
    EXPECT_FALSE(item(32, type::widget)->enabled());
    EXPECT_TRUE(item(28, type::widget)->enabled());

    auto* scale = dynamic_cast<wixel::container*>(item(39, type::widget));
    ASSERT_NE(scale, nullptr);
    ASSERT_EQ(scale->child_count(), 3u);
    const std::int32_t h = scale->get_children()[0]->height();
    // Top to bottom: the maximum (editable), the middle, the minimum.
    wixel::item* top = item(38, type::label);
    EXPECT_EQ(top->position().y, 0);
    EXPECT_TRUE(dynamic_cast<wixel::label*>(top)->is_editable());
    for (wixel::item* label : scale->get_children()) {
        if (label->get_name() == "50") {
            EXPECT_EQ(label->position().y, 160 - h / 2);
        } else if (label->get_name() == "0") {
            EXPECT_EQ(label->position().y, 320 - h);
        }
    }

    auto* rows = dynamic_cast<wixel::list*>(item(20, type::list));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->get_selection_mode(), wixel::list::multiple_selection);
    EXPECT_EQ(rows->get_indentation(), 10);
    EXPECT_EQ(rows->get_parent(), item(17, type::widget));

    auto* search = dynamic_cast<wixel::label*>(item(16, type::label));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->get_placeholder(), "Search for Profilers");
    EXPECT_EQ(search->width(), 256);
}

TEST_F(main_view_layout_test, ctrl_alt_n_asks_for_the_network_settings)
{
    const auto records = ui().get_shortcuts(base + 55);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].key_code, 'N');
    EXPECT_TRUE(records[0].ctrl);
    EXPECT_TRUE(records[0].alt);
    EXPECT_FALSE(records[0].shift);
    EXPECT_EQ(records[0].name, "Show Profiler Network Settings");
    EXPECT_EQ(records[0].context, "Profiler");
}
