/*
 * Checks how singletons are built, handed out and destroyed, using small local classes whose
 * constructors and destructors record that they ran. The cases cover racing, re-entrant and
 * throwing construction, the order of a full shutdown, and the removal of a single instance; two
 * short tests of the directory registry and the named object follow. Instances belong to the
 * process and outlast the test that made them. The cases that shut down every singleton therefore
 * run in a child process and report through its exit code.
 */
#include "kelo/directory_registry.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_manager.h"
#include "kelo/named_object.h"
#include "kelo/singleton.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace {

// Atomic, because a failure of the guarantee would mean several constructors incrementing it at
// once.
std::atomic<int> raced_constructions{0};

class raced : public kelo::singleton<raced> {
    // The constructor is private, so the base needs friendship to build the object.
    friend class kelo::singleton<raced>;
    raced() { raced_constructions.fetch_add(1); }
};

TEST(singleton, racing_threads_build_one_instance)
{
    constexpr int thread_count = 8;
    // Only the workers meet here; the main thread goes straight on to join them.
    std::barrier start(thread_count);
    std::vector<raced*> seen(thread_count);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes its own element of a vector that already has its full size, so no
            // lock is needed, and the joins make the writes visible to the checks.
            seen[i] = raced::instance();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(raced_constructions.load(), 1);
    for (auto* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(kelo::singleton<raced>::instance(), seen[0]);
}

int reentrant_constructions = 0;
class reentrant : public kelo::singleton<reentrant> {
public:
    reentrant* inner = nullptr;

private:
    friend class kelo::singleton<reentrant>;
    reentrant()
    {
        ++reentrant_constructions;
        // The object is not finished yet, so this call yields null instead of recursing into a
        // second construction. The assertion below then fails on purpose: it logs its message and
        // construction goes on.
        inner = instance();
        KELO_ASSERT(inner != nullptr, "reported while building");
    }
};

TEST(singleton, a_constructor_that_reaches_its_own_instance_builds_no_second_one)
{
    // Has to come before the first instance() call, because its constructor discards whatever was
    // logged until then.
    kelo::test::log_capture capture;
    auto* outer = reentrant::instance();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->inner, nullptr);
    EXPECT_EQ(reentrant_constructions, 1);
    EXPECT_EQ(capture.count_containing("reported while building"), 1);
}

int throwing_attempts = 0;
class throwing_once : public kelo::singleton<throwing_once> {
    friend class kelo::singleton<throwing_once>;
    throwing_once()
    {
        // Counted before the throw: attempt 1 throws, attempt 2 completes, so the two calls in the
        // test leave the counter at 2.
        if (++throwing_attempts == 1)
            throw std::runtime_error("first attempt fails");
    }
};

TEST(singleton, a_throwing_constructor_leaves_nothing_and_a_later_call_retries)
{
    EXPECT_THROW(throwing_once::instance(), std::runtime_error);
    EXPECT_NE(throwing_once::instance(), nullptr);
    EXPECT_EQ(throwing_attempts, 2);
}

// Filled by the destructors below, so its order is the order of destruction.
std::vector<std::string> destruction_order;
class first_made : public kelo::singleton<first_made> {
    friend class kelo::singleton<first_made>;
    first_made() = default;
    ~first_made() { destruction_order.push_back("first"); }
};
class second_made : public kelo::singleton<second_made> {
    friend class kelo::singleton<second_made>;
    second_made() = default;
    ~second_made() { destruction_order.push_back("second"); }
};

// Body of a child process: exits with 0 only if both the order of destruction and the state after
// the shutdown are right.
void shut_down_and_exit()
{
    kelo::log_manager::instance();
    first_made::instance();
    second_made::instance();
    kelo::destroy_singletons();
    const bool ordered = destruction_order == std::vector<std::string>{"second", "first"};
    // After a full shutdown instance() gives null and builds nothing new, unlike after
    // destroy_instance().
    const bool closed = first_made::instance() == nullptr && kelo::log_manager::instance() == nullptr;
    // Logging without a manager must do no harm: a crash here would replace the exit code the test
    // waits for.
    kelo::INFO << "lost after shutdown";
    std::exit(ordered && closed ? 0 : 1);
}

