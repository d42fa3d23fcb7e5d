/*
 * Runs real SDL windows through the life of a GL context: creation and version fallback,
 * switching, posted commands, swap and destroy events, and use after destruction. The thread's
 * current context, as both the wrapper and SDL see it, is the state most tests turn on. Commands
 * wait in a queue for each context, which runs when that context is swapped, made current or
 * released. Hooks live in a singleton, so each test removes the ones it added.
 */
#include "kelo/config_singleton.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_hooks.h"
#include "kelo/gl/gl_startup.h"
#include "kelo/gl/sdl/gl_context_sdl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelo::gl::gl_context;
using kelo::gl::gl_hooks;
using kelo::test::gl_test_window;
using kelo::test::log_capture;

std::string gl_text(GLenum name)
{
    // glGetString answers null when it fails, for instance without a context, and a std::string
    // must not be built from null.
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// "4.5 (Compatibility Profile)" becomes 45. Text that does not start with a version leaves 0,
// which fails the comparisons with 45 below.
int gl_version()
{
    int major = 0;
    int minor = 0;
    std::sscanf(gl_text(GL_VERSION).c_str(), "%d.%d", &major, &minor);
    return major * 10 + minor;
}

TEST(gl_context_sdl, a_window_gets_a_current_compatibility_context_with_8_stencil_bits)
{
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);
    auto& context = test_window.context();

    EXPECT_NE(context.get_render_context(), nullptr);
    EXPECT_NE(context.get_device_context(), nullptr);
    EXPECT_EQ(gl_context::get_current_context(), &context);
    // The wrapper's record and SDL's own must agree, or GL calls would go to another context than
    // the one believed current.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), context.get_render_context());
    EXPECT_GE(gl_version(), 45) << gl_text(GL_VERSION);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_NE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0);
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(stencil, 8);
    EXPECT_TRUE(kelo::gl::is_glew_started());
    EXPECT_GT(kelo::gl::get_gl_limits().max_texture_size, 0);
    // The window's init swapped once: this context is the main one.
    EXPECT_TRUE(gl_context::is_current_context_main());

    // After the release no context is current, so the question about the main one is answered
    // false until make_current brings it back.
    EXPECT_TRUE(context.release_current());
    EXPECT_EQ(gl_context::get_current_context(), nullptr);
    EXPECT_FALSE(gl_context::is_current_context_main());
    EXPECT_TRUE(context.make_current());
    EXPECT_EQ(gl_context::get_current_context(), &context);
}

TEST(gl_context_sdl, asking_for_4_6_falls_back_to_the_generic_context_and_says_which_version_it_got)
{
    // The test relies on 4.6 being the version asked for by default; with another one its
    // expectations would mean nothing.
    ASSERT_EQ(kelo::config_singleton::instance()->gl_settings().minor_version, 6);
    // Starts before the window, because the fallback is logged while the context is created.
    log_capture capture;
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);

    const auto messages = capture.take();
    int fallbacks = 0;
    for (const auto& m : messages) {
        // A driver that offers less than asked is no fault.
        EXPECT_NE(m.level, kelo::log_level::error) << m.message;
        if (m.message.rfind("Could not activate full OpenGL context ; using generic one : OpenGL ", 0) == 0) {
            EXPECT_EQ(m.level, kelo::log_level::info);
            ++fallbacks;
        }
    }
    const int version = gl_version();
    // The driver decides which half applies. With 4.6 there must be no fallback message, and the
    // rest is skipped.
    if (version >= 46) {
        EXPECT_EQ(fallbacks, 0) << gl_text(GL_VERSION);
        GTEST_SKIP() << "the driver offers 4.6: no fallback to see";
    }
    EXPECT_EQ(fallbacks, 1);
    bool names_version = false;
    for (const auto& m : messages)
        names_version = names_version || m.message.find(gl_text(GL_VERSION)) != std::string::npos;
    EXPECT_TRUE(names_version) << "the version obtained, " << gl_text(GL_VERSION) << ", is in the log";
    EXPECT_GE(version, 45) << gl_text(GL_VERSION);
    // Mesa's software renderer is predictable enough to pin the exact version; other drivers only
    // have to reach 4.5.
    if (gl_text(GL_RENDERER).find("llvmpipe") != std::string::npos) {
        EXPECT_EQ(gl_text(GL_VERSION).rfind("4.5 (Compatibility Profile)", 0), 0u) << gl_text(GL_VERSION);
    }
}

TEST(gl_context_sdl, a_version_the_driver_offers_needs_no_fallback)
{
    auto& settings = kelo::config_singleton::instance()->gl_settings();
    // A copy of all the settings, put back right after the window is made, so that a test ending
    // early cannot leave 4.5 set for the others.
    const auto saved = settings;
    settings.minor_version = 5;
    log_capture capture;
    gl_test_window test_window;
    settings = saved;
    KELO_REQUIRE_GL_WINDOW(test_window);
    EXPECT_EQ(capture.count_containing("using generic one"), 0);
    EXPECT_GE(gl_version(), 45);
}

