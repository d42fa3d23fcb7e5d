#include "kelo/monitoring/profiler_network_manager.h"

#include "kelo/monitoring/profiler_id.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/network/tests/support/loopback.h"
#include "kelo/network/tests/support/loopback_only.h"
#include "kelo/string_utils.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelo::monitoring {
namespace {

using network::mesh_network;
using network::server_info;
using network::test::datagram_collector;
using network::test::deadline;
using network::test::free_port;
using network::test::loopback_only_environment;
using network::test::loopback_sender;
using network::test::test_group;


// Tests of this program send only on the host.
testing::Environment* const loopback_only = testing::AddGlobalTestEnvironment(new loopback_only_environment);

// What a manager hands on, in order, from whichever thread.
class manager_events {
public:
    // A default event has kind 0 and no message, which is how wait_for reports that nothing
    // matched in time.
    struct event {
        char kind = 0;  // 'f' frame, 'h' header, 't' tick
        profiler_network_manager::message_ptr message;
        bool purge = false;
    };

    explicit manager_events(profiler_network_manager& manager)
        : frame_(manager.frame_ready.connect([this](const auto& message) { add({'f', message, false}); })),
          header_(manager.header_ready.connect([this](const auto& message) { add({'h', message, false}); })),
          tick_(manager.tick.connect([this](bool purge) { add({'t', nullptr, purge}); }))
    {
    }

    // Moving out leaves the queue empty, so a second call returns just what came in between. Tests
    // that run a job repeatedly depend on this.
    std::vector<event> take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::move(events_);
    }

