/*
 * Pins the built-in configuration: the toggle table with its ids, labels and values, the answer
 * for ids outside it, and the log and GL defaults. The tests read the shared instance and change
 * nothing in it, so they do not depend on their order.
 */
#include "kelo/config_singleton.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using kelo::test::log_capture;

TEST(config_singleton, toggles_this_program_reads)
{
    auto* config = kelo::config_singleton::instance();
    EXPECT_TRUE(config->get_toggle(31));
    EXPECT_FALSE(config->get_toggle(44));
    EXPECT_FALSE(config->get_toggle(46));
}

TEST(config_singleton, toggle_ids_out_of_range_report_and_answer_false)
{
    log_capture capture;
    auto* config = kelo::config_singleton::instance();
    // 20 and 71 lie just outside the range, 21 and 70 just inside it.
    EXPECT_FALSE(config->get_toggle(20));
    EXPECT_FALSE(config->get_toggle(71));
    EXPECT_FALSE(config->get_toggle(-5));
    EXPECT_EQ(capture.count_containing("Assertion: id > menu_cs_begin_static && id < menu_cs_end_static"), 3);
    config->get_toggle(21);
    config->get_toggle(70);
    // Can be empty only if count_containing has already used up the three earlier reports.
    EXPECT_TRUE(capture.take().empty());
}

TEST(config_singleton, table_holds_50_distinct_toggles_with_their_built_in_values)
{
    // These 12 ids are on; the other 38 must be off.
    const std::set<std::uint64_t> on = {26, 27, 29, 31, 37, 40, 50, 61, 62, 63, 66, 70};
    const auto toggles = kelo::config_singleton::get_toggles();
    ASSERT_EQ(toggles.size(), 50u);
    std::set<std::string> labels;
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        // The table is sorted without gaps, so id 21 is at index 0 and id 70 at index 49. The
        // label checks below rely on this when they subtract 21.
        EXPECT_EQ(toggles[i].id, 21 + i);
        EXPECT_EQ(toggles[i].value, on.count(toggles[i].id) == 1) << toggles[i].id;
        labels.insert(toggles[i].label);
    }
    EXPECT_EQ(labels.size(), 50u);
    EXPECT_STREQ(toggles[31 - 21].label, "Tex Cache Recycler");
    EXPECT_STREQ(toggles[44 - 21].label, "Dev Mode Debug");
    EXPECT_STREQ(toggles[46 - 21].label, "Use Profiler V2 (WIP)");
}

TEST(config_singleton, built_in_defaults)
{
    auto* config = kelo::config_singleton::instance();
    EXPECT_EQ(config->get_log_retention_days(), 30u);
    const auto& gl = config->gl_settings();
    EXPECT_FALSE(gl.debug_output);
    EXPECT_FALSE(gl.verbose);
    EXPECT_EQ(gl.debug_source_mask, 63u);
    // 319 is 256 + 63: bits 0 to 5 and bit 8 are set, bits 6 and 7 are not.
    EXPECT_EQ(gl.debug_type_mask, 319u);
    EXPECT_EQ(gl.debug_severity_mask, 3u);
    EXPECT_EQ(gl.major_version, 4);
    EXPECT_EQ(gl.minor_version, 6);
    EXPECT_FALSE(gl.debug_groups);
}

}  // namespace
