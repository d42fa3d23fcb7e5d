#pragma once

#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace kelo::wixel::test {

// The fixture's interface drawing real frames into a hidden GL window of
// width x height, with the generated skin. Tests start with
// KELO_REQUIRE_GL_WINDOW(window_).
template <int width, int height>
class gl_draw_fixture : public wixel_fixture {
protected:
    static constexpr int screen_w = width;
    static constexpr int screen_h = height;

    void SetUp() override
    {
        wixel_fixture::SetUp();
        if (!window_.ready())
            return;
        std::string error;
        ASSERT_TRUE(write_skin(skin_folder_.path(), error)) << error;
        ui().initialize(skin_folder_.path());
        wixel_interface::draw_access::set_screen_size(ui(), screen_w, screen_h);
    }
    void TearDown() override
    {
        wixel_fixture::TearDown();
        if (window_.ready()) {
            gl::tex_manager::instance()->clear();
            gl::tex_manager::instance()->update();
        }
    }
    // One frame of the interface.
    void render()
    {
        kelo::test::prepare_canvas(screen_w, screen_h);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ui().draw();
        glFinish();
    }

    kelo::test::gl_test_window window_{screen_w, screen_h};
    kelo::test::temp_folder skin_folder_;
};

}  // namespace kelo::wixel::test