    // The first event that matches, once it has come.
    event wait_for(const std::function<bool(const event&)>& match)
    {
        // Scans the queue from its start on each wake-up, so an event that came before the call
        // counts too. The match is copied, not removed, and a later take still returns it. The
        // predicate runs with the mutex held and must not call back into this object.
        std::unique_lock<std::mutex> lock(mutex_);
        event found;
        changed_.wait_for(lock, deadline, [&] {
            for (const auto& e : events_) {
                if (match(e)) {
                    found = e;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

private:
    // Runs on whichever thread emits the signal, hence the lock here and in the two readers.
    void add(event e)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(e));
        changed_.notify_all();
    }

    // Declared ahead of the connections. Members are built in this order, so a signal from another
    // thread during construction finds the mutex and queue ready, and they are destroyed after the
    // connections.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<event> events_;
    kelo::connection_ptr frame_;
    kelo::connection_ptr header_;
    kelo::connection_ptr tick_;
};

std::uint32_t id_of(const std::string& path)
{
    // Paths have the form host\thread\name, such as A\3\parse; a thread's root is just
    // host\thread.
    return make_profiler_id(path);
}

// A thread tree under the host prefix whose profilers ran as often as given.
std::shared_ptr<profiling_data> add_thread(shared_thread_map& threads, const std::string& host,
                                           std::uint32_t thread_id,
                                           const std::vector<std::pair<std::string, int>>& calls)
{
    // The tree is built before it enters the map, so the map's lock is needed for the insertion
    // alone.
    auto data = std::make_shared<profiling_data>(host, false, thread_id);
    for (const auto& [name, count] : calls) {
        for (int i = 0; i < count; ++i) {
            // Each pair adds one call to the same profiler: {"draw", 2} gives one profiler with
            // count 2, not two profilers.
            data->start(name, false);
            data->stop_current_node();
        }
    }
    const auto lock = threads.lock();
    threads.get_threads()[thread_id] = data;
    return data;
}

std::vector<server_info> two_hosts()
{
    // The addresses differ because a test gives both hosts the same port.
    return {{"A", "127.0.0.1", false}, {"B", "127.0.0.2", false}};
}

// A manager that runs its mesh on the host only and whose jobs run when a
// test calls them.
// Host B of the table, started and collecting what A sends it.
struct host_b_listening {
    explicit host_b_listening(std::uint16_t port) : mesh(port)
    {
        // Host B keeps its own copy of the table and its own A-to-B switch; changing A's mesh does
        // not touch them.
        mesh.set_servers("B", two_hosts());
        mesh.set_destination_enabled("A", "B", true);
        mesh.start();
    }
    // Has to precede the collector, which is built from it. Both exist before the constructor's
    // body starts the mesh, so the collector is in place before the first datagram.
    mesh_network mesh;
    datagram_collector received{mesh};
};

std::unique_ptr<profiler_network_manager> make_manager(std::shared_ptr<shared_thread_map> threads,
                                                       const std::string& local, std::uint16_t port,
                                                       bool timers = false)
{
    auto manager = std::make_unique<profiler_network_manager>(std::move(threads));
    mesh_network& mesh = manager->get_mesh_network();
    // The mesh is set up while the manager is still stopped; the caller adds destinations and
    // intervals and then calls set_running itself.
    mesh.set_port(port);
    mesh.set_multicast_ip("");
    mesh.set_servers(local, two_hosts());
    manager->set_timers_enabled(timers);
    return manager;
}

const profiler* find_profiler(const profiler_message& message, std::uint32_t id)
{
    // Skips empty entries. The pointer returned belongs to the message and is valid only as long
    // as the message is.
    for (const auto& p : message.frame_profilers)
        if (p && p->get_id() == id)
            return p.get();
    return nullptr;
}

TEST(profiler_network_manager, frame_job_hands_on_copies_of_every_profiler_then_closes_the_period)
{
    auto threads = std::make_shared<shared_thread_map>();
    // Thread 7 goes in before thread 3, so the order found in the frame cannot be the order of
    // insertion.
    const auto later = add_thread(*threads, "A", 7, {{"draw", 2}});
    add_thread(*threads, "A", 3, {{"load", 1}, {"parse", 3}});
    auto manager = make_manager(threads, "A", free_port());
    manager_events events(*manager);
    manager->set_running(true);

    manager->run_frame_job();
    const auto seen = events.take();
    // Exactly one frame and then one tick. Listeners clear the statistics on the tick, so the
    // frame has to be handed on first.
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(seen[0].kind, 'f');
    EXPECT_EQ(seen[1].kind, 't');
    const profiler_message& frame = *seen[0].message;
    EXPECT_EQ(frame.msg_type, profiler_message::frame_kind);
    EXPECT_EQ(frame.host, "A");
    EXPECT_GT(frame.timestamp, 0u);

    // Thread by thread in id order, each tree's profilers (root included) by id.
    std::vector<std::uint32_t> expected;
    for (const auto& [thread, names] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"3", {"load", "parse"}}, {"7", {"draw"}}}) {
        std::vector<std::uint32_t> ids{id_of("A\\" + thread)};
        for (const auto& name : names)
            ids.push_back(id_of("A\\" + thread + "\\" + name));
        // The ids do not follow the names' order, so each thread's ids are sorted separately; the
        // joined list need not be sorted as a whole.
        std::sort(ids.begin(), ids.end());
        expected.insert(expected.end(), ids.begin(), ids.end());
    }
    std::vector<std::uint32_t> ids;
    for (const auto& p : frame.frame_profilers)
        ids.push_back(p->get_id());
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(find_profiler(frame, id_of("A\\3\\parse"))->get_cpu_stats().count, 3);
    EXPECT_EQ(find_profiler(frame, id_of("A\\7\\draw"))->get_name(), "draw");

    // Copies: what the thread measures next is not in the frame handed on.
    later->start("draw", false);
    later->stop_current_node();
    // The tree has now counted a third draw, while the frame taken earlier must still say 2.
    EXPECT_EQ(find_profiler(frame, id_of("A\\7\\draw"))->get_cpu_stats().count, 2);
}

TEST(profiler_network_manager, the_first_tick_purges_and_then_every_tenth)
{
    auto manager = make_manager(std::make_shared<shared_thread_map>(), "A", free_port());
    manager_events events(*manager);
    manager->set_running(true);

    std::vector<bool> purges;
    // Runs 0 to 20 cover two full cycles, with purges due at 0, 10 and 20.
    for (int i = 0; i < 21; ++i) {
        manager->run_frame_job();
        // Each run also queues a frame; take removes it with the tick, and the kind check keeps it
        // out of the list.
        for (const auto& e : events.take()) {
            if (e.kind == 't')
                purges.push_back(e.purge);
        }
    }
    std::vector<bool> expected(21, false);
    expected[0] = expected[10] = expected[20] = true;
    EXPECT_EQ(purges, expected);
}

TEST(profiler_network_manager, a_stopped_manager_neither_hands_on_frames_nor_ticks)
{
    auto manager = make_manager(std::make_shared<shared_thread_map>(), "A", free_port());
    manager_events events(*manager);
    // Covers both ways of being stopped: never started, and started then stopped again. With
    // timers off, set_running must not emit anything by itself either.
    manager->run_frame_job();
    manager->set_running(true);
    manager->set_running(false);
    manager->run_frame_job();
    EXPECT_TRUE(events.take().empty());
    EXPECT_FALSE(manager->is_running());
}

TEST(profiler_network_manager, header_job_hands_on_the_local_tree_with_each_profilers_own_flag)
{
    auto threads = std::make_shared<shared_thread_map>();
    const auto data = add_thread(*threads, "A", 5, {{"outer", 1}});
    // add_thread makes flat trees, so outer is opened a second time to put inner below it.
    data->start("outer", false);
    data->start("inner", false);
    data->stop_current_node();
    data->stop_current_node();
    data->set_profiler_enabled(id_of("A\\5\\outer"), false);
    // Thread 2 is added last and measures nothing, yet it must come first in the header, with an
    // empty child list.
    add_thread(*threads, "A", 2, {});
    auto manager = make_manager(threads, "A", free_port());
    manager_events events(*manager);

    // The manager was never set running: unlike the frame job, the header job hands on its tree
    // regardless.
    manager->run_header_job();
    const auto seen = events.take();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].kind, 'h');
    const profiler_message& header = *seen[0].message;
    EXPECT_EQ(header.msg_type, profiler_message::header_kind);
    EXPECT_EQ(header.host, "A");
    // The message's root stands for no profiler; it only holds the threads.
    EXPECT_TRUE(header.root.name.empty());
    ASSERT_EQ(header.root.children.size(), 2u);
    EXPECT_EQ(header.root.children[0]->name, "2");
    EXPECT_TRUE(header.root.children[0]->children.empty());
    const auto& thread = *header.root.children[1];
    EXPECT_EQ(thread.name, "5");
    ASSERT_EQ(thread.children.size(), 1u);
    const auto& outer = *thread.children[0];
    EXPECT_EQ(outer.name, "outer");
    EXPECT_FALSE(outer.active);
    ASSERT_EQ(outer.children.size(), 1u);
    // Its own flag, although its parent is off (the text sent says otherwise).
    EXPECT_TRUE(outer.children[0]->active);
}

