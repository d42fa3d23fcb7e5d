/*
 * Pins down the contract between a signal and the handles that connect() returns: a listener stays
 * connected while its handle lives, and destroying the handle disconnects it. The first tests work
 * on one thread, from plain emission up to listeners that drop handles, connect or emit again
 * while an emission is still running. The last two set threads against each other, emitting during
 * disconnection and destroying a signal along with its handles. They start behind a barrier so
 * that the contended steps have a chance to overlap.
 */
#include "kelo/signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelo::connection_ptr;

TEST(signal, emitting_without_listeners_does_nothing)
{
    kelo::signal<int> changed;
    changed(3);
    EXPECT_EQ(changed.get_listener_count(), 0u);
}

TEST(signal, every_listener_gets_the_arguments_by_reference)
{
    kelo::signal<int&, const std::string&> sig;
    std::vector<std::string> seen;
    // The handle has to be kept: a discarded one would be destroyed at once and take the listener
    // with it before the emission.
    auto first = sig.connect([&](int& value, const std::string& text) {
        seen.push_back(text);
        ++value;
    });
    auto second = sig.connect([&](int& value, const std::string& text) {
        seen.push_back(text);
        ++value;
    });
    int value = 0;
    // Both listeners increment the caller's own int, 0 to 2; had each received a copy, it would
    // still be 0.
    sig(value, std::string("hello"));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"hello", "hello"}));
}

TEST(signal, a_destroyed_handle_disconnects_its_listener)
{
    kelo::signal<> sig;
    int calls = 0;
    auto connection = sig.connect([&] { ++calls; });
    sig();
    connection.reset();
    sig();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sig.get_listener_count(), 0u);
}

TEST(signal, a_handle_that_outlives_its_signal_is_harmless)
{
    auto sig = std::make_unique<kelo::signal<int>>();
    int calls = 0;
    auto connection = sig->connect([&](int) { ++calls; });
    (*sig)(1);
    sig.reset();
    connection.reset();  // must neither touch the dead signal nor crash
    EXPECT_EQ(calls, 1);
}

TEST(signal, a_listener_that_disconnects_itself_keeps_its_state_until_it_returns)
{
    kelo::signal<> sig;
    connection_ptr self;
    auto counter = std::make_shared<int>(0);
    int later_listener_calls = 0;
    // The listener drops its own handle and then uses what it captured.
    self = sig.connect([&self, counter] {
        // This destroys the handle of the function that is now running. The captured counter is
        // used only afterwards, so the function object must stay alive until the call returns.
        self.reset();
        ++*counter;
    });
    auto other = sig.connect([&] { ++later_listener_calls; });
    sig();
    sig();
    // The first emission runs both listeners and the second only the other one, hence 1 and 2.
    EXPECT_EQ(*counter, 1);
    EXPECT_EQ(later_listener_calls, 2);
    EXPECT_EQ(sig.get_listener_count(), 1u);
}

TEST(signal, a_listener_may_disconnect_another_during_an_emission)
{
    kelo::signal<> sig;
    std::vector<connection_ptr> handles(3);
    std::vector<int> calls(3, 0);
    // Whichever runs first drops the other two: the others are not called.
    for (int i = 0; i < 3; ++i)
        handles[i] = sig.connect([&, i] {
            ++calls[i];
            for (int k = 0; k < 3; ++k)
                if (k != i)
                    handles[k].reset();
        });
    sig();
    // The sum is checked, not one element, so the result does not depend on the calling order. The
    // survivor keeps its own handle, so the second emission adds exactly one call.
    EXPECT_EQ(calls[0] + calls[1] + calls[2], 1);
    sig();
    EXPECT_EQ(calls[0] + calls[1] + calls[2], 2);
    EXPECT_EQ(sig.get_listener_count(), 1u);
}

TEST(signal, a_listener_that_owns_another_handle_releases_it_safely)
{
    kelo::signal<> sig;
    int inner_calls = 0;
    auto inner = std::make_shared<connection_ptr>(sig.connect([&] { ++inner_calls; }));
    // Destroying the outer function object destroys the inner handle.
    auto outer = sig.connect([inner] {});
    // The outer function's captured copy is now the sole owner of the inner handle, so the inner
    // listener still hears the next emission.
    inner.reset();
    sig();
    // One disconnection sets off another on the same signal. Destroying the function under a
    // non-recursive lock of the signal would deadlock here.
    outer.reset();
    sig();
    EXPECT_EQ(inner_calls, 1);
    EXPECT_EQ(sig.get_listener_count(), 0u);
}

TEST(signal, a_listener_may_emit_again_and_connect)
{
    kelo::signal<int> sig;
    std::vector<int> depths;
    std::vector<connection_ptr> added;
    auto connection = sig.connect([&](int depth) {
        depths.push_back(depth);
        // Only depth 0 emits again, so the recursion ends after one level.
        if (depth == 0) {
            added.push_back(sig.connect([](int) {}));
            sig(1);
        }
    });
    sig(0);
    ASSERT_GE(depths.size(), 2u);
    EXPECT_EQ(depths[0], 0);
    EXPECT_EQ(depths[1], 1);
    EXPECT_EQ(sig.get_listener_count(), 2u);
}

TEST(signal, a_disconnected_listener_is_never_called_again_from_other_threads)
{
    kelo::signal<int> sig;
    constexpr int emitters = 8;
    std::atomic<bool> stop{false};
    std::atomic<int> late_calls{0};
    std::atomic<long> total_calls{0};
    // The eight emitters and this thread make nine arrivals.
    std::barrier go(emitters + 1);

    std::vector<std::thread> threads;
    for (int i = 0; i < emitters; ++i)
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            while (!stop.load())
                sig(i);
        });

    go.arrive_and_wait();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    int rounds = 0;
    // Runs for at least 300 ms and at least 100 rounds, so a slow machine also gets enough
    // disconnections.
    while (std::chrono::steady_clock::now() < until || rounds < 100) {
        // Each round has its own flag, co-owned by the function, so it lives as long as either
        // needs it.
        auto disconnected = std::make_shared<std::atomic<bool>>(false);
        auto connection = sig.connect([&, disconnected](int) {
            if (disconnected->load())
                late_calls.fetch_add(1);
            total_calls.fetch_add(1);
        });
        std::this_thread::yield();
        // For the test to hold, this must not return while another thread is inside the function:
        // a call that had begun but not yet read the flag would count as late.
        connection.reset();
        // Once the handle is gone its function never runs again.
        disconnected->store(true);
        ++rounds;
    }
    stop.store(true);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(late_calls.load(), 0);
    EXPECT_EQ(sig.get_listener_count(), 0u);
}

TEST(signal, a_signal_and_its_handles_may_die_on_different_threads)
{
    // Whether the two destructions overlap is a matter of timing, so the race is repeated. Nothing
    // is expected in words: the test passes when no round crashes or hangs.
    for (int round = 0; round < 200; ++round) {
        auto sig = std::make_unique<kelo::signal<>>();
        std::vector<connection_ptr> handles;
        for (int i = 0; i < 4; ++i)
            handles.push_back(sig->connect([] {}));
        std::barrier go(2);
        std::thread other([&] {
            go.arrive_and_wait();
            handles.clear();
        });
        go.arrive_and_wait();
        sig.reset();
        other.join();
    }
}

}  // namespace
