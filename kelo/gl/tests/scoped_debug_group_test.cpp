/*
 * Opens debug groups with the setting on, off and switched midway, and reads GL's own group depth
 * before, inside and after each scope. Depths are compared with the one found at the start, and
 * the setting is turned off after each test.
 */
#include "kelo/config_singleton.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/tests/support/gl_test_window.h"

#include <gtest/gtest.h>

namespace {

using kelo::gl::scoped_debug_group;
using kelo::test::gl_test_window;

// A reference into the shared settings, so assigning to the call changes what new groups see.
bool& debug_groups()
{
    return kelo::config_singleton::instance()->gl_settings().debug_groups;
}

class scoped_debug_group_test : public testing::Test {
protected:
    void TearDown() override { debug_groups() = false; }
};

GLint group_depth()
{
    // A failing glGetIntegerv leaves its target alone, so -1 would show that the depth was not
    // read.
    GLint depth = -1;
    glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &depth);
    return depth;
}

TEST_F(scoped_debug_group_test, a_group_is_open_for_the_scope_only_while_the_setting_is_on)
{
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);
    const GLint base = group_depth();

    debug_groups() = true;
    {
        scoped_debug_group group("button::on_draw()", 1);
        EXPECT_EQ(group_depth(), base + 1);
        // Built from a std::string where the outer one takes a literal. Destructors run in reverse
        // order, so this group closes first.
        scoped_debug_group nested(std::string("label::on_draw()"), 2);
        EXPECT_EQ(group_depth(), base + 2);
    }
    EXPECT_EQ(group_depth(), base);

    debug_groups() = false;
    {
        scoped_debug_group group("button::on_draw()", 1);
        EXPECT_EQ(group_depth(), base);
    }
    EXPECT_EQ(group_depth(), base);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(scoped_debug_group_test, switching_the_setting_inside_a_scope_never_unbalances_the_groups)
{
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);
    const GLint base = group_depth();

    debug_groups() = false;
    {
        // Whether to pop is settled when the group is built; reading the setting again at the end
        // would pop a group that was never pushed.
        scoped_debug_group group("a", 1);
        debug_groups() = true;
    }
    EXPECT_EQ(group_depth(), base);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));  // no pop without a push

    {
        scoped_debug_group group("b", 2);
        debug_groups() = false;
    }
    EXPECT_EQ(group_depth(), base);  // what was pushed is popped
}

}  // namespace