TEST(profiler_network_manager, messages_leave_only_when_the_local_host_has_destinations)
{
    const std::uint16_t port = free_port();
    auto threads = std::make_shared<shared_thread_map>();
    const auto data = add_thread(*threads, "A", 1, {{"work", 1}});
    auto a = make_manager(threads, "A", port);
    a->set_running(true);
    host_b_listening b(port);
    auto& at_b = b.received;

    // These two jobs run with no destination enabled, so what they produce must stay local.
    ASSERT_FALSE(a->get_mesh_network().is_sending());
    a->run_frame_job();
    a->run_header_job();

    a->get_mesh_network().set_destination_enabled("A", "B", true);
    ASSERT_TRUE(a->get_mesh_network().is_sending());
    // Raises the count from 1 to 2, since nothing here resets the period. A frame from the first
    // round would show 1 and so could not pass for this one.
    data->start("work", false);
    data->stop_current_node();
    a->run_frame_job();
    a->run_header_job();

    // One sender, one receiver: had the first frame left, it would be first.
    ASSERT_TRUE(at_b.wait_for_count(2));
    const auto texts = at_b.texts();
    ASSERT_EQ(texts.size(), 2u);
    profiler_message frame;
    ASSERT_TRUE(deserialize(texts[0], frame));
    ASSERT_EQ(frame.msg_type, profiler_message::frame_kind);
    EXPECT_EQ(frame.host, "A");
    // The single entry is work. The local frame lists the thread's root as well, but the sent text
    // leaves roots out.
    ASSERT_EQ(frame.frame_profilers.size(), 1u);
    EXPECT_EQ(frame.frame_profilers[0]->get_id(), id_of("A\\1\\work"));
    EXPECT_EQ(frame.frame_profilers[0]->get_cpu_stats().count, 2);
    profiler_message header;
    ASSERT_TRUE(deserialize(texts[1], header));
    EXPECT_EQ(header.msg_type, profiler_message::header_kind);
    ASSERT_EQ(header.root.children.size(), 1u);
    // at(0) throws when the child is absent, which fails the test instead of reading past the end.
    EXPECT_EQ(header.root.children[0]->children.at(0)->name, "work");
}

