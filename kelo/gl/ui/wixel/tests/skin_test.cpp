/*
 * Checks what a skin answers and logs when it has no images to show, so no GL window is needed.
 * init_textures registers the file names of the table in skin_names, and a later get_texture finds
 * the texture or takes the pending report for its key and logs it. Missing images are reported
 * once per key, while unknown types share one time limit. The tests read the log through
 * log_capture and move the clock by hand.
 */
#include "kelo/gl/ui/wixel/skin.h"

#include "kelo/rate_limiter.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kelo::wixel {
namespace {

using kelo::test::log_capture;
using kelo::test::temp_folder;

// A skin with a registry and a clock of its own, so each test sees its
// warnings from the start and moves time itself.
class skin_test : public testing::Test {
protected:
    // Declared before skin_, which is built on it; members are destroyed in reverse order, so the
    // names outlast the skin.
    skin_names names_;
    std::int64_t now_ms_ = 1000000;
    // The clock reads now_ms_ at the time of the call, so a test moves the skin's time by changing
    // that member.
    skin skin_{names_, [this] { return now_ms_; }};
    log_capture log_;
};

// The full text of the warning, so that a test can compare whole messages; the file is the one
// actually looked up.
std::string missing_text(int type, const std::string& file)
{
    return "Could not find texture for skin : " + std::to_string(type) + " (" + file + ")";
}

std::string unknown_text(int type)
{
    return "Skin type " + std::to_string(type) + " could not be found in the list of available skins!";
}

TEST_F(skin_test, an_empty_folder_registers_every_row_and_loads_nothing)
{
    temp_folder empty;
    skin_.init_textures(empty.path());
    EXPECT_EQ(skin_.get_folder(), empty.path());
    EXPECT_EQ(skin_.get_texture_count(), 0u);
    EXPECT_EQ(names_.size(), 375u);
    ASSERT_NE(names_.find(skin_key(1, 2)), nullptr);
    EXPECT_EQ(names_.find(skin_key(1, 2))->file_name, "button_hover.png");
    // Loading merely marks the name as still to be reported. The warning waits until somebody asks
    // for the texture, hence the empty log below.
    EXPECT_TRUE(names_.find(skin_key(1, 2))->report_pending);
    EXPECT_TRUE(log_.take_texts().empty());
}

TEST_F(skin_test, a_missing_image_is_reported_once_per_key_and_answers_no_texture)
{
    struct case_ {
        int type;
        int state;
        const char* reported_file;
    };
    // Hover and selected without an image of their own are looked up, and
    // reported, as the free image.
    const case_ cases[] = {
        {16, 1, "error.png"},       {17, 1, "error.png"},  {1, 2, "button_hover.png"},
        {6, 2, "widget_scroll.png"}, {3, 3, "combo_free.png"}, {40, 3, "eye_free.png"},
    };
    // No folder: the files are looked for in the working folder, empty here.
    temp_folder empty;
    kelo::test::working_folder in_empty(empty.path());
    for (const char* folder : {"", "/nonexistent/skin/folder"}) {
        // New names for each folder, since the old ones remember what was already reported.
        skin_names names;
        skin plain(names, [this] { return now_ms_; });
        plain.init_textures(folder);
        for (const case_& c : cases) {
            // Starting from a valid pointer shows that a failed lookup sets it to null rather than
            // leaving it untouched.
            kelo::gl::texture_2d sentinel;
            kelo::gl::texture* texture = &sentinel;
            EXPECT_FALSE(plain.get_texture(texture, c.type, c.state)) << c.type;
            EXPECT_EQ(texture, nullptr);
            EXPECT_EQ(log_.take_texts(), std::vector<std::string>{missing_text(c.type, c.reported_file)})
                << folder << " " << c.type << "/" << c.state;
            // The second lookup goes through the other overload and must stay silent, as both take
            // the report from the same names.
            EXPECT_EQ(plain.get_texture(c.type, c.state), nullptr);
            EXPECT_TRUE(log_.take_texts().empty()) << c.type;
        }
    }
}

TEST_F(skin_test, an_image_that_is_no_png_gives_no_texture)
{
    temp_folder folder;
    kelo::test::write_text_file(folder / "error.png", "not a picture");
    skin_.init_textures(folder.path());
    EXPECT_EQ(skin_.get_texture_count(), 0u);
    // Drops whatever the load itself logged, so that the list below holds the lookup's warning
    // alone.
    log_.take();
    EXPECT_EQ(skin_.get_texture(16, 1), nullptr);
    EXPECT_EQ(log_.take_texts(), std::vector<std::string>{missing_text(16, "error.png")});
}

TEST_F(skin_test, a_reload_keeps_what_was_reported)
{
    temp_folder empty;
    skin_.init_textures(empty.path());
    EXPECT_EQ(skin_.get_texture(16, 1), nullptr);
    EXPECT_EQ(log_.count_containing("Could not find texture for skin : 16"), 1);
    // Registering the same names again must not make their reports pending again. Type 16
    // therefore stays silent, while type 18, not asked for before, still gets its warning.
    skin_.init_textures(empty.path());
    EXPECT_EQ(skin_.get_texture(16, 1), nullptr);
    EXPECT_EQ(skin_.get_texture(18, 1), nullptr);
    EXPECT_EQ(log_.take_texts(), std::vector<std::string>{missing_text(18, "warning.png")});
}

TEST_F(skin_test, types_drawn_without_texture_succeed_silently)
{
    // No folder has been loaded here. These types answer true with a null texture, so a caller
    // cannot take true to mean that there is something to bind.
    for (const int type : skin_no_texture_types) {
        for (const int state : {1, 2, 3}) {
            kelo::gl::texture* texture = nullptr;
            EXPECT_TRUE(skin_.get_texture(texture, type, state)) << type;
            EXPECT_EQ(texture, nullptr);
        }
    }
    EXPECT_TRUE(log_.take_texts().empty());
}

TEST_F(skin_test, an_unknown_type_is_reported_at_most_every_ten_seconds)
{
    temp_folder empty;
    skin_.init_textures(empty.path());
    EXPECT_EQ(skin_.get_texture(300, 1), nullptr);
    EXPECT_EQ(log_.take_texts(), std::vector<std::string>{unknown_text(300) + kelo::repeated_note});
    // At 9999 ms the limit still holds, for type 301 as well, so it is shared between types and
    // not kept for each. One more millisecond makes 10000 and the next warning passes.
    now_ms_ += 9999;
    EXPECT_EQ(skin_.get_texture(300, 2), nullptr);
    EXPECT_EQ(skin_.get_texture(301, 1), nullptr);
    EXPECT_TRUE(log_.take_texts().empty());
    now_ms_ += 1;
    EXPECT_EQ(skin_.get_texture(301, 3), nullptr);
    EXPECT_EQ(log_.take_texts(), std::vector<std::string>{unknown_text(301) + kelo::repeated_note});
    // A known type without a hover image is no unknown type: its free image is reported.
    now_ms_ += 10000;
    EXPECT_EQ(skin_.get_texture(3, 2), nullptr);
    EXPECT_EQ(log_.count_containing("combo_free.png"), 1);
}

// Adding a key twice does not overwrite its file. take_report answers true once for key 7 and
// false for an unknown key; a key can also be contained without having a report, as 8 shows.
TEST(skin_names_test, a_key_keeps_its_first_file_and_is_reported_once)
{
    skin_names names;
    names.add(7, "first.png");
    names.add(7, "second.png");
    names.add(8, "");
    std::string file;
    EXPECT_TRUE(names.take_report(7, file));
    EXPECT_EQ(file, "first.png");
    EXPECT_FALSE(names.take_report(7, file));
    EXPECT_FALSE(names.take_report(8, file));
    EXPECT_FALSE(names.take_report(9, file));
    EXPECT_TRUE(names.contains(8));
    EXPECT_FALSE(names.contains(9));
    EXPECT_EQ(names.size(), 2u);
}

}  // namespace
}  // namespace kelo::wixel