TEST(gl_context_sdl, init_succeeds_without_swap_control_and_only_logs_it)
{
    log_capture capture;
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);  // init answered true
    auto& context = test_window.context();
    const int unavailable = capture.count_containing("init() : swap control unavailable : ");
    // Whether swap control exists depends on the driver, so the answer of set_vsync decides what
    // init should have logged: nothing, or one line.
    if (context.set_vsync(false)) {
        EXPECT_EQ(unavailable, 0);
    } else {
        EXPECT_EQ(unavailable, 1);
        EXPECT_FALSE(context.vsync());
    }
}

TEST(gl_context_sdl, a_command_posted_from_another_thread_runs_on_the_gl_thread_at_the_next_swap)
{
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);
    auto& context = test_window.context();

    std::vector<std::string> order;
    std::thread::id ran_on;
    // The hook marks the moment before the swap in the same list as the command, which makes their
    // order visible.
    const std::uint64_t hook = gl_hooks::instance()->add_hook(gl_hooks::event_before_swap,
                                                              [&](std::uint32_t) { order.push_back("hook 2"); });
    std::thread poster([&] {
        context.post_command([&] {
            ran_on = std::this_thread::get_id();
            order.push_back("command");
        });
    });
    // After the join the poster no longer touches the queue or the list, so the list can be read
    // here without a lock.
    poster.join();
    EXPECT_TRUE(order.empty());  // posting runs nothing

    EXPECT_TRUE(context.swap_buffers());
    // The queue is emptied before the hooks run, so a hook can count on the posted work being
    // done.
    EXPECT_EQ(order, (std::vector<std::string>{"command", "hook 2"}));
    EXPECT_EQ(ran_on, std::this_thread::get_id());

    order.clear();
    EXPECT_TRUE(context.swap_buffers());  // commands run once
    EXPECT_EQ(order, (std::vector<std::string>{"hook 2"}));
    // The hook refers to local variables and would outlive them in the singleton if it stayed.
    gl_hooks::instance()->remove_hook(hook);
}

TEST(gl_context_sdl, work_posted_by_id_runs_in_that_context_and_is_dropped_once_it_is_gone)
{
    gl_test_window first;
    KELO_REQUIRE_GL_WINDOW(first);
    auto second = std::make_unique<gl_test_window>();
    ASSERT_TRUE(second->ready());
    const std::uint64_t first_id = first.context().get_id();
    const std::uint64_t second_id = second->context().get_id();
    EXPECT_NE(first_id, 0u);
    EXPECT_NE(first_id, second_id);
    EXPECT_EQ(gl_context::get_current_context_id(), second_id);

    // Posted from another thread, it runs where the context is current.
    std::vector<std::uint64_t> ran_in;
    std::thread poster([&] {
        EXPECT_TRUE(gl_context::post_command(first_id, [&] { ran_in.push_back(gl_context::get_current_context_id()); }));
    });
    poster.join();
    // second is current, so its work runs within this call, while the earlier post to first is
    // still waiting.
    gl_context::run_in_context(second_id, [&] { ran_in.push_back(gl_context::get_current_context_id()); });
    EXPECT_EQ(ran_in, (std::vector<std::uint64_t>{second_id}));
    // Making first current runs its queue, and the id recorded there shows that the switch came
    // before the work.
    ASSERT_TRUE(first.context().make_current());
    EXPECT_EQ(ran_in, (std::vector<std::uint64_t>{second_id, first_id}));

    // Gone: nothing runs, nothing is reported, and the work is let go.
    second.reset();
    log_capture capture;
    // The token moves into the posted work, which then holds the only strong reference. The weak
    // pointer has expired only if the refused work was destroyed and not stored somewhere.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    EXPECT_FALSE(gl_context::post_command(second_id, [token = std::move(token)] { ADD_FAILURE(); }));
    EXPECT_TRUE(watch.expired());
    gl_context::run_in_context(second_id, [] { ADD_FAILURE(); });
    // No context has the id 0, so such a post is refused just like one for a context that is gone.
    EXPECT_FALSE(gl_context::post_command(0, [] { ADD_FAILURE(); }));
    // Runs the queue of first, to show that the refused work was not moved to another context.
    ASSERT_TRUE(first.context().swap_buffers());
    EXPECT_TRUE(capture.take().empty());

    // A new context never takes an old id.
    gl_test_window third;
    ASSERT_TRUE(third.ready());
    // Were ids reused, late work meant for second would run in third.
    EXPECT_GT(third.context().get_id(), second_id);
}

