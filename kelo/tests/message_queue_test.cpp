/*
 * Checks message_queue as a blocking queue between threads: enqueue adds an entry, dequeue waits
 * up to the set timeout and tells by its result whether it got one, and clear empties the queue
 * even under a waiting consumer. Tests that expect an entry use the long guard timeout, and those
 * that expect none use 20 ms, since they must sit the wait out.
 */
#include "kelo/threading/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

using kelo::threading::message_queue;

// Long enough never to expire in a passing run; short enough that a fault
// fails the test instead of hanging it.
constexpr std::uint32_t guard_timeout_ms = 10000;

TEST(message_queue, more_than_1024_entries_are_all_taken_without_later_enqueues)
{
    message_queue<std::string> queue;
    queue.set_timeout_ms(guard_timeout_ms);
    // One entry more than 1024, all queued before the first is taken, so no later enqueue can help
    // a stuck one along.
    for (int i = 0; i < 1025; ++i)
        queue.enqueue(std::to_string(i));
    std::string out;
    for (int i = 0; i < 1025; ++i) {
        // Ends the test at the first failure. Going on would cost another ten seconds for each
        // entry that does not come.
        ASSERT_TRUE(queue.dequeue(out)) << i;
        EXPECT_EQ(out, std::to_string(i));
    }
    EXPECT_EQ(queue.size(), 0u);
}

TEST(message_queue, an_empty_queue_times_out_with_an_empty_value)
{
    message_queue<std::string> queue;
    // The default is the largest signed 32-bit value, about 24.8 days in milliseconds, so a queue
    // without a set timeout waits practically for ever.
    EXPECT_EQ(queue.get_timeout_ms(), 2147483647u);
    queue.set_timeout_ms(20);
    // A value is put in first to show that a timed-out dequeue resets the output and does not
    // leave the old content there.
    std::string out = "left over";
    EXPECT_FALSE(queue.dequeue(out));
    EXPECT_EQ(out, "");
}

TEST(message_queue, a_waiting_consumer_gets_an_entry_enqueued_later)
{
    message_queue<std::string> queue;
    queue.set_timeout_ms(guard_timeout_ms);
    auto consumer = std::async(std::launch::async, [&] {
        std::string out;
        const bool got = queue.dequeue(out);
        return got ? out : std::string("<none>");
    });
    // The consumer may or may not be waiting by now. Both orders must deliver the entry.
    queue.enqueue("late");
    EXPECT_EQ(consumer.get(), "late");
}

TEST(message_queue, clear_drops_pending_entries_and_their_counts)
{
    message_queue<std::string> queue;
    for (int i = 0; i < 3; ++i)
        queue.enqueue("old");
    queue.clear();
    // The next dequeue is meant to time out, so the wait is short. It would return early if clear
    // had dropped the entries but left their count behind.
    queue.set_timeout_ms(20);
    std::string out;
    EXPECT_FALSE(queue.dequeue(out));
    queue.set_timeout_ms(guard_timeout_ms);
    queue.enqueue("new");
    ASSERT_TRUE(queue.dequeue(out));
    EXPECT_EQ(out, "new");
    EXPECT_EQ(queue.size(), 0u);
}

TEST(message_queue, clear_while_a_consumer_waits_leaves_it_waiting_for_the_next_entry)
{
    // Repeated so that the clear lands both before and during the wait.
    for (int round = 0; round < 50; ++round) {
        message_queue<std::string> queue;
        queue.set_timeout_ms(guard_timeout_ms);
        std::atomic<bool> about_to_wait{false};
        auto consumer = std::async(std::launch::async, [&] {
            std::string out;
            about_to_wait.store(true);
            const bool got = queue.dequeue(out);
            return got ? out : std::string("<none>");
        });
        // The flag is raised just before dequeue, so the clear falls close to the start of the
        // wait, on either side of it.
        while (!about_to_wait.load())
            std::this_thread::yield();
        queue.clear();
        queue.enqueue("after clear");
        EXPECT_EQ(consumer.get(), "after clear");
    }
}

TEST(message_queue, entries_from_many_producers_all_arrive_once)
{
    message_queue<int> queue;
    queue.set_timeout_ms(guard_timeout_ms);
    constexpr int producers = 4;
    constexpr int per_producer = 2000;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            // Every number from 0 to 7999 is queued once: producer 3 with i = 5 sends 6005. The
            // number is also the index into seen, so a lost entry leaves a 0 there and a doubled
            // one a 2.
            for (int i = 0; i < per_producer; ++i)
                queue.enqueue(p * per_producer + i);
        });
    std::vector<int> seen(producers * per_producer, 0);
    int out = 0;
    for (int i = 0; i < producers * per_producer; ++i) {
        ASSERT_TRUE(queue.dequeue(out));
        ++seen[static_cast<std::size_t>(out)];
    }
    for (auto& t : threads)
        t.join();
    for (int count : seen)
        EXPECT_EQ(count, 1);
}

}  // namespace
