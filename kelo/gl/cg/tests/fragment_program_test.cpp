/*
 * Runs fragment programs in real GL contexts and checks parameter numbering, refused values,
 * failed loads and deletion. The fixture opens a window per test, and its helpers draw with a
 * program or read a uniform back from the GL, so results do not rest on what the class says of
 * itself. The tests after the fixture manage contexts themselves: one has none, another uses
 * several to see where a program object is deleted. Logged messages are captured and counted,
 * since their number shows which attempts load_program made.
 */
#include "kelo/gl/cg/fragment_program.h"
#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tests/support/pixel_target.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/shader_text_packer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kelo::gl::cg::fragment_program;
using kelo::test::log_capture;
namespace parameter = kelo::gl::cg::wixel_parameter;

// A program that paints one uniform colour.
const char* const flat_source = R"glsl(
uniform float level;
uniform vec3 tint;
vec4 paint() { return vec4(tint * level, 1.0); }
)glsl";

class fragment_program_test : public ::testing::Test {
protected:
    void SetUp() override { KELO_REQUIRE_GL_WINDOW(window_); }

    std::array<std::uint8_t, 4> draw_with(fragment_program& program)
    {
        kelo::test::pixel_target target;
        EXPECT_TRUE(target.ready());
        program.enable();
        // A white quad drawn over the target while the program is bound; the program replaces the
        // quad's colour with its own.
        kelo::test::draw_target_quad({1, 1, 1, 1}, 0, 0, 1, 1);
        program.disable();
        return target.read();
    }

    float uniform_value(const fragment_program& program, int id, int component = 0)
    {
        const auto name = static_cast<GLuint>(current_program(program));
        // Four floats hold the largest vector; a matrix uniform would write past the end.
        float values[4] = {};
        glGetUniformfv(name, glGetUniformLocation(name, program.get_parameter_name(id).c_str()), values);
        return values[component];
    }

    // The GL program object in use by a valid program.
    static GLint current_program(const fragment_program& program)
    {
        // enable() and disable() are not const, though they change nothing but the GL's current
        // program.
        const_cast<fragment_program&>(program).enable();
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        const_cast<fragment_program&>(program).disable();
        return current;
    }

    // Outlives the programs local to a test body, so they are destroyed while their context still
    // exists.
    kelo::test::gl_test_window window_;
};

TEST_F(fragment_program_test, the_toolkit_programs_number_their_parameters_in_declaration_order)
{
    // Counts through all combinations as rectangle + 2 * (mode + mode count * kernel); variant 1
    // is the rectangle form of mode 0 and kernel 0.
    for (int variant = 0; variant < 2 * kelo::gl::cg::colorize_mode::count * kelo::gl::cg::kernel_reading::count;
         ++variant) {
        const bool rectangle = variant % 2 != 0;
        const int mode = variant / 2 % kelo::gl::cg::colorize_mode::count;
        const int kernel = variant / 2 / kelo::gl::cg::colorize_mode::count;
        fragment_program program;
        ASSERT_TRUE(program.load_program(kelo::gl::cg::wixel_program_source(rectangle, mode, kernel), "wixel_fp"))
            << rectangle << " " << mode << " " << kernel;
        EXPECT_TRUE(program.is_valid());
        EXPECT_EQ(program.get_name(), "[inlined program code]");
        EXPECT_EQ(program.get_entry_point(), "wixel_fp");
        const char* const names[] = {"texture",           "colorize",         "global_brightness",
                                     "color_brightness",  "intensity",        "ignore_global_brightness",
                                     "sdf_filter_size",   "sdf_premultiplied", "tex_kernel"};
        // The count is the same for each variant, even where a variant does not use some uniform,
        // because parameters are read from the source text and not from the linked program.
        ASSERT_EQ(program.get_parameter_count(), 9u);
        for (int id = 0; id < 9; ++id) {
            EXPECT_EQ(program.get_parameter_name(id), names[id]) << rectangle << " " << mode << " " << kernel;
            EXPECT_EQ(program.get_parameter_id(names[id]), id);
        }
        // Code that sets values by these constants relies on the declaration order staying as it
        // is.
        EXPECT_EQ(parameter::tex_kernel, program.get_parameter_id("tex_kernel"));
        EXPECT_EQ(program.get_parameter_id("missing"), -1);
    }
}

