/*
 * Drives the networked repository through measuring, ticking, purging, disabling and thread usage
 * reports. make_repository switches the manager's timers off, so a period closes only when a test
 * calls on_tick or runs the frame job. Each measuring thread gets its own tree in the thread map,
 * and data_of fetches it as a shared pointer, so a test can still inspect a tree that a purge has
 * dropped. Profiler ids are made from the path of server name, thread id and open scopes, which is
 * why a scope gets the same id again in a new tree.
 */
#include "kelo/monitoring/profiler_repository_v2.h"

#include "kelo/monitoring/profiler_id.h"
#include "kelo/network/tests/support/loopback.h"
#include "kelo/system/platform.h"
#include "kelo/outside_text.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kelo::monitoring {
namespace {

using kelo::network::server_info;
using kelo::network::test::free_port;
using kelo::test::log_capture;

// Hands out the lists a test scripts, one per read.
class scripted_thread_times : public thread_times_source {
public:
    // One scripted read: the outcome and the threads handed out with it. The failing answers in
    // these tests carry an empty list.
    struct answer {
        result outcome = result::ok;
        std::vector<thread_times> threads;
    };

    // Keeps a reference, so the deque must outlive the source and the repository that owns it. The
    // shared deque also lets a test count the reads that are still left.
    explicit scripted_thread_times(std::deque<answer>& answers) : answers_(answers) {}

    result read(std::vector<thread_times>& out) override
    {
        // Cleared first, so that a caller who reuses the vector does not see an earlier list after
        // a failed read.
        out.clear();
        // An unscripted extra read counts as a failure, not as a successful read of an empty list.
        if (answers_.empty())
            return result::no_list;
        // Moved out before pop_front destroys the element it lives in.
        answer next = std::move(answers_.front());
        answers_.pop_front();
        out = std::move(next.threads);
        return next.outcome;
    }

private:
    std::deque<answer>& answers_;
};

// A networked repository whose mesh stays on the host and whose manager's
// jobs run only when a test calls them.
std::unique_ptr<profiler_repository_v2> make_repository(std::unique_ptr<thread_times_source> times = nullptr)
{
    auto repository = times ? std::make_unique<profiler_repository_v2>(std::move(times))
                            : std::make_unique<profiler_repository_v2>();
    profiler_network_manager& manager = *repository->get_manager();
    // Enabling the repository starts the manager, so timers, port and servers are settled before
    // the caller gets it.
    manager.set_timers_enabled(false);
    auto& mesh = manager.get_mesh_network();
    // Each repository asks for a port of its own, since one test has two of them running at once.
    mesh.set_port(free_port());
    mesh.set_multicast_ip("");
    // A is the local server and so the first part of each path; B serves as a destination in the
    // test that sends.
    repository->set_servers("A", {{"A", "127.0.0.1", false}, {"B", "127.0.0.2", false}});
    return repository;
}

// Gives null for a thread without a tree. The pointer is copied while the map is locked, and the
// copy keeps the tree alive after a purge, so comparing two such pointers really tells whether the
// tree is the same one.
std::shared_ptr<profiling_data> data_of(const profiler_repository_v2& repository, std::uint32_t thread_id)
{
    const auto lock = repository.get_thread_map()->lock();
    const auto& threads = repository.get_thread_map()->get_threads();
    const auto found = threads.find(thread_id);
    return found == threads.end() ? nullptr : found->second;
}

// On a thread with id 7, the argument for draw gives A\7\draw, and an empty one gives A\7, the
// path of the root. It uses the calling thread's id, so it must run on the thread that measures.
std::string thread_path(const std::string& below)
{
    return "A\\" + std::to_string(kelo::platform::get_thread_id()) + below;
}

TEST(profiler_repository_v2, while_off_it_measures_nothing)
{
    auto repository = make_repository();
    EXPECT_EQ(repository->start("draw", false), 0u);
    EXPECT_FALSE(repository->start(42u));
    repository->stop("draw");
    std::shared_ptr<profiling_data> data;
    EXPECT_FALSE(repository->get_thread_data(data));
    // A start while off must not even make an empty tree for the thread.
    EXPECT_TRUE(repository->get_thread_map()->get_threads().empty());
    EXPECT_FALSE(repository->get_manager()->is_running());
}

TEST(profiler_repository_v2, a_thread_measures_in_its_own_tree_under_the_local_server_name)
{
    auto repository = make_repository();
    repository->set_enabled(true);
    EXPECT_TRUE(repository->get_manager()->is_running());

    const std::uint32_t draw = repository->start("draw", false);
    EXPECT_EQ(draw, make_profiler_id(thread_path("\\draw")));
    // The id covers the whole nesting: swap is opened while draw is open, so draw is part of its
    // path.
    EXPECT_EQ(repository->start("swap", false), make_profiler_id(thread_path("\\draw\\swap")));
    repository->stop("swap");
    // A stop that names another profiler than the open one does nothing.
    repository->stop(12345u);
    repository->stop(draw);

    const auto data = data_of(*repository, kelo::platform::get_thread_id());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->get_root()->get_path(), thread_path(""));
    // Being back at the root shows that both scopes were closed and that the stray stop did not
    // move the thread's position.
    EXPECT_EQ(data->get_current_node(), data->get_root());
    EXPECT_EQ(data->get_node(draw)->get_profiler().get_cpu_stats().count, 1);

