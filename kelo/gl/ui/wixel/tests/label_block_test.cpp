/*
 * Pins down the text block that a label writes with save and reads with load. A label is saved and
 * loaded into another one, the written text is compared with the expected layout, and hand-written
 * blocks show what load does with foreign, incomplete or wrongly closed input. In each case load
 * may consume its own block and nothing beyond it, since other data can follow in the same stream.
 */
#include "kelo/gl/ui/wixel/label.h"

#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

using label_block_test = test::wixel_fixture;

TEST_F(label_block_test, a_saved_label_loads_back_its_lines_mode_and_flag)
{
    label source("", 1);
    source.set_label_mode(2);
    // Leading spaces and an empty middle line are what a read by whitespace-separated words would
    // lose.
    source.set_label("  indented\n\nlast");
    source.set_editable(true);
    std::ostringstream out;
    source.save(out);

    label target("other", 2);
    // The extra word shows where reading stopped: it must still be there, whole, after the load.
    std::istringstream in(out.str() + "after");
    target.load(in);
    ASSERT_EQ(target.get_lines().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(target.get_lines()[i].label_string_, source.get_lines()[i].label_string_);
        EXPECT_EQ(target.get_lines()[i].label_width_, source.get_lines()[i].label_width_);
    }
    EXPECT_EQ(target.get_label_mode(), 2);
    EXPECT_TRUE(target.is_editable());
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "after");
}

TEST_F(label_block_test, the_block_is_written_as_the_format_says)
{
    label l("ab", 1);
    std::ostringstream out;
    l.save(out);
    const std::string text = out.str();
    EXPECT_EQ(text.rfind("<label>\n<label_item> ", 0), 0u);
    EXPECT_NE(text.find(" </label_item> <editable> 0 </editable> <label_info_item>\n\n<label_name>\nab\n</label_name>\n"
                        "\n<label_width>\n14 </label_width> </label_info_item>\n<text_mode> 0 </text_mode> </label>\n"),
              std::string::npos);
}

TEST_F(label_block_test, a_stream_that_holds_no_label_is_left_alone)
{
    label l("ab", 1);
    std::istringstream in("<icon> </icon>");
    l.load(in);
    // The foreign tag must still be readable, so load has to step back after looking at it.
    std::string token;
    in >> token;
    EXPECT_EQ(token, "<icon>");
    EXPECT_EQ(l.get_lines().size(), 1u);
}

TEST_F(label_block_test, a_missing_width_is_measured_and_wrong_closing_tags_are_reported)
{
    label l("", 1);
    std::istringstream in("<label> <label_info_item>\n\n<label_name>\nabc\n</label_name>\n</label_info_item>\n"
                          "<text_mode> 3 </wrong> </label>");
    kelo::test::log_capture logs;
    l.load(in);
    ASSERT_EQ(l.get_lines().size(), 1u);
    EXPECT_EQ(l.get_lines()[0].label_string_, "abc");
    // The block gives no width, so the line is measured: three characters of 7 pixels.
    EXPECT_EQ(l.get_lines()[0].label_width_, 21);
    // The mode is kept although its closing tag is wrong; the mismatch is only logged.
    EXPECT_EQ(l.get_label_mode(), 3);
    EXPECT_EQ(logs.count_containing("token == \"</text_mode>\""), 1);
}

TEST_F(label_block_test, an_empty_line_name_reads_as_empty)
{
    label l("", 1);
    std::istringstream in("<label> <label_info_item>\n\n<label_name>\n\n</label_name>\n\n<label_width>\n0 </label_width> "
                          "</label_info_item>\n</label>\n");
    kelo::test::log_capture logs;
    l.load(in);
    ASSERT_EQ(l.get_lines().size(), 1u);
    EXPECT_EQ(l.get_lines()[0].label_string_, "");
    // No mismatch may be logged: the closing tag after the empty line must not be taken for the
    // name itself.
    EXPECT_EQ(logs.count_containing("token =="), 0);
}

}  // namespace
}  // namespace kelo::wixel