TEST(profiler_network_manager, a_message_that_names_another_host_than_its_sender_is_dropped)
{
    const std::uint16_t port = free_port();
    auto a = make_manager(std::make_shared<shared_thread_map>(), "A", port);
    // A's own table must allow B as a sender to A, or the genuine messages would not get in
    // either.
    a->get_mesh_network().set_destination_enabled("B", "A", true);
    manager_events events(*a);
    kelo::test::log_capture log;
    a->set_running(true);

    const auto frame_from = [](const std::string& host) {
        return R"({"frame_profilers":null,"host":")" + host + R"(","msg_type":2,"timestamp":1})";
    };
    // Sends from B's address in the table, so the manager attributes these datagrams to host B
    // whatever their text says.
    loopback_sender b("127.0.0.2");
    // A host outside the table, the receiving host itself, and no name.
    for (const char* forged : {"C", "A", ""})
        b.send(frame_from(forged), port, "127.0.0.1");
    // The genuine header goes before the genuine frame, so the frame's arrival means the header
    // has been handled too.
    b.send(R"({"host":"B","msg_type":1,"root":{"c":null},"timestamp":2})", port, "127.0.0.1");
    b.send(frame_from("B"), port, "127.0.0.1");

    // Sent after the others on one path: once it is in, they were judged.
    const auto genuine = events.wait_for([](const auto& e) { return e.kind == 'f'; });
    ASSERT_TRUE(genuine.message);
    EXPECT_EQ(genuine.message->host, "B");
    // wait_for left its event in the queue, so this sees everything handed on; a size of 2 leaves
    // no room for a forged message.
    const auto seen = events.take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, 'h');
    EXPECT_EQ(seen[0].message->host, "B");
    EXPECT_EQ(seen[0].message->timestamp, 2u);
    // One report for the three, with the sender and the name it gave.
    std::vector<std::string> reports;
    for (const auto& text : log.take_texts()) {
        if (text.find("names the host") != std::string::npos)
            reports.push_back(text);
    }
    ASSERT_EQ(reports.size(), 1u);
    // The report names the first forgery, "C". The two that follow at once add no lines of their
    // own.
    EXPECT_EQ(reports[0], "Profiler: message from 127.0.0.2 (host \"B\") names the host \"C\" - Dropped." +
                              std::string(kelo::repeated_note));
}