    // Starting by id opens the node that already exists, so its count goes from 1 to 2.
    EXPECT_TRUE(repository->start(draw));
    repository->stop(draw);
    EXPECT_EQ(data->get_node(draw)->get_profiler().get_cpu_stats().count, 2);
}

TEST(profiler_repository_v2, ticks_close_periods_and_a_purging_tick_drops_an_idle_thread)
{
    auto repository = make_repository();
    repository->set_enabled(true);
    const std::uint32_t draw = repository->start("draw", false);
    repository->stop(draw);
    const auto first = data_of(*repository, kelo::platform::get_thread_id());

    // A tick without purge closes the period only: the tree stays the same object while its count
    // falls from 1 to 0.
    repository->on_tick(false);
    EXPECT_EQ(data_of(*repository, kelo::platform::get_thread_id()), first);
    EXPECT_EQ(first->get_node(draw)->get_profiler().get_cpu_stats().count, 0);
    EXPECT_GT(repository->get_reset_time_ms(), 0.0);

    // The thread has no open scope and no disabled profiler, so nothing holds its tree back from
    // the purge.
    repository->on_tick(true);
    EXPECT_FALSE(data_of(*repository, kelo::platform::get_thread_id()));

    // The next start makes the thread's tree again, with the same ids.
    EXPECT_EQ(repository->start("draw", false), draw);
    repository->stop(draw);
    const auto second = data_of(*repository, kelo::platform::get_thread_id());
    ASSERT_TRUE(second);
    // The first tree is still held here, so its address cannot have been reused for the second.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->get_node(draw)->get_profiler().get_cpu_stats().count, 1);
}

TEST(profiler_repository_v2, a_thread_inside_a_scope_keeps_its_tree_through_a_purge)
{
    auto repository = make_repository();
    repository->set_enabled(true);
    const std::uint32_t outer = repository->start("outer", false);
    const auto data = data_of(*repository, kelo::platform::get_thread_id());

    // The scope is still open. Dropping the tree now would leave its stop without a node and put
    // the next start directly under a new root.
    repository->on_tick(true);
    EXPECT_EQ(data_of(*repository, kelo::platform::get_thread_id()), data);

    // Later calls land where the thread is, and its stop closes what it opened.
    EXPECT_EQ(repository->start("inner", false), make_profiler_id(thread_path("\\outer\\inner")));
    repository->stop("inner");
    repository->stop(outer);
    EXPECT_EQ(data->get_current_node(), data->get_root());
    // The call ends after the tick, so it is counted in the new period, as a single call.
    EXPECT_EQ(data->get_node(outer)->get_profiler().get_cpu_stats().count, 1);
    EXPECT_EQ(data->get_root()->get_children().size(), 1u);
}

// Reaches the tick through the manager's frame job, not by a direct on_tick, which checks the link
// between the two.
TEST(profiler_repository_v2, the_managers_tick_reaches_the_repository)
{
    auto repository = make_repository();
    repository->set_enabled(true);
    repository->stop(repository->start("draw", false));
    // The first tick of a manager purges.
    repository->get_manager()->run_frame_job();
    EXPECT_FALSE(data_of(*repository, kelo::platform::get_thread_id()));
}

