/*
 * Checks the program's start-up pieces: the choice of skin folder, the built-in icon's
 * transparency, and the heap behaviour that run_program leaves behind. The last test runs the real
 * entry point on a fake platform, but claims the single instance first so that the run returns
 * early. It then measures the heap of the test process itself, so its steps depend on their order.
 */
#include "libs/zandor_monitoring/program.h"

#include "kelo/system/message_box.h"
#include "kelo/system/system_tools.h"
#include "kelo/tests/support/environment_variable.h"
#include "kelo/tests/support/frame_heap.h"
#include "kelo/tests/support/temp_folder.h"
#include "libs/zandor_monitoring/program_icon.h"
#include "libs/zandor_monitoring/tests/fakes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

TEST(program, the_skin_folder_is_the_environments_else_the_one_beside_the_program)
{
    struct case_ {
        const char* environment;
        const char* folder;
    };
    const case_ cases[] = {{"", "./skin"}, {"/opt/skin", "/opt/skin"}, {"skin2", "skin2"}};
    for (const auto& c : cases)
        EXPECT_EQ(kelo::choose_skin_folder(c.environment), c.folder) << c.environment;
}

TEST(program, the_built_in_icon_is_opaque_inside_and_clear_in_its_corners)
{
    const kelo::picture<4> icon = kelo::program_icon();
    ASSERT_EQ(icon.get_width(), 32u);
    ASSERT_EQ(icon.get_height(), 32u);
    // Four bytes a pixel with alpha last, in rows of 32: (16, 16) reads byte (16 * 32 + 16) * 4 +
    // 3 = 2115. The size assertions above keep these indices valid.
    const auto alpha = [&](int x, int y) { return icon.get_pixels()[(y * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
}

TEST(program, the_heap_keeps_what_a_frame_frees_from_the_programs_first_step)
{
#if defined(KELO_SANITIZE)
    GTEST_SKIP() << "the sanitizer's allocator holds freed blocks back on purpose";
#endif
    // Another instance runs: the program ends at its second step, having
    // made no window and no log.
    kelo::test::temp_folder runtime;
    // Set before the claim, so that the claim and the run below both use the temporary folder and
    // not the user's own runtime folder.
    const kelo::test::scoped_environment_variable runtime_folder("XDG_RUNTIME_DIR", runtime.path());
    ASSERT_EQ(kelo::system_tools::claim_single_instance(kelo::instance_guid),
              kelo::system_tools::instance_claim::claimed);
    std::vector<std::string> boxes;
    kelo::platform::set_message_box_handler([&](const std::string&, const std::string& text, auto) {
        boxes.push_back(text);
        return true;
    });
    kelo::test::use_fresh_heap_limits();
    kelo::test::fake_platform desktop;
    EXPECT_EQ(kelo::run_program(desktop), 0);
    // The handler refers to the local list of boxes, so it is removed before that list goes out of
    // scope.
    kelo::platform::set_message_box_handler({});
    EXPECT_EQ(boxes, std::vector<std::string>{kelo::instance_text});
    EXPECT_EQ(desktop.created_title, "");

    kelo::test::use_and_free_a_frames_memory();
    // The second round is the one measured: the first has already grown the heap. sbrk(0) reads
    // the current end without moving it, so equality means that freeing returned nothing from the
    // top.
    const void* heap_end_in_use = kelo::test::use_and_free_a_frames_memory();
    EXPECT_EQ(sbrk(0), heap_end_in_use) << "the heap's top went back to the system at the frame's end";
}

}  // namespace