TEST_F(fragment_program_test, a_value_of_the_wrong_type_is_refused_with_an_error_and_changes_nothing)
{
    fragment_program program;
    ASSERT_TRUE(program.load_program(kelo::gl::cg::wixel_program_source(false, kelo::gl::cg::colorize_mode::modulate,
                                                                        kelo::gl::cg::kernel_reading::average),
                                     "wixel_fp"));
    // Distinct starting values, so that a wrongly accepted 7 would show in the checks at the end.
    program.set_parameter(parameter::tex_kernel, 1.0f, 2.0f, 3.0f);
    program.set_parameter(parameter::intensity, 4.0f);

    log_capture capture;
    program.set_parameter(parameter::tex_kernel, 7.0f);
    program.set_parameter(parameter::intensity, 7.0f, 7.0f, 7.0f);
    const auto messages = capture.take();
    // One message per refused call; the valid calls above were made before the capture began.
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        EXPECT_EQ(m.message, "unable to set fragment_program parameter in : wixel_fp\n");
        EXPECT_EQ(m.level, kelo::log_level::error);
    }
    EXPECT_FLOAT_EQ(uniform_value(program, parameter::tex_kernel, 0), 1.0f);
    EXPECT_FLOAT_EQ(uniform_value(program, parameter::tex_kernel, 2), 3.0f);
    EXPECT_FLOAT_EQ(uniform_value(program, parameter::intensity), 4.0f);
}

TEST_F(fragment_program_test, an_id_outside_the_parameters_is_a_contract_report)
{
    fragment_program program;
    ASSERT_TRUE(program.load_program(flat_source, "paint"));
    log_capture capture;
    // The program has ids 0 and 1, so 2 is the first one past the end. The -1 below is what
    // get_parameter_id returns for an unknown name.
    program.set_parameter(2, 1.0f);
    program.set_parameter(-1, 1.0f, 1.0f, 1.0f);
    const auto texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& text : texts)
        EXPECT_NE(text.find("is_valid_parameter(parameter_id)"), std::string::npos) << text;
}

TEST_F(fragment_program_test, parameters_set_before_enabling_reach_the_drawing)
{
    fragment_program program;
    ASSERT_TRUE(program.load_program(flat_source, "paint"));
    // Uniform values are stored in the program object, so they survive until it is enabled for
    // drawing.
    program.set_parameter(program.get_parameter_id("level"), 0.5f);
    program.set_parameter(program.get_parameter_id("tint"), 1.0f, 0.0f, 0.4f);
    const auto pixel = draw_with(program);
    // 0.5 * 255 is 127.5, which may round either way. Blue is 0.4 * 0.5 = 0.2, and 0.2 * 255 is
    // 51.
    EXPECT_NEAR(pixel[0], 128, 1);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_NEAR(pixel[2], 51, 1);
}

TEST_F(fragment_program_test, a_broken_reload_keeps_the_last_good_program_and_its_parameters)
{
    fragment_program program;
    ASSERT_TRUE(program.load_program(flat_source, "paint"));
    program.set_parameter(0, 1.0f);
    program.set_parameter(1, 0.0f, 1.0f, 0.0f);

    log_capture capture;
    EXPECT_FALSE(program.load_program("this is not a program", "paint"));
    const auto texts = capture.take_texts();
    // The heading and the compiler's listing, and no third message: with a good program loaded,
    // the unpacked attempt is skipped.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Fragment shader compilation error:");
    EXPECT_FALSE(texts[1].empty());

    EXPECT_TRUE(program.is_valid());
    EXPECT_EQ(program.get_parameter_count(), 2u);
    EXPECT_EQ(program.get_parameter_id("tint"), 1);
    // Level 1 times tint (0, 1, 0) is pure green, so the values set before the failed reload are
    // still in the program.
    const auto pixel = draw_with(program);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
}

TEST_F(fragment_program_test, packed_text_that_does_not_compile_is_unpacked_and_compiled)
{
    fragment_program program;
    log_capture capture;
    ASSERT_TRUE(program.load_program(kelo::test::pack_shader_text(flat_source), "paint"));
    EXPECT_TRUE(program.is_valid());
    EXPECT_EQ(program.get_parameter_count(), 2u);
    // The first attempt on the packed text itself was reported.
    EXPECT_EQ(capture.count_containing("Fragment shader compilation error:"), 1);

    // The ids are those of the unpacked source: 0 is level and 1 is tint.
    program.set_parameter(0, 1.0f);
    program.set_parameter(1, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(draw_with(program)[2], 255);
}

TEST_F(fragment_program_test, text_that_compiles_neither_as_it_is_nor_unpacked_leaves_no_program)
{
    fragment_program program;
    log_capture capture;
    EXPECT_FALSE(program.load_program(kelo::test::pack_shader_text("not a program either"), "paint"));
    EXPECT_FALSE(program.is_valid());
    const auto texts = capture.take_texts();
    // The heading and listing of the first attempt, then one closing message for the unpacked
    // attempt.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Fragment shader compilation error:");
    // Searching backwards from position 0 matches at the very start or not at all. The error
    // number is 1 because the GL itself had none to report.
    EXPECT_EQ(texts[2].rfind("unable to create fragment program:\npaint\nCg Error # :1 : ", 0), 0u) << texts[2];
    EXPECT_NE(texts[2].find("\nCompiler Error:"), std::string::npos);
    EXPECT_EQ(texts[2].back(), '\n');
}

TEST_F(fragment_program_test, an_entry_name_that_is_not_an_identifier_never_reaches_the_compiler)
{
    fragment_program program;
    log_capture capture;
    // Pasted into main(), this name would close the function early and add another one of its own.
    EXPECT_FALSE(program.load_program(flat_source, "paint(); }\nvoid other() { discard; } vec4 x"));
    EXPECT_FALSE(program.is_valid());
    // Once in the listing of the first attempt and once in the closing message: the unpacked
    // attempt gets the same entry name and is refused alike.
    EXPECT_EQ(capture.count_containing("invalid entry point name: "), 2);
}

TEST_F(fragment_program_test, uniforms_of_unsupported_types_are_named_on_standard_output_and_left_out)
{
    fragment_program program;
    ::testing::internal::CaptureStdout();
    const bool loaded = program.load_program(
        "uniform int count;\nuniform float gain[2];\nuniform float level;\n"
        "vec4 paint() { return vec4(float(count) * gain[0] * gain[1] * level); }\n",
        "paint");
    // Fetched before the assertion below, because a failed assertion leaves the test at once and
    // output would stay captured.
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);
    // 5124 is the value of GL_INT. The array is not reported: it takes id 0 although no setter
    // accepts it.
    EXPECT_EQ(out, "using unsupported parameter type: count (type=5124)\n");
    EXPECT_EQ(program.get_parameter_count(), 2u);
    EXPECT_EQ(program.get_parameter_id("gain"), 0);
    EXPECT_EQ(program.get_parameter_id("level"), 1);
}