TEST(profiler_repository_v2, threads_measure_through_frame_jobs_and_purges_without_losing_a_scope)
{
    auto repository = make_repository();
    repository->set_enabled(true);
    log_capture capture;
    std::atomic<bool> done{false};
    std::atomic<int> refused{0};
    std::atomic<int> misplaced{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Computed inside the thread, because the path holds the id of the thread that runs
            // this.
            const std::string outer_path = thread_path("\\outer");
            const std::uint32_t inner_id = make_profiler_id(outer_path + "\\inner");
            for (int i = 0; i < 2000; ++i) {
                // A purge may drop the tree between two scopes, never inside one.
                const std::uint32_t outer = repository->start("outer", false);
                refused += outer == 0 ? 1 : 0;
                // If the tree were dropped between the two starts, inner would land right under
                // the root with another id and count as misplaced.
                misplaced += repository->start("inner", false) == inner_id ? 0 : 1;
                repository->stop("inner");
                repository->stop(outer);
            }
        });
    }
    std::thread ticker([&] {
        while (!done) {
            repository->get_manager()->run_frame_job();
            repository->on_tick(true);
        }
    });
    for (auto& t : threads)
        t.join();
    // Set after the measuring threads are joined, so the purges can meet their scopes to the very
    // end; the ticker would otherwise never leave its loop.
    done = true;
    ticker.join();

    EXPECT_EQ(refused, 0);
    EXPECT_EQ(misplaced, 0);
    EXPECT_TRUE(capture.take().empty());
}

TEST(profiler_repository_v2, a_thread_measures_in_the_tree_of_each_repository_it_uses)
{
    const std::uint32_t thread_id = kelo::platform::get_thread_id();
    auto first = make_repository();
    first->set_enabled(true);
    const std::uint32_t outer = first->start("outer", false);
    first->stop(outer);
    const auto first_tree = data_of(*first, thread_id);

    // Another repository, used between two calls of the first, gets a tree
    // of its own; the first keeps measuring in its own.
    auto second = make_repository();
    second->set_enabled(true);
    const std::uint32_t draw = second->start("draw", false);
    // The second repository's scope is still open here. If the thread remembered its last tree
    // without regard to the repository, this start would land in the wrong tree and get another
    // id.
    EXPECT_EQ(first->start("outer", false), outer);
    second->stop(draw);
    first->stop(outer);
    const auto second_tree = data_of(*second, thread_id);
    ASSERT_TRUE(second_tree);
    EXPECT_NE(second_tree, first_tree);
    EXPECT_EQ(second_tree->get_node(draw)->get_profiler().get_cpu_stats().count, 1);
    // One call from before the second repository existed and one from after it.
    EXPECT_EQ(first_tree->get_node(outer)->get_profiler().get_cpu_stats().count, 2);

    // A repository made after one is gone starts from a tree of its own.
    second.reset();
    auto third = make_repository();
    third->set_enabled(true);
    EXPECT_EQ(third->start("draw", false), draw);
    third->stop(draw);
    const auto third_tree = data_of(*third, thread_id);
    ASSERT_TRUE(third_tree);
    // The thread, path and profiler id are the same as in the repository just destroyed, so only
    // the tree's address and the old count, still 1, tell that nothing leaked into the old tree.
    EXPECT_NE(third_tree, second_tree);
    EXPECT_EQ(second_tree->get_node(draw)->get_profiler().get_cpu_stats().count, 1);
}

TEST(profiler_repository_v2, disabling_a_profiler_counts_its_call_and_keeps_the_thread_from_purges)
{
    auto repository = make_repository();
    repository->set_enabled(true);
    const std::uint32_t thread_id = kelo::platform::get_thread_id();
    const std::uint32_t draw = repository->start("draw", false);
    const auto data = data_of(*repository, thread_id);

    // The scope is still open, so switching its profiler off ends the running call and counts it:
    // the count is 1 before any stop.
    repository->set_profiler_enabled(thread_id, draw, false);
    const profiler& timed = data->get_node(draw)->get_profiler();
    EXPECT_FALSE(timed.is_enabled());
    EXPECT_EQ(timed.get_cpu_stats().count, 1);
    repository->stop(draw);

    // The thread is idle now, but the disabled setting lives in the tree and would be lost with
    // it, so the purge must pass it by.
    repository->on_tick(true);
    EXPECT_EQ(data_of(*repository, thread_id), data);

    // Enabled again, the tree may go at the next purge.
    repository->set_profiler_enabled(thread_id, draw, true);
    repository->on_tick(true);
    EXPECT_FALSE(data_of(*repository, thread_id));
    // Unknown threads and profilers are ignored.
    repository->set_profiler_enabled(thread_id, draw, false);
    // The purge has just taken this thread's tree, so both ids name a thread without one.
    repository->set_profiler_enabled(thread_id + 1, draw, false);
}