// Two hosts on one machine, each publishing its own profilers on short
// periods and receiving the other's.
void exchange(const std::string& group)
{
    // One port for both managers, as each has its own address.
    const std::uint16_t port = free_port();
    std::unique_ptr<profiler_network_manager> managers[2];
    std::unique_ptr<manager_events> events[2];
    const char* names[2] = {"A", "B"};
    for (int i = 0; i < 2; ++i) {
        auto threads = std::make_shared<shared_thread_map>();
        // Threads 10 and 11 and differing profiler names keep the two trees apart: A\10\work_A and
        // B\11\work_B.
        add_thread(*threads, names[i], 10 + i, {{std::string("work_") + names[i], 1}});
        managers[i] = make_manager(threads, names[i], port, true);
        mesh_network& mesh = managers[i]->get_mesh_network();
        mesh.set_destination_enabled("A", "B", true);
        mesh.set_destination_enabled("B", "A", true);
        // Without a group the mesh keeps make_manager's settings, which is the unicast case.
        if (!group.empty()) {
            mesh.set_multicast_ip(group);
            // A time to live of 0 keeps multicast datagrams on this machine.
            mesh.set_multicast_ttl(0);
        }
        managers[i]->set_intervals(20, 50);
        events[i] = std::make_unique<manager_events>(*managers[i]);
    }
    // Whichever manager starts first may send before the other listens, and such datagrams are
    // lost. The short periods make up for that by sending again.
    for (auto& manager : managers)
        manager->set_running(true);

    // For i = 0 this looks at A's events for B's profiler: other is "B", thread is "11" and the
    // path is B\11\work_B.
    for (int i = 0; i < 2; ++i) {
        const std::string other = names[1 - i];
        const std::string thread = std::to_string(10 + (1 - i));
        const std::uint32_t work = id_of(other + "\\" + thread + "\\work_" + other);
        const auto frame = events[i]->wait_for([&](const auto& e) {
            return e.kind == 'f' && e.message->host == other && find_profiler(*e.message, work);
        });
        ASSERT_TRUE(frame.message) << names[i] << " got no frame from " << other;
        // No listener resets the trees here, so the count stays 1 however many frames have gone
        // out.
        EXPECT_EQ(find_profiler(*frame.message, work)->get_cpu_stats().count, 1);
        const auto header = events[i]->wait_for([&](const auto& e) { return e.kind == 'h' && e.message->host == other; });
        ASSERT_TRUE(header.message) << names[i] << " got no header from " << other;
        ASSERT_EQ(header.message->root.children.size(), 1u);
        EXPECT_EQ(header.message->root.children[0]->name, thread);
        ASSERT_EQ(header.message->root.children[0]->children.size(), 1u);
        EXPECT_EQ(header.message->root.children[0]->children[0]->name, "work_" + other);
    }
    // The local side reaches the same signals, and the periods close.
    const auto local = events[0]->wait_for([](const auto& e) { return e.kind == 'f' && e.message->host == "A"; });
    EXPECT_TRUE(local.message);
    EXPECT_TRUE(events[0]->wait_for([](const auto& e) { return e.kind == 't'; }).kind == 't');
    // Destroyed while running: the timers end before the mesh they use.
}

TEST(profiler_network_manager, two_hosts_exchange_headers_and_frames_by_unicast)
{
    exchange("");
}

TEST(profiler_network_manager, two_hosts_exchange_headers_and_frames_by_multicast)
{
    exchange(test_group);
}

TEST(profiler_network_manager, the_first_header_and_frame_leave_as_soon_as_it_runs)
{
    // Periods far longer than the wait: only the runs at the start can arrive.
    const std::uint16_t port = free_port();
    auto threads = std::make_shared<shared_thread_map>();
    add_thread(*threads, "A", 1, {{"work", 1}});
    auto a = make_manager(threads, "A", port, true);
    a->set_intervals(3'600'000, 3'600'000);
    a->get_mesh_network().set_destination_enabled("A", "B", true);
    // B has to listen before A runs. A datagram lost at the start would not be repeated until long
    // after the wait has ended.
    host_b_listening b(port);
    auto& at_b = b.received;

    a->set_running(true);
    ASSERT_TRUE(at_b.wait_for_count(2));
    // The header and the frame may arrive in either order, so the loop collects flags instead of
    // expecting positions.
    bool header = false;
    bool frame = false;
    for (const auto& text : at_b.texts()) {
        profiler_message message;
        ASSERT_TRUE(deserialize(text, message));
        header = header || message.msg_type == profiler_message::header_kind;
        frame = frame || message.msg_type == profiler_message::frame_kind;
    }
    EXPECT_TRUE(header);
    EXPECT_TRUE(frame);
    a->set_running(false);
}