TEST_F(fragment_program_test, a_destroyed_program_is_invalid_and_can_load_again)
{
    fragment_program program;
    ASSERT_TRUE(program.load_program(flat_source, "paint"));
    program.destroy();
    EXPECT_FALSE(program.is_valid());
    EXPECT_EQ(program.get_parameter_count(), 0u);
    // destroy() also undid the initialisation, so this load runs init() again by itself.
    EXPECT_TRUE(program.load_program(flat_source, "paint"));
    EXPECT_TRUE(program.is_valid());
}

// Outside the fixture: no window, so no context is current.
TEST(fragment_program_without_context, nothing_loads_and_a_contract_report_says_why)
{
    fragment_program program;
    log_capture capture;
    EXPECT_FALSE(program.load_program(flat_source, "paint"));
    EXPECT_FALSE(program.is_valid());
    // Counts init()'s own report. The assertion in load_program that follows it carries a
    // different text.
    EXPECT_EQ(capture.count_containing("no GL context with GLSL programs is current"), 1);
}

// The GL program object a valid program uses in the current context.
GLuint program_object(fragment_program& program)
{
    program.enable();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    program.disable();
    return static_cast<GLuint>(current);
}

TEST(fragment_program_contexts, a_program_is_deleted_in_its_own_context_and_never_in_another)
{
    // Destroyed while another context is current: deleted in its own.
    {
        kelo::test::gl_test_window first;
        KELO_REQUIRE_GL_WINDOW(first);
        kelo::test::gl_test_window second;
        ASSERT_TRUE(second.ready());

        ASSERT_TRUE(first.context().make_current());
        auto made_in_first = std::make_unique<fragment_program>();
        ASSERT_TRUE(made_in_first->load_program(flat_source, "paint"));
        const GLuint name = program_object(*made_in_first);

        ASSERT_TRUE(second.context().make_current());
        fragment_program made_in_second;
        ASSERT_TRUE(made_in_second.load_program(flat_source, "paint"));
        // The test depends on this: with equal names, a deletion sent to the wrong context would
        // hit this program instead of failing unnoticed.
        ASSERT_EQ(program_object(made_in_second), name) << "fresh contexts number their programs alike";

        made_in_first.reset();
        // The second context is current here, so the deletion of the first program is still
        // waiting.
        EXPECT_TRUE(glIsProgram(name)) << "the program of that name in this context stays";
        EXPECT_TRUE(made_in_second.is_valid());
        // Switching back carries out the waiting deletion.
        ASSERT_TRUE(first.context().make_current());
        EXPECT_FALSE(glIsProgram(name)) << "deleted in its own context once that is current";
    }
    // Destroyed after its context is gone: nothing else is touched.
    {
        kelo::test::gl_test_window keeper;
        KELO_REQUIRE_GL_WINDOW(keeper);
        // Declared outside the inner block so that it outlives the window whose context made its
        // program.
        auto orphan = std::make_unique<fragment_program>();
        {
            kelo::test::gl_test_window gone;
            ASSERT_TRUE(gone.ready());
            ASSERT_TRUE(orphan->load_program(flat_source, "paint"));
        }
        ASSERT_TRUE(keeper.context().make_current());
        fragment_program kept;
        ASSERT_TRUE(kept.load_program(flat_source, "paint"));
        const GLuint name = program_object(kept);

        log_capture capture;
        // The recorded context no longer exists, so there is nothing to delete; the checks below
        // confirm that the current context's program is untouched and nothing is logged.
        orphan.reset();
        EXPECT_TRUE(glIsProgram(name));
        EXPECT_EQ(program_object(kept), name);
        EXPECT_TRUE(capture.take().empty());
    }
}

}  // namespace