TEST(profiler_repository_v2, a_thread_whose_root_is_disabled_is_left_as_it_is)
{
    auto repository = make_repository();
    repository->set_enabled(true);
    const std::uint32_t thread_id = kelo::platform::get_thread_id();
    const std::uint32_t draw = repository->start("draw", false);
    repository->stop(draw);
    const auto data = data_of(*repository, thread_id);
    // The root has a profiler with an id of its own and is switched off through the same call as
    // any other node.
    repository->set_profiler_enabled(thread_id, data->get_root()->get_profiler().get_id(), false);
    // Enabling a child again makes the tree purgeable; the root stays off.
    repository->set_profiler_enabled(thread_id, draw, true);

    repository->on_tick(true);
    EXPECT_EQ(data_of(*repository, thread_id), data);
    // A closed period would have set this to 0. It is still 1, so a disabled root holds its tree
    // back from resets as well as from purges.
    EXPECT_EQ(data->get_node(draw)->get_profiler().get_cpu_stats().count, 1);
}

TEST(profiler_repository_v2, profiling_stays_on_while_this_host_sends_to_others)
{
    auto repository = make_repository();
    repository->set_enabled(true);
    auto& mesh = repository->get_manager()->get_mesh_network();
    mesh.set_destination_enabled("A", "B", true);
    ASSERT_TRUE(mesh.is_sending());

    // The request has no effect while a destination is enabled: the others depend on the data this
    // host measures.
    repository->set_enabled(false);
    EXPECT_TRUE(repository->is_enabled());
    EXPECT_TRUE(repository->get_manager()->is_running());

    // A to B was the only destination, so the same request now goes through and stops the manager
    // too.
    mesh.set_destination_enabled("A", "B", false);
    repository->set_enabled(false);
    EXPECT_FALSE(repository->is_enabled());
    EXPECT_FALSE(repository->get_manager()->is_running());
}

// --- Thread usage ---

struct logged {
    kelo::log_level level;
    std::string module;
    std::string text;
    // Compares member by member, so a whole report can be checked as one vector, order included.
    bool operator==(const logged&) const = default;
};

// GoogleTest finds this function through the argument's namespace and uses it in failure messages,
// which would otherwise show the struct as raw bytes.
void PrintTo(const logged& l, std::ostream* out)
{
    *out << static_cast<int>(l.level) << " [" << l.module << "] \"" << l.text << "\"";
}

// Empties the capture, so each call returns what was logged since the one before.
std::vector<logged> take_logged(log_capture& capture)
{
    std::vector<logged> out;
    for (const auto& m : capture.take())
        out.push_back({m.level, m.module, m.message});
    return out;
}

// Pieces of a report go to the global.thread module at info level; a failed read is logged to
// global as an error instead.
logged thread_line(const std::string& text)
{
    return {kelo::log_level::info, "global.thread", text};
}

// Opens each successful report, even one that has no thread to list.
const logged usage_title = thread_line("profiler_repository_v2::get_thread_usage() :\n");

