/*
 * Checks how the font manager finds font files, shares rasters between sizes, measures and
 * shortens text, and reports fonts it cannot load. The tests all work on the one shared manager,
 * so the fixture puts its mode and folder back and clears it after each of them. Font files made
 * for a test go into a temporary folder. DejaVu fonts must be installed for most of the
 * expectations to hold.
 */
#include "kelo/font/font_manager.h"
#include "kelo/font/font_lookup.h"
#include "kelo/string_utils.h"
#include "kelo/system/system_tools.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using kelo::font_desc;
using kelo::font_manager;
using kelo::test::log_capture;
namespace fs = std::filesystem;

// Measuring runs here without any GL context: no window is ever made.
class font_manager_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        fonts_ = font_manager::instance();
        ASSERT_FALSE(temp_.path().empty());
    }
    // The manager outlives the test, and the next one counts on scaled mode and on no font folder
    // being set.
    void TearDown() override
    {
        fonts_->set_scaled_mode(true);
        fonts_->set_font_folder("");
        fonts_->clear();
    }

    font_manager* fonts_ = nullptr;
    kelo::test::temp_folder temp_;
    // Built from temp_, so it must stay declared after it.
    const fs::path folder_{temp_.path()};
    const font_desc sans_{"DejaVuSans", 32, 1.0f, false};
};

TEST_F(font_manager_test, the_default_font_falls_back_to_an_installed_sans)
{
    const font_desc desc = fonts_->get_default_font();
    EXPECT_EQ(desc, (font_desc{"default_font", 11, 1.0f, false}));
    // Lower case lets the check accept the file however its name is written on the system.
    const std::string file =
        kelo::string_utils::to_lower(kelo::extract_file_name(fonts_->find_font_file(desc.family), true));
    EXPECT_TRUE(file == "tahoma.ttf" || file == "dejavusans.ttf") << file;
    EXPECT_NE(fonts_->get_font(desc), nullptr);
}

TEST_F(font_manager_test, a_font_file_in_the_font_folder_comes_before_the_installed_ones)
{
    const std::string installed = kelo::font_lookup::find_installed_file("DejaVuSansMono.ttf");
    ASSERT_FALSE(installed.empty());
    // One installed file serves under three names. DejaVuSans.ttf is also the name of an installed
    // font, so finding the copy shows that the folder wins, and other.otf shows that a name with
    // an extension is taken as it is.
    fs::copy_file(installed, folder_ / "house.ttf");
    fs::copy_file(installed, folder_ / "DejaVuSans.ttf");
    fs::copy_file(installed, folder_ / "other.otf");
    fonts_->set_font_folder(folder_.string());
    EXPECT_EQ(fonts_->find_font_file("house"), (folder_ / "house.ttf").string());
    EXPECT_EQ(fonts_->find_font_file("DejaVuSans"), (folder_ / "DejaVuSans.ttf").string());
    EXPECT_EQ(fonts_->find_font_file("other.otf"), (folder_ / "other.otf").string());

    // An empty font folder is the current folder.
    fonts_->set_font_folder("");
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    const std::string start = kelo::system_tools::get_current_directory();
    kelo::system_tools::change_directory(folder_.string());
    EXPECT_EQ(fonts_->find_font_file("house"), "house.ttf");
    kelo::system_tools::change_directory(start);
}

TEST_F(font_manager_test, scaled_mode_rasterises_a_distance_field_at_32_and_scales_the_measures)
{
    const kelo::font* big = fonts_->get_font(sans_);
    const kelo::font* small = fonts_->get_font({"DejaVuSans", 16, 1.0f, false});
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    // The raster size, not the size asked for: 16 is drawn from 32 at a scale of 16 / 32 = 0.5.
    EXPECT_EQ(small->get_size(), 32);
    EXPECT_FLOAT_EQ(small->get_scale(), 0.5f);
    EXPECT_TRUE(small->is_distance_field());
    // One raster serves every size.
    EXPECT_EQ(small->get_atlas(), big->get_atlas());

    const std::string text = "Profiler 0123";
    // The description's last member differs from the one used for the big font, and the width is
    // still exactly half.
    EXPECT_EQ(fonts_->get_text_width(text, {"DejaVuSans", 16, 1.0f, true}), big->get_text_width(text) / 2);
    EXPECT_EQ(fonts_->get_line_height({"DejaVuSans", 16, 1.0f, false}), big->get_line_height() / 2);
}

TEST_F(font_manager_test, without_scaled_mode_every_font_is_plain_at_its_own_size)
{
    // The same family and size as in the scaled test now give a raster of 16 and a scale of 1.
    fonts_->set_scaled_mode(false);
    const kelo::font* f = fonts_->get_font({"DejaVuSans", 16, 1.0f, true});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->get_size(), 16);
    EXPECT_FLOAT_EQ(f->get_scale(), 1.0f);
    EXPECT_FALSE(f->is_distance_field());
    EXPECT_FALSE(f->get_atlas()->distance_field);
}

