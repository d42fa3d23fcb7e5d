#include "libs/zandor_monitoring/sdl/main_window.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/ui/wixel/tests/support/fake_ui_platform.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/win32_messages.h"
#include "kelo/tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <array>
#include <memory>

namespace {

std::uint64_t size_lparam(int width, int height)
{
    return static_cast<std::uint64_t>(width & 0xFFFF) | (static_cast<std::uint64_t>(height & 0xFFFF) << 16);
}

std::array<GLint, 4> current_viewport()
{
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

// The SDL window in the X server of the tests. Each test starts with no
// interface left by another; one that brings the interface up destroys it
// before its window goes.
class main_window : public ::testing::Test {
protected:
    void SetUp() override { kelo::wixel::wixel_interface::destroy_instance(); }

    // GL and the interface brought up in the window.
    void init(kelo::main_window& window)
    {
        ASSERT_TRUE(window.init(""));
        ui_ = kelo::wixel::wixel_interface::instance();
    }

    // A clock that stands still for the interface.
    void stop_the_clock() { ui_->set_platform(std::make_unique<kelo::wixel::test::fake_ui_platform>(platform_)); }

    // The window's X side, and a connection of another program to the same
    // server, as a window manager has.
    void reach_from_another_client(const kelo::main_window& window);

    kelo::wixel::wixel_interface* ui_ = nullptr;
    kelo::wixel::test::fake_ui_platform::state platform_;
    Window x11_window_ = 0;
    Display* other_ = nullptr;
};

TEST_F(main_window, a_viewport_side_is_never_below_one_pixel)
{
    struct case_ {
        int side;
        int viewport;
    };
    const case_ cases[] = {{0, 1}, {-5, 1}, {1, 1}, {1280, 1280}};
    for (const auto& c : cases)
        EXPECT_EQ(kelo::main_window::viewport_side(c.side), c.viewport) << c.side;
}

TEST_F(main_window, a_resize_sets_the_viewport_and_gives_the_interface_the_size_as_it_is)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::main_window window("main window test", 40, 40, 320, 240, kelo::main_window::popup_style);
    ASSERT_TRUE(window.is_valid());
    ASSERT_NO_FATAL_FAILURE(init(window));
    EXPECT_EQ(ui_->width(), 320);
    EXPECT_EQ(ui_->height(), 240);

    struct case_ {
        int width;
        int height;
        std::array<GLint, 4> viewport;
    };
    const case_ cases[] = {{0, 0, {0, 0, 1, 1}}, {200, 100, {0, 0, 200, 100}}, {0, 50, {0, 0, 1, 50}}};
    for (const auto& c : cases) {
        EXPECT_TRUE(window.window_event(kelo::wm_size, 0, size_lparam(c.width, c.height)));
        EXPECT_EQ(current_viewport(), c.viewport) << c.width << " x " << c.height;
        EXPECT_EQ(ui_->width(), c.width);
        EXPECT_EQ(ui_->height(), c.height);
    }
    // Messages it has no use for are left to others.
    EXPECT_FALSE(window.window_event(kelo::wm_paint, 0, 0));
    kelo::wixel::wixel_interface::destroy_instance();
}

TEST_F(main_window, the_window_uncovered_shown_or_restored_asks_for_the_frame_that_shows_it_again)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::main_window window("main window test", 40, 40, 320, 240, kelo::main_window::popup_style);
    ASSERT_NO_FATAL_FAILURE(init(window));
    // A clock that stands still: on a busy machine the real one reaches the
    // tooltip's wait between two cases, and that frame is wanted for its own sake.
    stop_the_clock();
    struct case_ {
        const char* what;
        std::uint32_t message;
        std::uint64_t wparam;
        std::uint64_t lparam;
    };
    // As the SDL translation gives them.
    const case_ cases[] = {
        {"uncovered (exposed)", kelo::wm_paint, 0, 0},
        {"shown", kelo::wm_showwindow, 1, 0},
        {"given a new size", kelo::wm_size, kelo::size_restored, size_lparam(400, 300)},
    };
    for (const auto& c : cases) {
        window.render();
        ASSERT_FALSE(ui_->frame_wanted()) << c.what;
        window.window_event(c.message, c.wparam, c.lparam);
        EXPECT_TRUE(ui_->frame_wanted()) << c.what;
    }
    kelo::wixel::wixel_interface::destroy_instance();
}