TEST(profiler_repository_v2, thread_usage_reports_each_threads_cpu_time_since_the_last_call)
{
    // Each thread is its id, the number the report prints first, and its CPU time in units of 100
    // ns. So 150000 becomes 15000000 ns, or 15 ms.
    std::deque<scripted_thread_times::answer> answers = {
        {thread_times_source::result::ok, {{7, 20, 150000}, {9, 10, 5}}},
        // 15 ms more for thread 7; thread 9 ended.
        {thread_times_source::result::ok, {{7, 20, 300000}}},
        // Thread 9's id came back, then a new thread took 7's id.
        {thread_times_source::result::ok, {{7, 21, 20000}, {9, 20, 123456789}}},
    };
    auto repository = make_repository(std::make_unique<scripted_thread_times>(answers));
    repository->set_enabled(true);
    repository->set_thread_name(7, "render");
    log_capture capture;

    repository->get_thread_usage();
    // Nothing is known before the first read, so both threads are new and show their full time.
    // Milliseconds are cut, not rounded: 5 units are 500 ns and 0 ms.
    const std::vector<logged> first = {
        usage_title,
        thread_line("20"), thread_line(" NEW thread id : 7"), thread_line(" (render)"), thread_line(" - "),
        thread_line("15000000 ns - 15 ms\n"),
        thread_line("10"), thread_line(" NEW thread id : 9"), thread_line(" - "), thread_line("500 ns - 0 ms\n"),
    };
    EXPECT_EQ(take_logged(capture), first);

    repository->get_thread_usage();
    // The report shows the difference: 300000 - 150000 = 150000 units, again 15 ms. The ended
    // thread gets no line.
    const std::vector<logged> second = {
        usage_title,
        thread_line("20"), thread_line(" thread id : 7"), thread_line(" (render)"), thread_line(" - "),
        thread_line("15000000 ns - 15 ms\n"),
    };
    EXPECT_EQ(take_logged(capture), second);

    repository->get_thread_usage();
    // Thread 7 now comes with 21 instead of 20, so it is new and counts from 0; subtracting the
    // old 300000 from 20000 would go below zero. Names are kept by thread id alone, so it still
    // shows as render. Thread 9 was absent from the second read and is new again.
    const std::vector<logged> third = {
        usage_title,
        thread_line("21"), thread_line(" NEW thread id : 7"), thread_line(" (render)"), thread_line(" - "),
        thread_line("2000000 ns - 2 ms\n"),
        thread_line("20"), thread_line(" NEW thread id : 9"), thread_line(" - "),
        thread_line("12345678900 ns - 12345 ms\n"),
    };
    EXPECT_EQ(take_logged(capture), third);
}

// A thread is named by whoever runs it: the usage report quotes the name.
TEST(profiler_repository_v2, thread_names_of_any_bytes_are_reported_quoted_in_the_thread_usage)
{
    for (const auto& hostile : kelo::test::hostile_texts()) {
        std::deque<scripted_thread_times::answer> answers = {{thread_times_source::result::ok, {{7, 20, 150000}}}};
        auto repository = make_repository(std::make_unique<scripted_thread_times>(answers));
        repository->set_enabled(true);
        repository->set_thread_name(7, hostile.text);
        log_capture capture;
        repository->get_thread_usage();
        std::vector<std::string> names;
        // The name is logged as a piece of its own that starts with a space and a parenthesis,
        // which is how it is picked out here.
        for (const logged& line : take_logged(capture))
            if (line.text.rfind(" (", 0) == 0)
                names.push_back(line.text);
        ASSERT_EQ(names.size(), 1u) << hostile.what;
        // The 3 extra characters are the space and the two parentheses around the quoted name.
        kelo::test::expect_clean_log_texts(names, hostile.what, 0,
                                           kelo::test::quoted_at_most(kelo::quoted_name_limit) + 3);
    }
}

TEST(profiler_repository_v2, thread_usage_reports_a_list_it_cannot_read_and_nothing_while_off)
{
    const std::string prefix = "profiler_repository_v2::get_thread_usage() : ";
    struct case_ {
        thread_times_source::result outcome;
        std::string text;
    };
    const case_ cases[] = {
        {thread_times_source::result::no_list, prefix + "Cannot take a snapshot of all running threads."},
        {thread_times_source::result::no_first_thread,
         prefix + "Cannot retrieve information about the first thread."},
    };
    for (const auto& c : cases) {
        // A failing answer followed by an empty but successful one, for the two reads made once
        // the repository is on.
        std::deque<scripted_thread_times::answer> answers = {{c.outcome, {}}, {thread_times_source::result::ok, {}}};
        auto repository = make_repository(std::make_unique<scripted_thread_times>(answers));
        log_capture capture;
        repository->get_thread_usage();
        EXPECT_TRUE(take_logged(capture).empty());
        // Both answers are still there: while off, the repository does not even read the list.
        EXPECT_EQ(answers.size(), 2u);

        repository->set_enabled(true);
        // Drops whatever enabling has logged, so the comparison below sees the report alone.
        capture.take();
        repository->get_thread_usage();
        // A failed read logs this one error and no title.
        const std::vector<logged> expected = {{kelo::log_level::error, "global", c.text}};
        EXPECT_EQ(take_logged(capture), expected) << c.text;
        // The failed read is forgotten: the next one lists what it finds.
        repository->get_thread_usage();
        EXPECT_EQ(take_logged(capture), std::vector<logged>{usage_title});
    }
}

}  // namespace
}  // namespace kelo::monitoring
