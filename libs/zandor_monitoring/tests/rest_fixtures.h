#pragma once

// The program at rest, as its rest tests drive it: the application on the
// toolkit's fake platform, ticked on the interface's clock.
#include "kelo/directory_registry.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/tests/support/temp_folder.h"
#include "libs/zandor_monitoring/application.h"
#include "libs/zandor_monitoring/program_view.h"
#include "libs/zandor_monitoring/tests/drawn_application_fixture.h"
#include "libs/zandor_monitoring/tests/fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelo::test {

// Pixels (4 bytes each) that two pictures of one size do not share.
inline int differing_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(i), a.begin() + static_cast<std::ptrdiff_t>(i + 4),
                        b.begin() + static_cast<std::ptrdiff_t>(i)))
            ++count;
    return count;
}

class application_rest_test : public wixel::test::wixel_fixture {
protected:

    void SetUp() override
    {
        wixel_fixture::SetUp();
        folder_ = std::make_unique<working_folder>(temp_.path());
        directory_registry::instance()->set_directory(directory_registry::skin_key, temp_.path() + "/skin");
        app_ = std::make_unique<application>(desktop_, std::make_unique<fake_view>(view_));
        std::string error;
        ASSERT_TRUE(app_->start(error)) << error;
        // A drawn frame runs the interface's frame as far as it goes without
        // GL (its events delivered, its request taken), then what the test adds.
        wixel::wixel_interface::draw_access::drawing_suspended(*ui_) = true;
        desktop_.window.on_render = [this] {
            ui_->draw();
            if (on_frame)
                on_frame();
        };
        // The first frames and the window following the top widget.
        ticks(10);
        desktop_.window.renders = 0;
    }
    void TearDown() override
    {
        app_.reset();
        folder_.reset();
        wixel_fixture::TearDown();
    }

    int ticks(int count) { return run_ticks(*app_, platform_.now_ms, desktop_.window, count); }

    wixel::container& top_widget()
    {
        return *dynamic_cast<wixel::container*>(ui_->get_item(application::top_widget_id, wixel::item_type::widget));
    }
    // The view's container: its size is the size the view takes.
    wixel::container& view_box()
    {
        return *dynamic_cast<wixel::container*>(ui_->get_item(application::view_base_id, wixel::item_type::widget));
    }

    temp_folder temp_;
    std::unique_ptr<working_folder> folder_;
    fake_platform desktop_;
    fake_view_state view_;
    std::unique_ptr<application> app_;
    std::function<void()> on_frame;
};

// The program with its monitoring view, each drawn frame a real GL frame:
// what only drawing asks for (a caret, a selection) is paced as well.
class application_drawn_rest_test : public drawn_application_fixture {
protected:
    // Whether the drawn frame shows the caret: its column is not the
    // field's white.
    bool caret_shown(const wixel::label& l) const
    {
        const std::vector<wixel::text_box> boxes = l.marker_boxes(l.global_position());
        if (boxes.size() != 1 || boxes[0].width != 1)
            return false;
        const int x = boxes[0].x;
        const int y = boxes[0].y + boxes[0].height / 2;
        const kelo::test::rgba p = kelo::test::read_pixel(x, screen_h - 1 - y);
        return !kelo::test::near_colour(p, {255, 255, 255, 255}, 20);
    }

    // The window's pixels as last drawn.
    std::vector<std::uint8_t> pixels() const
    {
        std::vector<std::uint8_t> read(static_cast<std::size_t>(screen_w) * screen_h * 4);
        glReadPixels(0, 0, screen_w, screen_h, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        return read;
    }

};

}  // namespace kelo::test