TEST(gl_context_sdl, commands_also_run_at_make_current_and_release_current_and_later_posts_wait)
{
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);
    auto& context = test_window.context();

    std::vector<std::string> ran;
    context.post_command([&] {
        ran.push_back("first");
        // Posted while the queue runs: waits for the next run.
        context.post_command([&] { ran.push_back("second"); });
    });
    EXPECT_TRUE(context.release_current());
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(context.make_current());
    // The nested command ran at the second switch, and the first did not run again.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST(gl_context_sdl, swap_triggers_events_2_3_4_and_destroy_triggers_5_with_the_context_current)
{
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);
    auto& context = test_window.context();

    std::vector<std::uint32_t> events;
    bool current_at_destroy = false;
    std::vector<std::uint64_t> hooks;
    // One hook for each event number, all writing to the same list, so both the order and any
    // repeat show up.
    for (std::uint32_t event : {2u, 3u, 4u, 5u})
        hooks.push_back(gl_hooks::instance()->add_hook(event, [&](std::uint32_t e) {
            events.push_back(e);
            // Objects of a context can only be deleted while it is current, so listeners to its
            // destruction depend on this. Both the wrapper and SDL are asked.
            if (e == gl_hooks::event_context_destroy)
                current_at_destroy = gl_context::get_current_context() == &context &&
                                     SDL_GL_GetCurrentContext() == context.get_render_context();
        }));

    context.swap_buffers();
    EXPECT_EQ(events, (std::vector<std::uint32_t>{2, 3, 4}));

    events.clear();
    context.release_current();  // destroy makes it current itself
    context.destroy();
    EXPECT_EQ(events, (std::vector<std::uint32_t>{5}));
    EXPECT_TRUE(current_at_destroy);
    EXPECT_EQ(context.get_render_context(), nullptr);
    EXPECT_EQ(gl_context::get_current_context(), nullptr);
    EXPECT_FALSE(gl_context::is_current_context_main());

    events.clear();
    context.destroy();  // a second destroy does nothing
    EXPECT_TRUE(events.empty());
    for (auto id : hooks)
        gl_hooks::instance()->remove_hook(id);
}

TEST(gl_context_sdl, destroying_one_context_gives_the_thread_back_its_current_one)
{
    gl_test_window first;
    KELO_REQUIRE_GL_WINDOW(first);
    gl_test_window second;
    ASSERT_TRUE(second.ready());
    EXPECT_EQ(gl_context::get_current_context(), &second.context());

    // second has to become current for its own destruction; afterwards the thread must be back on
    // first and not left without a context.
    first.context().make_current();
    second.context().destroy();
    EXPECT_EQ(gl_context::get_current_context(), &first.context());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), first.context().get_render_context());
}

TEST(gl_context_sdl, a_second_context_starts_glew_and_reads_the_limits_only_once)
{
    gl_test_window first;
    KELO_REQUIRE_GL_WINDOW(first);
    // Starts after the first window, whose own start-up messages would otherwise be counted.
    log_capture capture;
    gl_test_window second;
    ASSERT_TRUE(second.ready());
    EXPECT_EQ(capture.count_containing("GLEW initialized successfully"), 0);
    // False means that nothing was started by this call, since GLEW was running already.
    EXPECT_FALSE(kelo::gl::start_glew());
    EXPECT_EQ(capture.count_containing("GL - Max texture size"), 0);
}

TEST(gl_context_sdl, a_command_sent_after_destroy_is_dropped_with_an_error)
{
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);
    auto& context = test_window.context();
    context.destroy();
    log_capture capture;
    bool ran = false;
    // The command is not kept for later: the call logs an error and lets it go.
    context.post_command([&] { ran = true; });
    EXPECT_EQ(capture.count_containing("Command sent to an invalid gl_context."), 1);
    EXPECT_FALSE(ran);
}

TEST(gl_context_sdl, destroy_without_init_changes_nothing)
{
    log_capture capture;
    int destroyed = 0;
    const std::uint64_t hook =
        gl_hooks::instance()->add_hook(gl_hooks::event_context_destroy, [&](std::uint32_t) { ++destroyed; });
    {
        // The scope ends in the destructor, so neither the explicit destroy nor the implicit one
        // may trigger the event or log anything.
        kelo::gl::gl_context_sdl context;
        context.destroy();
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(capture.take().empty());
    gl_hooks::instance()->remove_hook(hook);
}

TEST(gl_context_sdl, the_window_format_is_the_usual_one_and_other_types_are_probed)
{
    std::string reason;
    // choose_pixel_format is called without a window here, so the display is checked by hand.
    if (!kelo::test::display_available(&reason))
        GTEST_SKIP() << reason;
    EXPECT_EQ(kelo::gl::gl_window_sdl::choose_pixel_format(0), -1);
    for (int type : {1, 2, 3}) {
        log_capture capture;
        const int format = kelo::gl::gl_window_sdl::choose_pixel_format(type);
        // For these types -1 means that the probe failed, which must be logged once; for type 0
        // above it is the expected answer. A successful probe gives the type back as the format.
        if (format == -1) {
            EXPECT_EQ(capture.count_containing("OPENGL FAILED to find a suitable pixel_format for context_type: " +
                                               std::to_string(type)),
                      1);
        } else {
            EXPECT_EQ(format, type);
        }
    }
}

}  // namespace
