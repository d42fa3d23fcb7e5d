/*
 * Checks the keepers that hold a piece of GL state and put it back later. The first two tests open
 * no window: one compares the shape lookup with a table, the other follows a state number that has
 * no translation through the log. The others need a current context, so they open a hidden window
 * first and are skipped without a display. They set known values, change them while a keeper holds
 * the old ones, and then ask GL itself what is in force. The scissor keeper is reached through
 * instance(), so its test walks one shared object through a fixed order of calls.
 */
#include "kelo/gl/gl.h"
#include "kelo/gl/scissor_keeper.h"
#include "kelo/gl/state_keeper.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using kelo::gl::graphic_state_keeper;
using kelo::gl::kept_value_kind;
using kelo::gl::scissor_keeper;
using kelo::gl::value_keeper;
using kelo::test::gl_test_window;
using kelo::test::log_capture;

TEST(state_keeper, each_kept_parameter_is_read_the_way_gl_gives_it)
{
    struct case_ {
        std::uint32_t parameter;
        kept_value_kind kind;
        int count;
    };
    // The count is how many values GL writes for the parameter: 16 for a matrix, 2 for the polygon
    // mode because front and back faces have one each. The texture filters have a kind of their
    // own since GL reads them from the bound texture, not with a plain glGet. The last three rows
    // have no kept shape and must give none with a count of 0.
    const case_ cases[] = {
        {GL_POINT_SIZE, kept_value_kind::floats, 1},
        {GL_LINE_WIDTH, kept_value_kind::floats, 1},
        {GL_CURRENT_COLOR, kept_value_kind::floats, 4},
        {GL_COLOR_CLEAR_VALUE, kept_value_kind::floats, 4},
        {GL_MODELVIEW_MATRIX, kept_value_kind::floats, 16},
        {GL_PROJECTION_MATRIX, kept_value_kind::floats, 16},
        {GL_TEXTURE_MATRIX, kept_value_kind::floats, 16},
        {GL_VIEWPORT, kept_value_kind::integers, 4},
        {GL_POLYGON_MODE, kept_value_kind::integers, 2},
        {GL_TEXTURE_MIN_FILTER, kept_value_kind::tex_integer, 1},
        {GL_TEXTURE_MAG_FILTER, kept_value_kind::tex_integer, 1},
        {GL_DEPTH_WRITEMASK, kept_value_kind::booleans, 1},
        {GL_BLEND_SRC, kept_value_kind::integers, 1},
        {GL_BLEND_DST, kept_value_kind::integers, 1},
        {GL_BLEND_EQUATION_RGB, kept_value_kind::integers, 1},
        {GL_BLEND_EQUATION_ALPHA, kept_value_kind::integers, 1},
        {GL_DEPTH_FUNC, kept_value_kind::integers, 1},
        {GL_COLOR_WRITEMASK, kept_value_kind::booleans, 4},
        {GL_LINE_STIPPLE_PATTERN, kept_value_kind::none, 0},
        {GL_NEAREST, kept_value_kind::none, 0},
        {GL_INVALID_ENUM, kept_value_kind::none, 0},
    };
    for (const case_& c : cases) {
        const auto shape = kelo::gl::get_kept_value_shape(c.parameter);
        // Hex is how GL headers write their enums, so a failing row can be looked up.
        EXPECT_EQ(shape.kind, c.kind) << std::hex << c.parameter;
        EXPECT_EQ(shape.count, c.count) << std::hex << c.parameter;
    }
}

TEST(state_keeper, a_state_outside_the_table_warns_fails_to_fetch_and_restores_nothing)
{
    log_capture capture;
    {
        // The inner scope splits the messages by their source: two come from construction, and the
        // one read after the closing brace comes from the destructor. Taking the texts inside the
        // scope is what keeps the two groups apart.
        graphic_state_keeper keeper(15);
        const auto texts = capture.take_texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], "engine::translate_graphic_state_to_gl() : graphic state not translated yet : 15");
        EXPECT_EQ(texts[1], "value_keeper : could not fetch values : parameter not implemented");
    }
    const auto texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Assertion: parameter_values_ != 0"), std::string::npos) << texts[0];
}