TEST(singleton, shutdown_destroys_newest_first_and_the_log_manager_last)
{
    // In a child, so that the rest of this process keeps its singletons.
    EXPECT_EXIT(shut_down_and_exit(), testing::ExitedWithCode(0), "");
}

// Made before the log manager, so a shutdown by creation order alone would
// destroy it after the log manager, and its last words would be lost.
class made_before_the_log_manager : public kelo::singleton<made_before_the_log_manager> {
public:
    // Static, so the result can still be read after the destructor that sets it has run.
    static inline bool logged_to_a_live_manager = false;

private:
    friend class kelo::singleton<made_before_the_log_manager>;
    made_before_the_log_manager() = default;
    ~made_before_the_log_manager()
    {
        // Null here means the manager went first; the flag then stays false and the child exits
        // with 1.
        auto* manager = kelo::log_manager::instance();
        if (!manager)
            return;
        kelo::WARNING << "going";
        // Finding the message among the pending ones proves that a live manager received it.
        for (const auto& message : manager->take_pending())
            logged_to_a_live_manager = logged_to_a_live_manager || message.message == "going";
    }
};

void make_a_singleton_before_the_log_manager_then_shut_down()
{
    // The manager may already exist in this process. Removing it first makes sure it is created
    // second, which is the order under test.
    kelo::singleton<kelo::log_manager>::destroy_instance();
    made_before_the_log_manager::instance();
    auto* manager = kelo::log_manager::instance();
    // A code of its own tells a manager that was not rebuilt from a wrong shutdown, which gives 1.
    if (!manager)
        std::exit(2);
    kelo::destroy_singletons();
    std::exit(made_before_the_log_manager::logged_to_a_live_manager && kelo::log_manager::instance() == nullptr ? 0
                                                                                                                 : 1);
}

TEST(singleton, the_log_manager_outlives_a_singleton_made_before_it)
{
    EXPECT_EXIT(make_a_singleton_before_the_log_manager_then_shut_down(), testing::ExitedWithCode(0), "");
}

TEST(singleton, destroy_instance_deletes_and_a_later_call_rebuilds)
{
    auto* first = second_made::instance();
    ASSERT_NE(first, nullptr);
    // Drops entries left by earlier destructions, so that the comparison sees this one alone.
    destruction_order.clear();
    kelo::singleton<second_made>::destroy_instance();
    EXPECT_EQ(destruction_order, std::vector<std::string>{"second"});
    EXPECT_NE(second_made::instance(), nullptr);
}

TEST(directory_registry, missing_keys_read_empty_without_being_added)
{
    auto* registry = kelo::directory_registry::instance();
    // The read comes before has_directory() on purpose: a lookup that inserted the missing key
    // would show up in the next check.
    EXPECT_EQ(registry->get_directory(kelo::directory_registry::records_key), "");
    EXPECT_FALSE(registry->has_directory(kelo::directory_registry::records_key));
    registry->set_directory(kelo::directory_registry::skin_key, "./skin");
    registry->set_directory(kelo::directory_registry::skin_key, "/opt/skin");
    // The plain number reaches the entry stored under skin_key, which pins that key's value to 2.
    // The second set_directory() has replaced the first path.
    EXPECT_EQ(registry->get_directory(2), "/opt/skin");
}

TEST(named_object, keeps_its_name_and_hooks_do_nothing)
{
    // Overrides one hook only: on_open() runs the inherited version, and on_close() shows that a
    // call through the base reference reaches the override.
    struct program : kelo::named_object {
        program() : named_object("interface") {}
        int closed = 0;
        void on_close() override { ++closed; }
    };
    program p;
    kelo::named_object& base = p;
    base.on_open();
    base.on_close();
    EXPECT_EQ(p.get_name(), "interface");
    EXPECT_EQ(p.closed, 1);
}

}  // namespace
