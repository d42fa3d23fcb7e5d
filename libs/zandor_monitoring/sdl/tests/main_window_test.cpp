#include "libs/zandor_monitoring/sdl/main_window.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/ui/wixel/tests/support/fake_ui_platform.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/win32_messages.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <array>
#include <memory>
#include <vector>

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

TEST(main_window, a_viewport_side_is_never_below_one_pixel)
{
    struct case_ {
        int side;
        int viewport;
    };
    const case_ cases[] = {{0, 1}, {-5, 1}, {1, 1}, {1280, 1280}};
    for (const auto& c : cases)
        EXPECT_EQ(kelo::main_window::viewport_side(c.side), c.viewport) << c.side;
}

TEST(main_window, a_resize_sets_the_viewport_and_gives_the_interface_the_size_as_it_is)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::wixel::wixel_interface::destroy_instance();
    kelo::main_window window("main window test", 40, 40, 320, 240, kelo::main_window::popup_style);
    ASSERT_TRUE(window.is_valid());
    ASSERT_TRUE(window.init(""));
    kelo::wixel::wixel_interface* ui = kelo::wixel::wixel_interface::instance();
    EXPECT_EQ(ui->width(), 320);
    EXPECT_EQ(ui->height(), 240);

    struct case_ {
        int width;
        int height;
        std::array<GLint, 4> viewport;
    };
    const case_ cases[] = {{0, 0, {0, 0, 1, 1}}, {200, 100, {0, 0, 200, 100}}, {0, 50, {0, 0, 1, 50}}};
    for (const auto& c : cases) {
        EXPECT_TRUE(window.window_event(kelo::wm_size, 0, size_lparam(c.width, c.height)));
        EXPECT_EQ(current_viewport(), c.viewport) << c.width << " x " << c.height;
        EXPECT_EQ(ui->width(), c.width);
        EXPECT_EQ(ui->height(), c.height);
    }
    // Messages it has no use for are left to others.
    EXPECT_FALSE(window.window_event(kelo::wm_paint, 0, 0));
    kelo::wixel::wixel_interface::destroy_instance();
}

TEST(main_window, the_window_uncovered_shown_or_restored_asks_for_the_frame_that_shows_it_again)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::wixel::wixel_interface::destroy_instance();
    kelo::main_window window("main window test", 40, 40, 320, 240, kelo::main_window::popup_style);
    ASSERT_TRUE(window.init(""));
    kelo::wixel::wixel_interface* ui = kelo::wixel::wixel_interface::instance();
    // A clock that stands still: on a busy machine the real one reaches the
    // tooltip's wait between two cases, and that frame is wanted for its own sake.
    kelo::wixel::test::fake_ui_platform::state platform;
    ui->set_platform(std::make_unique<kelo::wixel::test::fake_ui_platform>(platform));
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
        {"restored", kelo::wm_size, kelo::size_restored, size_lparam(320, 240)},
    };
    for (const auto& c : cases) {
        window.render();
        ASSERT_FALSE(ui->frame_wanted()) << c.what;
        window.window_event(c.message, c.wparam, c.lparam);
        EXPECT_TRUE(ui->frame_wanted()) << c.what;
    }
    kelo::wixel::wixel_interface::destroy_instance();
}

TEST(main_window, a_frame_draws_into_a_viewport_over_the_whole_window)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::wixel::wixel_interface::destroy_instance();
    kelo::main_window window("main window test", 40, 40, 300, 200, kelo::main_window::popup_style);
    ASSERT_TRUE(window.init(""));
    int waits = 0;
    window.set_sleep([&](std::uint32_t) { ++waits; });
    kelo::wixel::wixel_interface* ui = kelo::wixel::wixel_interface::instance();
    const std::uint64_t frames = ui->get_frame_counter();
    window.render();
    EXPECT_EQ(current_viewport(), (std::array<GLint, 4>{0, 0, 300, 200}));
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(ui->get_frame_counter(), frames + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    kelo::wixel::wixel_interface::destroy_instance();
}

// The desktop keeps it minimised.
class iconic_window : public kelo::main_window {
public:
    using main_window::main_window;
    bool is_iconic() const override { return true; }
};

TEST(main_window, a_minimised_window_waits_33_ms_and_draws_nothing)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::wixel::wixel_interface::destroy_instance();
    iconic_window window("main window test", 40, 40, 300, 200, kelo::main_window::popup_style);
    ASSERT_TRUE(window.init(""));
    std::vector<std::uint32_t> waits;
    window.set_sleep([&](std::uint32_t ms) { waits.push_back(ms); });
    kelo::wixel::wixel_interface* ui = kelo::wixel::wixel_interface::instance();
    const std::uint64_t frames = ui->get_frame_counter();
    window.render();
    EXPECT_EQ(waits, std::vector<std::uint32_t>{33});
    EXPECT_EQ(ui->get_frame_counter(), frames);
    kelo::wixel::wixel_interface::destroy_instance();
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

TEST(main_window, a_new_size_keeps_the_window_where_another_program_just_moved_it)
{
    if (!kelo::test::display_available(nullptr))
        GTEST_SKIP() << "no display";
    kelo::main_window window("main window test", 120, 120, 320, 240, kelo::main_window::popup_style);
    ASSERT_TRUE(window.is_valid());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(window.get_handle()), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window x11_window = info.info.x11.window;

    // Moved from outside; this program has not yet read the news.
    XMoveWindow(other, x11_window, 600, 400);
    XSync(other, False);
    window.set_rect({120, 120, 500, 300});
    EXPECT_EQ(x_server_rect(other, x11_window), (kelo::window_rect{600, 400, 500, 300}));
    EXPECT_EQ(window.get_rect(), (kelo::window_rect{600, 400, 500, 300}));

    // A move asked for still moves it.
    window.set_rect({700, 500, 500, 300});
    EXPECT_EQ(x_server_rect(other, x11_window), (kelo::window_rect{700, 500, 500, 300}));
    XCloseDisplay(other);
}

}  // namespace