TEST(profiler_network_manager, the_sent_frame_holds_the_same_calls_as_the_local_frame)
{
    constexpr int jobs = 40;
    const std::uint16_t port = free_port();
    auto threads = std::make_shared<shared_thread_map>();
    auto a = make_manager(threads, "A", port);
    a->get_mesh_network().set_destination_enabled("A", "B", true);
    host_b_listening b(port);
    auto& at_b = b.received;
    manager_events events(*a);
    a->set_running(true);

    // A thread that measures all the time, so any second look at its tree
    // finds more calls than the first.
    std::atomic<bool> ready{false};
    std::atomic<bool> done{false};
    // A plain integer is enough: the worker writes it before storing ready, and this thread reads
    // it after seeing ready set.
    std::uint32_t busy = 0;
    std::thread worker([&] {
        auto data = std::make_shared<profiling_data>("A", false, 5);
        // Stays open during the whole measurement, so busy is created as its child and is started
        // and stopped there.
        data->start("frame", false);
        busy = data->start("busy", false);
        data->stop_current_node();
        {
            // The tree joins the map once busy exists, so the first job already finds it.
            const auto lock = threads->lock();
            threads->get_threads()[5] = data;
        }
        ready.store(true);
        while (!done.load()) {
            // Started by id, which takes no name and keeps the worker on the one profiler.
            data->start(busy);
            data->stop(busy);
        }
        data->stop_current_node();
    });
    while (!ready.load())
        std::this_thread::yield();
    for (int i = 0; i < jobs; ++i)
        a->run_frame_job();
    done.store(true);
    worker.join();

    // One datagram per job. The comparison below pairs them by position, so a missing one would
    // shift the rest; the size checks rule that out first.
    ASSERT_TRUE(at_b.wait_for_count(jobs));
    const auto texts = at_b.texts();
    std::vector<profiler_network_manager::message_ptr> local;
    for (const auto& e : events.take()) {
        if (e.kind == 'f')
            local.push_back(e.message);
    }
    ASSERT_EQ(local.size(), static_cast<std::size_t>(jobs));
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(jobs));
    // Counted rather than asserted one by one, so a failure shows how many of the jobs disagreed.
    int differing = 0;
    for (int i = 0; i < jobs; ++i) {
        profiler_message sent;
        ASSERT_TRUE(deserialize(texts[static_cast<std::size_t>(i)], sent));
        // If the local copy was running, the sent frame must lack busy. Otherwise both must agree:
        // a local count of 500 needs 500 in the text and exactly the same total. A second read of
        // the tree for the text would usually find more calls and break this.
        const profiler* here = find_profiler(*local[static_cast<std::size_t>(i)], busy);
        const profiler* there = find_profiler(sent, busy);
        ASSERT_TRUE(here) << i;
        // A running profiler stays out of the sent frame.
        if (here->is_started() ? there != nullptr
                               : !there || here->get_cpu_stats().count != there->get_cpu_stats().count ||
                                     here->get_cpu_stats().total != there->get_cpu_stats().total)
            ++differing;
    }
    EXPECT_EQ(differing, 0);
}

// Whether one profiler's statistics can come from one set of calls.
bool is_whole(const profiler_stats& stats)
{
    // A profiler without calls must be blank in every part checked; a total or max without a count
    // means the copy was taken halfway through an update.
    if (stats.count == 0)
        return stats.total == 0.0 && stats.max == 0.0 && !stats.has_data();
    // Calls of 1 and 2 ms give total 3, count 2 and mean 1.5, which lies between min and max. Had
    // the count still been 1, the mean would be 3, above the max of 2, and the check would fail.
    const double mean = stats.total / stats.count;
    // Allows for rounding in the summed total; with a max of 2 it is 3e-9. Usage needs no slack,
    // being the same multiplication by 0.1.
    const double slack = 1e-9 * (1.0 + stats.max);
    return stats.min <= stats.max && stats.min <= mean + slack && mean <= stats.max + slack &&
           stats.last >= stats.min && stats.last <= stats.max && stats.usage == stats.total * 0.1;
}