TEST(scissor_keeper, an_inhibited_keeper_reports_the_test_on_while_gl_keeps_it_off)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    scissor_keeper& keeper = *scissor_keeper::instance();
    kelo::gl::scissor_rect rect;
    // Starts as true so that the false expected below proves get() wrote it.
    bool enabled = true;
    keeper.get(rect, enabled);
    EXPECT_EQ(rect.width, 10);
    EXPECT_FALSE(enabled);

    keeper.set_rect(1, 2, 30, 40);
    // Asking GL shows that set_rect passes the box on even while the scissor test is off.
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 30);
    EXPECT_EQ(box[3], 40);

    // While inhibited, set_state(true) is remembered but not sent to GL: the keeper answers true,
    // glIsEnabled answers false, and the rectangle stays as set.
    keeper.set_inhibited(true);
    keeper.set_state(true);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    keeper.get(rect, enabled);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(rect.y, 2);

    keeper.set_inhibited(false);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));  // only at the next set_state
    keeper.set_state(true);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    keeper.set_state(false);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST(state_keeper, capabilities_come_back_as_they_were_when_the_scope_began)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    // The two scopes run in opposite directions, off to on here and on to off below, so a keeper
    // that ended with a fixed value would fail one of them.
    glDisable(GL_BLEND);
    {
        graphic_state_keeper keeper(2);
        glEnable(GL_BLEND);
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glEnable(GL_LINE_SMOOTH);
    {
        graphic_state_keeper keeper(5);
        glDisable(GL_LINE_SMOOTH);
    }
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
}

TEST(state_keeper, values_come_back_as_they_were_when_the_scope_began)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    glViewport(1, 2, 30, 40);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glLineWidth(2.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    {
        // glBlendFunc sets source and destination together, yet each has its own keeper. They end
        // in reverse order, destination first, so restoring the source must not undo the
        // destination.
        graphic_state_keeper viewport(24);
        graphic_state_keeper colour(16);
        graphic_state_keeper width(18);
        graphic_state_keeper source(22);
        graphic_state_keeper destination(23);
        graphic_state_keeper polygon(20);
        graphic_state_keeper mask(30);
        glViewport(0, 0, 8, 8);
        glColor4f(1, 1, 1, 1);
        glLineWidth(5.0f);
        glBlendFunc(GL_ONE, GL_ZERO);
        // Changes the front face alone, so the two faces differ when the scope ends and both kept
        // values matter.
        glPolygonMode(GL_FRONT, GL_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    GLint box[4] = {};
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[1], 2);
    EXPECT_EQ(box[2], 30);
    EXPECT_EQ(box[3], 40);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    EXPECT_EQ(modes[1], GL_LINE);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[1]);
    EXPECT_TRUE(mask[0]);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

TEST(state_keeper, a_value_keeper_restores_the_held_parameter_before_keeping_another)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    glLineWidth(2.0f);
    glPointSize(3.0f);
    value_keeper keeper(GL_LINE_WIDTH);
    glLineWidth(4.0f);
    // The keeper still holds the line width, so it first puts 2 back over the 4 and then reads the
    // point size, 3.
    keeper.keep(GL_POINT_SIZE);
    GLfloat value = 0;
    glGetFloatv(GL_LINE_WIDTH, &value);
    EXPECT_EQ(value, 2.0f);
    glPointSize(6.0f);
    keeper.release();
    glGetFloatv(GL_POINT_SIZE, &value);
    EXPECT_EQ(value, 3.0f);
    // After release() the parameter reads 0, the mark of a keeper that holds nothing.
    EXPECT_EQ(keeper.get_parameter(), 0u);
}

}  // namespace
