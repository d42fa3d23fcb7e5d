/*
 * Checks how a recorded tree without ids gets them back from its data lines. An id is made from a
 * path that starts with a host name, so match_recorded_ids tries candidate hosts for each thread,
 * compares the ids they would give with those in the frames, and writes the ids of the best host
 * into the tree. It returns the names of the threads that no host fits. recording_host_candidates
 * supplies the hosts to try.
 */
#include "kelo/monitoring/view/recorded_ids.h"

#include "kelo/monitoring/profiler_id.h"
#include "kelo/monitoring/profiler_message_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kelo::monitoring {

namespace {

// A recorded tree as a header made elsewhere gives it: no ids.
profiler_header_node tree_of(const std::string& threads)
{
    profiler_header_node root;
    EXPECT_TRUE(from_json(nlohmann::json::parse(R"({"c":)" + threads + R"(,"n":""})"), root)) << threads;
    return root;
}

// One frame holding a line of each path's id.
recording_frames lines_of(const std::vector<std::string>& paths)
{
    std::vector<recorded_profiler> lines;
    for (const auto& path : paths)
        lines.push_back({make_profiler_id(path), 1, {}, {}});
    recording_frame frame;
    frame.merge(lines);
    return recording_frames(std::vector<recording_frame>{frame});
}

// The reference points into the tree, so the root has to outlive it; at() throws if there is no
// such child.
const profiler_header_node& child(const profiler_header_node& node, std::size_t i)
{
    return *node.children.at(i);
}

}  // namespace

TEST(recorded_ids, each_thread_takes_the_ids_of_the_host_its_lines_fit)
{
    const std::string threads = R"([{"c":[{"c":[{"c":null,"n":"Draw"}],"n":"Frame"}],"n":"4242"},)"
                                R"({"c":[{"c":null,"n":"recv"}],"n":"17"}])";
    profiler_header_node root = tree_of(threads);
    // Thread 4242 was recorded on BETA, thread 17 on GAMMA.
    const auto frames = lines_of({"BETA\\4242\\Frame", "BETA\\4242\\Frame\\Draw", "GAMMA\\17\\recv"});
    EXPECT_TRUE(match_recorded_ids(root, frames, {"ALPHA", "BETA", "GAMMA"}).empty());

    const auto& render = child(root, 0);
    // No data line holds the id of the thread itself. It gets one because the lines below it
    // settle its host.
    EXPECT_TRUE(render.has_id);
    EXPECT_EQ(render.id, make_profiler_id("BETA\\4242"));
    EXPECT_EQ(child(render, 0).id, make_profiler_id("BETA\\4242\\Frame"));
    EXPECT_EQ(child(child(render, 0), 0).id, make_profiler_id("BETA\\4242\\Frame\\Draw"));
    EXPECT_EQ(child(child(root, 1), 0).id, make_profiler_id("GAMMA\\17\\recv"));
}

TEST(recorded_ids, the_host_most_profilers_fit_wins_and_ids_a_header_names_stay)
{
    profiler_header_node root =
        tree_of(R"([{"c":[{"c":null,"n":"a"},{"c":null,"n":"b"},{"c":null,"i":99,"n":"c"}],"n":"1"}])");
    // One line fits ALPHA, two fit BETA.
    const auto frames = lines_of({"ALPHA\\1\\a", "BETA\\1\\a", "BETA\\1\\b"});
    // ALPHA comes first in the list and fits, yet BETA wins by 2 lines to 1. The profiler c brings
    // its id 99 along, and the match must not replace it.
    EXPECT_TRUE(match_recorded_ids(root, frames, {"ALPHA", "BETA"}).empty());
    EXPECT_EQ(child(child(root, 0), 0).id, make_profiler_id("BETA\\1\\a"));
    EXPECT_EQ(child(child(root, 0), 2).id, 99u);
}

TEST(recorded_ids, a_thread_no_host_fits_is_named_and_keeps_no_ids)
{
    profiler_header_node root = tree_of(R"([{"c":[{"c":null,"n":"draw"}],"n":"4242"},{"c":null,"n":"7"}])");
    const auto frames = lines_of({"ELSEWHERE\\4242\\draw"});
    EXPECT_EQ(match_recorded_ids(root, frames, {"HERE", "rec"}), (std::vector<std::string>{"4242"}));
    EXPECT_FALSE(child(child(root, 0), 0).has_id);
    // A thread with nothing below it has no values to match.
    EXPECT_FALSE(child(root, 1).has_id);
}

TEST(recorded_ids, the_candidates_are_this_computer_the_mesh_and_the_file_each_once)
{
    // The spelling "host-1" is in none of the inputs: it is derived from the computer's name.
    // "peer" comes from the mesh and again from the file's name but is listed once, and the empty
    // mesh name gives no candidate.
    EXPECT_EQ(recording_host_candidates("Host-1", {"HOST-1", "peer", ""}, "/records/peer.kvr"),
              (std::vector<std::string>{"Host-1", "HOST-1", "host-1", "peer"}));
    EXPECT_EQ(recording_host_candidates("", {}, "/records/rec_2024.kvrd"), (std::vector<std::string>{"rec_2024"}));
}

}  // namespace kelo::monitoring