TEST(profiler_network_manager, threads_measure_while_frame_and_header_jobs_reset_purge_and_switch_their_trees)
{
    constexpr int workers = 8;
    constexpr int min_rounds = 300;
    constexpr int min_frames = 25;
    const std::uint16_t port = free_port();
    auto threads = std::make_shared<shared_thread_map>();
    auto a = make_manager(threads, "A", port);
    a->get_mesh_network().set_destination_enabled("A", "B", true);
    // Gives the jobs a destination, so texts are written and sent during the load as well. What
    // arrives is not examined.
    const host_b_listening b(port);

    // What the repository does on a tick: every tree closes its period, and
    // the idle ones go.
    const auto tick = a->tick.connect([&threads](bool purge) {
        const auto lock = threads->lock();
        auto& trees = threads->get_threads();
        // reset_stats returning true means the tree may go. erase hands back the next element, so
        // the loop never advances an iterator it has just invalidated.
        for (auto it = trees.begin(); it != trees.end();)
            it = it->second->reset_stats(purge) ? trees.erase(it) : std::next(it);
    });
    std::atomic<int> torn{0};
    std::atomic<int> frames{0};
    const auto frame = a->frame_ready.connect([&](const profiler_network_manager::message_ptr& message) {
        for (const auto& timed : message->frame_profilers) {
            if (!is_whole(timed->get_cpu_stats()))
                torn.fetch_add(1);
        }
        frames.fetch_add(1);
    });
    a->set_running(true);

    std::atomic<int> finished{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w) {
        // The worker's number is captured by value, because the loop changes w while the threads
        // start.
        pool.emplace_back([&, w] {
            const auto thread_id = static_cast<std::uint32_t>(100 + w);
            std::shared_ptr<profiling_data> data;
            const auto join_map = [&] {
                // As the repository does: a thread whose tree was dropped makes a new one.
                data = std::make_shared<profiling_data>("A", false, thread_id);
                const auto lock = threads->lock();
                threads->get_threads()[thread_id] = data;
            };
            join_map();
            // Goes on until both minimums are met, so fast workers cannot finish before enough
            // frame jobs have met them.
            for (int round = 0; round < min_rounds || frames.load() < min_frames; ++round) {
                // Zero means nothing was started, so the worker enters a new tree under its thread
                // id. The continue still uses up a round.
                if (data->start("frame", false) == 0) {
                    join_map();
                    continue;
                }
                // Names come and go, so purges find idle ones.
                data->start("work " + std::to_string(round % 24), false);
                // Here too zero means nothing was started, and stopping then would have no
                // matching start. The second start goes by id and needs the same check, as the
                // profiler may have been switched off or purged since.
                if (const std::uint32_t inner = data->start("inner", false)) {
                    data->stop(inner);
                    if (data->start(inner))
                        data->stop(inner);
                }
                // Closes the numbered work profiler; the next line closes frame by its name, so a
                // round ends where it began.
                data->stop_current_node();
                data->stop(std::string_view("frame"));
                if (round % 64 == 0)
                    std::this_thread::yield();
            }
            // The thread then waits for done, so the check below runs after the jobs and the
            // switching have ended.
            finished.fetch_add(1);
            while (!done.load())
                std::this_thread::yield();
            // Starts and stops must have stayed balanced in spite of resets, purges and switching:
            // no profiler is left open.
            EXPECT_EQ(data->get_current_node(), data->get_root());
        });
    }
    // The view switches profilers off and on meanwhile.
    std::thread view([&] {
        // Even passes switch frame on and odd ones off, beginning with on.
        for (int i = 0; finished.load() < workers; ++i) {
            std::vector<std::pair<std::shared_ptr<profiling_data>, std::uint32_t>> targets;
            {
                const auto lock = threads->lock();
                for (const auto& [id, data] : threads->get_threads())
                    targets.push_back({data, data->get_root()->get_child_id("frame")});
            }
            // Done after the map's lock is released. The shared pointers keep a tree alive even if
            // a tick drops it from the map in the meantime.
            for (const auto& [data, id] : targets)
                data->set_profiler_enabled(id, i % 2 == 0);
            std::this_thread::yield();
        }
    });
    std::thread headers([&] {
        while (finished.load() < workers) {
            a->run_header_job();
            std::this_thread::yield();
        }
    });
    // Frame jobs run on the test's own thread until the last worker is through. Workers wait for a
    // number of frames, so this loop must not stop at a fixed number of its own.
    while (finished.load() < workers) {
        a->run_frame_job();
        std::this_thread::yield();
    }
    view.join();
    headers.join();
    // Set once the view and header threads are joined, so the workers' closing check meets no
    // concurrent changes.
    done.store(true);
    for (auto& worker : pool)
        worker.join();
    EXPECT_EQ(torn.load(), 0);
    // Follows from the workers' loop condition: none of them finishes before this many frames have
    // been handed on.
    EXPECT_GE(frames.load(), min_frames);
}

