// The queue's rest on the window system's own wait: what ends it.
#include "kelo/gl/gl_platform.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/sdl/gl_window_sdl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/system/win32_messages.h"
#include "kelo/tests/support/hang_guard.h"
#include "kelo/tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelo {
namespace {

using kelo::gl::message_queue;
using kelo::gl::window_message;

class message_queue_sdl_test : public testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        if (!test::display_available(&reason))
            GTEST_SKIP() << reason;
        message_queue::destroy_instance();
        // SDL waits on the window system only while it has a window.
        window_ = std::make_unique<gl::gl_window_sdl>("rest", 0, 0, 64, 64, ws_popup, false);
        ASSERT_TRUE(window_->is_valid());
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // The platform's own pump, telling the test once it is asked for events.
        queue().set_event_pump([this](int wait_ms) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                pumped_ = true;
            }
            pumped_changed_.notify_all();
            return gl::platform::pump_events(wait_ms);
        });
    }
    void TearDown() override
    {
        window_.reset();
        message_queue::destroy_instance();
    }

    message_queue& queue() { return *message_queue::instance(); }

    // On another thread: once the main thread has asked for events, acts.
    std::thread once_resting(const std::function<void()>& act)
    {
        return std::thread([this, act] {
            std::unique_lock<std::mutex> lock(mutex_);
            pumped_changed_.wait(lock, [this] { return pumped_; });
            lock.unlock();
            act();
        });
    }

    // Rests, with no limit, until a message of that kind comes; what comes
    // before it is dropped. Still resting after hang_limit, the test fails.
    void rest_until(std::uint32_t kind, std::chrono::milliseconds hang_limit = std::chrono::seconds(10))
    {
        const test::hang_guard guard("a rest for message " + std::to_string(kind), hang_limit);
        for (;;) {
            queue().wait(-1);
            window_message next;
            while (queue().size() > 0) {
                queue().get(next);
                if (next.message == kind)
                    return;
            }
        }
    }

    std::unique_ptr<gl::gl_window_sdl> window_;
    std::mutex mutex_;
    std::condition_variable pumped_changed_;
    bool pumped_ = false;
};

TEST_F(message_queue_sdl_test, a_message_posted_from_another_thread_ends_the_window_systems_wait)
{
    window_message close;
    close.message = wm_close;
    std::thread poster = once_resting([this, close] { queue().post(close); });
    rest_until(wm_close);
    poster.join();
}

TEST_F(message_queue_sdl_test, a_terminate_request_ends_the_window_systems_wait_with_a_quit)
{
    struct sigaction handler {};
    ::sigaction(SIGTERM, nullptr, &handler);
    if (handler.sa_handler == SIG_DFL)
        GTEST_SKIP() << "SDL keeps no handler for SIGTERM in this process";
    const pthread_t main_thread = ::pthread_self();
    std::thread terminator = once_resting([main_thread] { ::pthread_kill(main_thread, SIGTERM); });
    rest_until(wm_quit);
    terminator.join();
}

// What the thread's system call is now: its number, -1 when it runs, or
// none where the system does not say.
std::optional<long> system_call_of(pid_t thread)
{
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string first;
    if (!(file >> first))
        return std::nullopt;
    return first == "running" ? -1 : std::stol(first);
}

// The thread sleeps in the system's wait for a file to be readable.
bool sleeps_in_poll(pid_t thread)
{
    const std::optional<long> call = system_call_of(thread);
#if defined(SYS_poll)
    if (call == SYS_poll)
        return true;
#endif
    return call == SYS_ppoll;
}

TEST_F(message_queue_sdl_test, a_terminate_request_that_lands_as_the_wait_begins_ends_it_within_5_s)
{
    struct sigaction handler {};
    ::sigaction(SIGTERM, nullptr, &handler);
    if (handler.sa_handler == SIG_DFL)
        GTEST_SKIP() << "SDL keeps no handler for SIGTERM in this process";
    const auto main_thread = static_cast<pid_t>(::syscall(SYS_gettid));
    if (!system_call_of(main_thread))
        GTEST_SKIP() << "the system does not say what a thread waits in";
    // The request is taken on another thread: nothing interrupts the main
    // thread's wait, as when the request lands just before the wait begins.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &terminate, &before);
    std::thread terminator = once_resting([main_thread, terminate] {
        if (!test::wait_until([main_thread] { return sleeps_in_poll(main_thread); }))
            ADD_FAILURE() << "the main thread never slept in the window system's wait";
        ::pthread_sigmask(SIG_UNBLOCK, &terminate, nullptr);
        ::raise(SIGTERM);
    });
    // The wait's longest slice, 5 s, and a margin far above any machine's delay.
    rest_until(wm_quit, std::chrono::seconds(15));
    terminator.join();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST_F(message_queue_sdl_test, while_a_button_is_held_a_wait_ends_within_a_frame_to_look_for_its_release)
{
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = window_->get_handle();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.clicks = 1;
    press.button.x = 10;
    press.button.y = 10;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    rest_until(wm_lbuttondown);
    // Nothing more comes from the window system; the pointer it reports has
    // no button down, so the release went elsewhere.
    rest_until(wm_lbuttonup);
}

}  // namespace
}  // namespace kelo