TEST_F(main_window, a_move_a_size_it_has_and_a_minimise_draw_nothing_and_lay_nothing_out_and_sizes_are_told_as_given)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::main_window window("main window test", 40, 40, 320, 240, kelo::main_window::popup_style);
    ASSERT_NO_FATAL_FAILURE(init(window));
    stop_the_clock();
    window.take_size_notices();
    struct case_ {
        const char* what;
        std::uint32_t message;
        std::uint64_t wparam;
        std::uint64_t lparam;
        std::vector<kelo::desktop_size> told;  // sizes told to whoever answers requests
    };
    // As the window system's notices give them: a move, then a size.
    const case_ cases[] = {
        {"moved", kelo::wm_move, 0, size_lparam(300, 200), {}},
        {"of the move, its size", kelo::wm_size, kelo::size_restored, size_lparam(320, 240), {{320, 240}}},
        {"a refusal: neither moved", kelo::wm_move, 0, size_lparam(300, 200), {}},
        {"a refusal: the size it has", kelo::wm_size, kelo::size_restored, size_lparam(320, 240), {{320, 240}}},
        {"minimised", kelo::wm_size, kelo::size_minimized, 0, {}},
    };
    for (const auto& c : cases) {
        window.render();
        window.window_event(c.message, c.wparam, c.lparam);
        EXPECT_FALSE(ui_->frame_wanted()) << c.what;
        EXPECT_EQ(ui_->width(), 320) << c.what;
        EXPECT_EQ(ui_->height(), 240) << c.what;
        EXPECT_EQ(window.take_size_notices(), c.told) << c.what;
    }
    EXPECT_EQ(window.get_rect(), (kelo::window_rect{300, 200, 320, 240}));
    kelo::wixel::wixel_interface::destroy_instance();
}

TEST_F(main_window, a_frame_draws_into_a_viewport_over_the_whole_window)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::main_window window("main window test", 40, 40, 300, 200, kelo::main_window::popup_style);
    ASSERT_NO_FATAL_FAILURE(init(window));
    const std::uint64_t frames = ui_->get_frame_counter();
    window.render();
    EXPECT_EQ(current_viewport(), (std::array<GLint, 4>{0, 0, 300, 200}));
    EXPECT_EQ(ui_->get_frame_counter(), frames + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    kelo::wixel::wixel_interface::destroy_instance();
}

// The desktop keeps it minimised.
class iconic_window : public kelo::main_window {
public:
    using main_window::main_window;
    bool is_iconic() const override { return true; }
};

TEST_F(main_window, a_minimised_window_is_out_of_sight_and_draws_nothing)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    iconic_window window("main window test", 40, 40, 300, 200, kelo::main_window::popup_style);
    ASSERT_NO_FATAL_FAILURE(init(window));
    EXPECT_FALSE(window.is_shown());
    const std::uint64_t frames = ui_->get_frame_counter();
    window.render();
    EXPECT_EQ(ui_->get_frame_counter(), frames);
    kelo::wixel::wixel_interface::destroy_instance();
}

// The X side of the window; 0 when it has none.
Window x11_window_of(const kelo::main_window& window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SDL_GetWindowFromID(static_cast<Uint32>(window.get_handle())), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

// SDL's news of the window system read until the window is shown or not, at most 10 s.
bool reads_as_shown(const kelo::main_window& window, bool shown)
{
    return kelo::test::wait_until([&] {
        SDL_PumpEvents();
        return window.is_shown() == shown;
    });
}

void main_window::reach_from_another_client(const kelo::main_window& window)
{
    x11_window_ = x11_window_of(window);
    ASSERT_NE(x11_window_, 0u);
    other_ = XOpenDisplay(nullptr);
    ASSERT_NE(other_, nullptr);
}

TEST_F(main_window, unmapped_by_the_desktop_or_hidden_by_the_program_it_is_out_of_sight_until_shown_again)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::main_window window("main window test", 40, 40, 300, 200, kelo::main_window::popup_style);
    ASSERT_TRUE(window.is_valid());
    EXPECT_TRUE(window.is_shown());
    // What a window manager does to a window it minimises.
    ASSERT_NO_FATAL_FAILURE(reach_from_another_client(window));
    XUnmapWindow(other_, x11_window_);
    XSync(other_, False);
    EXPECT_TRUE(reads_as_shown(window, false)) << "unmapped";
    XMapWindow(other_, x11_window_);
    XSync(other_, False);
    EXPECT_TRUE(reads_as_shown(window, true)) << "mapped again";
    XCloseDisplay(other_);

    window.show(false);
    EXPECT_FALSE(window.is_shown()) << "hidden";
    window.show(true);
    EXPECT_TRUE(window.is_shown()) << "shown";
}