// A host of the table floods the manager with junk that fails to decode;
// the log gets one report per five seconds, not the junk, and the manager
// still takes the host's genuine frames and stops.
TEST(profiler_network_manager, a_flood_of_junk_from_an_accepted_host_leaves_a_report_per_interval)
{
    const std::uint16_t port = free_port();
    auto a = make_manager(std::make_shared<shared_thread_map>(), "A", port);
    a->get_mesh_network().set_destination_enabled("B", "A", true);
    std::mutex mutex;
    std::condition_variable arrived;
    bool genuine = false;
    // Junk never sets the flag; only a decoded frame from B does, and it stays set when copies of
    // that frame follow.
    const auto frames = a->frame_ready.connect([&](const auto& message) {
        std::lock_guard<std::mutex> lock(mutex);
        genuine = genuine || message->host == "B";
        arrived.notify_all();
    });
    kelo::test::log_capture log;
    a->set_running(true);

    // Large, yet still small enough for a single UDP datagram.
    const std::string whole(60000, 'x');
    // Four ways to fail: no JSON at all, a string without its end, arrays nested 60000 deep, and
    // well-formed JSON whose id is text instead of a number.
    const std::string junk[] = {"not json", "\"" + whole, std::string(60000, '['),
                                R"({"msg_type":2,"timestamp":1,"host":"B","frame_profilers":[{"id":"x"}]})"};
    const auto began = std::chrono::steady_clock::now();
    loopback_sender b("127.0.0.2");
    // 500 of each kind, in turn.
    for (int i = 0; i < 2000; ++i)
        b.send(junk[i % std::size(junk)], port, "127.0.0.1");
    // Behind the junk still queued, unless the socket's buffer was full.
    bool got_through = false;
    // At most 200 tries of 50 ms, about ten seconds. The frame is sent again each time because a
    // full socket buffer drops datagrams silently.
    for (int tries = 0; tries < 200 && !got_through; ++tries) {
        b.send(R"({"frame_profilers":null,"host":"B","msg_type":2,"timestamp":1})", port, "127.0.0.1");
        std::unique_lock<std::mutex> lock(mutex);
        got_through = arrived.wait_for(lock, std::chrono::milliseconds(50), [&] { return genuine; });
    }
    ASSERT_TRUE(got_through);
    a->set_running(false);
    EXPECT_FALSE(a->is_running());
    // Every report came between the first junk and the stop, however slowly
    // a busy machine decoded the junk that was still queued.
    const auto elapsed = std::chrono::steady_clock::now() - began;

    std::size_t reports = 0;
    std::size_t bytes = 0;
    for (const auto& text : log.take_texts()) {
        // Other log lines may appear; the ones counted are those that name the flooding sender.
        if (text.find("sender: 127.0.0.2") == std::string::npos)
            continue;
        ++reports;
        bytes += text.size();
        // Holds although some of the junk is 60000 bytes long, so a report cannot quote a datagram
        // in full.
        EXPECT_LT(text.size(), 1024u);
    }
    // Whole intervals, rounded down. With 5 seconds each, a run of 12 gives 2, and reports at 0, 5
    // and 10 seconds make 3, hence the + 1 in the limits below.
    const auto intervals = static_cast<std::size_t>(elapsed / std::chrono::milliseconds(
                                                                   profiler_datagram_reader::failure_report_interval_ms));
    EXPECT_GE(reports, 1u);
    EXPECT_LE(reports, intervals + 1);
    EXPECT_LT(bytes, 1024u * (intervals + 1));
}

}  // namespace
}  // namespace kelo::monitoring