TEST_F(font_manager_test, digits_measure_alike_and_byte_128_is_the_euro_sign)
{
    // Equal digit widths keep a changing number or clock from shifting the text around it.
    EXPECT_EQ(fonts_->get_text_width("1111", sans_), fonts_->get_text_width("8888", sans_));
    EXPECT_EQ(fonts_->get_text_width("10:00", sans_), fonts_->get_text_width("23:59", sans_));
    const kelo::font* f = fonts_->get_font(sans_);
    ASSERT_NE(f, nullptr);
    // The glyph is asked for by its Windows-1252 byte, and its record holds the Unicode code
    // point.
    EXPECT_EQ(f->get_glyph(0x80).code_point, 0x20AC);
    EXPECT_GT(f->get_char_width(0x80), 0);
}

TEST_F(font_manager_test, a_text_too_wide_is_cut_to_what_fits_before_the_dots)
{
    const font_desc desc{"DejaVuSans", 11, 1.0f, false};
    const std::string text = "Profiler Network Manager - Reset stats";
    const int full = fonts_->get_text_width(text, desc);
    std::string out;
    std::int32_t width = 0;
    // A limit equal to the full width still fits, so nothing is cut and the result is false.
    EXPECT_FALSE(fonts_->fit_text(text, full, desc, out, width, "..."));
    EXPECT_EQ(out, text);
    EXPECT_EQ(width, full);

    const int limit = full / 2;
    EXPECT_TRUE(fonts_->fit_text(text, limit, desc, out, width, "..."));
    // More than the three dots must be left, so at least one character was kept; the substr calls
    // below need the length too.
    ASSERT_GT(out.size(), 3u);
    EXPECT_EQ(out.substr(out.size() - 3), "...");
    const std::string kept = out.substr(0, out.size() - 3);
    // Finding the kept part at position 0 means it is a prefix of the text.
    EXPECT_EQ(text.rfind(kept, 0), 0u);
    EXPECT_LE(width, limit);
    // The width is that of the kept characters after the dots, and one more
    // character would not have fitted.
    const kelo::font* f = fonts_->get_font(desc);
    // Summed in floats and cut to a whole number once at the end; cutting each width on its own
    // could lose up to a pixel per character.
    float sum = static_cast<float>(f->get_text_width("..."));
    for (char c : kept)
        sum += f->get_char_width(static_cast<unsigned char>(c));
    EXPECT_EQ(width, static_cast<int>(sum));
    EXPECT_GT(static_cast<int>(sum + f->get_char_width(static_cast<unsigned char>(text[kept.size()]))), limit);
}

TEST_F(font_manager_test, a_font_that_cannot_be_loaded_is_reported_once_and_measures_nothing)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // manager opens it.
    std::ofstream(folder_ / "broken.ttf") << "not a font";
    fonts_->set_font_folder(folder_.string());
    log_capture capture;
    EXPECT_EQ(fonts_->get_font({"broken", 11, 1.0f, false}), nullptr);
    // A different size of the same broken family must not bring a second report.
    EXPECT_EQ(fonts_->get_text_width("text", {"broken", 14, 1.0f, false}), 0);
    EXPECT_EQ(fonts_->get_line_height({"broken", 11, 1.0f, false}), 0);
    std::string out;
    // Starts at -1 so that the 0 expected below shows the call has set it.
    std::int32_t width = -1;
    // With no font the text measures 0, which is within the limit of 1, so it comes back whole.
    EXPECT_FALSE(fonts_->fit_text("text", 1, {"broken", 11, 1.0f, false}, out, width, "..."));
    EXPECT_EQ(out, "text");
    EXPECT_EQ(width, 0);

    const auto messages = capture.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, kelo::log_level::error);
    // Only the start is compared, as the rest of the message depends on the folder.
    EXPECT_EQ(messages[0].message.rfind("font_manager : cannot load the font \"broken\"", 0), 0u) << messages[0].message;
}

// A family is named by a layout or a setting, and its file lies in a folder
// of the user's: the report quotes both.
TEST_F(font_manager_test, a_font_named_with_any_bytes_is_reported_quoted)
{
    fonts_->set_font_folder(folder_.string());
    for (const auto& hostile : kelo::test::hostile_texts()) {
        std::ofstream(folder_ / (hostile.text + ".ttf")) << "not a font";
        // A new capture for each name keeps the reports of one from being counted for the next.
        log_capture capture;
        fonts_->get_font({hostile.text, 11, 1.0f, false});
        const auto texts = capture.take_texts();
        // A name too long for a file falls back on an installed font, which loads.
        std::error_code no_file;
        // The overload with an error code is used because exists would otherwise throw on a name
        // the file system refuses. If the file could be made, one report is expected, else none.
        EXPECT_EQ(texts.size(), fs::exists(folder_ / (hostile.text + ".ttf"), no_file) ? 1u : 0u) << hostile.what;
        // The longest message allowed is a quoted name, a quoted path and 100 characters for the
        // words around them.
        kelo::test::expect_clean_log_texts(texts, hostile.what, 0,
                                           kelo::test::quoted_at_most(kelo::quoted_name_limit) +
                                               kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 100);
    }
}

TEST_F(font_manager_test, the_installed_truetype_families_are_listed)
{
    // The family name has a space, unlike the file name DejaVuSans used by the other tests.
    EXPECT_EQ(fonts_->get_installed_families().count("DejaVu Sans"), 1u);
}

}  // namespace