// Where the X server has a window now, as any program sees it.
kelo::window_rect x_server_rect(Display* display, Window window)
{
    XSync(display, False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// The window's messages handled as the frame loop handles them, until the
// window reports that size, at most 10 s.
bool reports_size(kelo::main_window& window, int width, int height)
{
    kelo::gl::message_queue* queue = kelo::gl::message_queue::instance();
    return kelo::test::wait_until([&] {
        kelo::gl::window_message message;
        while (queue->get(message, 10))
            queue->dispatch(message);
        const kelo::window_rect rect = window.get_rect();
        return rect.width == width && rect.height == height;
    });
}

TEST_F(main_window, a_size_the_window_system_imposes_is_the_size_it_lays_out_and_draws_at)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::main_window window("main window test", 40, 40, 320, 240, kelo::main_window::popup_style);
    ASSERT_NO_FATAL_FAILURE(init(window));
    ASSERT_NO_FATAL_FAILURE(reach_from_another_client(window));
    struct case_ {
        const char* what;
        int width;
        int height;
    };
    const case_ cases[] = {{"taller", 320, 400}, {"shorter", 320, 120}, {"narrower", 200, 120}, {"back", 320, 240}};
    for (const auto& c : cases) {
        // What a window manager does to a window it tiles.
        XResizeWindow(other_, x11_window_, static_cast<unsigned>(c.width), static_cast<unsigned>(c.height));
        XSync(other_, False);
        ASSERT_TRUE(reports_size(window, c.width, c.height)) << c.what;
        EXPECT_EQ(ui_->width(), c.width) << c.what;
        EXPECT_EQ(ui_->height(), c.height) << c.what;
        window.render();
        EXPECT_EQ(current_viewport(), (std::array<GLint, 4>{0, 0, c.width, c.height})) << c.what;
        // One pixel of the projection is one of the window, the top row at its top.
        std::array<GLdouble, 16> projection{};
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        EXPECT_NEAR(projection[0] * c.width, 2.0, 1e-5) << c.what;
        EXPECT_NEAR(projection[5] * c.height, 2.0, 1e-5) << c.what;
        // Kept: the window does not put its own size back.
        EXPECT_EQ(x_server_rect(other_, x11_window_).width, c.width) << c.what;
        EXPECT_EQ(x_server_rect(other_, x11_window_).height, c.height) << c.what;
    }
    XCloseDisplay(other_);
    kelo::wixel::wixel_interface::destroy_instance();
}

// The window's messages handled as the frame loop handles them, until the
// window reports that rect, at most 10 s.
bool reports_rect(kelo::main_window& window, const kelo::window_rect& rect)
{
    kelo::gl::message_queue* queue = kelo::gl::message_queue::instance();
    return kelo::test::wait_until([&] {
        kelo::gl::window_message message;
        while (queue->get(message, 10))
            queue->dispatch(message);
        return window.get_rect() == rect;
    });
}

TEST_F(main_window, a_new_size_keeps_the_window_where_another_program_just_moved_it)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::main_window window("main window test", 120, 120, 320, 240, kelo::main_window::popup_style);
    ASSERT_TRUE(window.is_valid());
    ASSERT_NO_FATAL_FAILURE(reach_from_another_client(window));

    // Moved from outside; this program has not yet read the news.
    XMoveWindow(other_, x11_window_, 600, 400);
    XSync(other_, False);
    window.resize_to(500, 300);
    EXPECT_TRUE(kelo::test::wait_until(
        [&] { return x_server_rect(other_, x11_window_) == kelo::window_rect{600, 400, 500, 300}; }));
    EXPECT_TRUE(reports_rect(window, {600, 400, 500, 300}));

    // A move asked for still moves it, and keeps its size.
    window.move_to({700, 500});
    EXPECT_TRUE(kelo::test::wait_until(
        [&] { return x_server_rect(other_, x11_window_) == kelo::window_rect{700, 500, 500, 300}; }));
    EXPECT_TRUE(reports_rect(window, {700, 500, 500, 300}));
    XCloseDisplay(other_);
}

}  // namespace
