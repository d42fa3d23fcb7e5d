/*
 * Drives profiler_recorder from start_recording through record and end_frame to stop_recording,
 * then checks the two files it leaves: .kvrd with one comma-separated line per recorded profiler,
 * and .kvr with the frame count and the tree of names as JSON. The files are compared as raw text
 * and also read back through load_record, which pins writer and reader separately. A clock that
 * returns one constant moment makes the file names predictable. Entries from view_tree give a
 * profiler its place in the tree, while make_profiler gives the numbers of its line.
 */
#include "kelo/monitoring/profiler_recorder.h"

#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/outside_text.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kelo::monitoring {
namespace {

using kelo::test::read_text_file;
using kelo::test::write_text_file;

// The minimum of statistics that hold no sample. Six digits turn it into 1.79769e+308, which is
// slightly smaller than the largest double, so has_data has to answer no for the value read back
// as well.
constexpr double empty_min = std::numeric_limits<double>::max();

// Returns the same moment on each call, so recordings started in one test compete for the same
// base name, rec_2024-05-01_13h45m07.
kelo::date_time fixed_time()
{
    return kelo::date_time(2024, 5, 1, 3, 13, 45, 7, 250);
}

// The entries of a monitoring view: root, host, thread, and profilers below.
struct view_tree {
    // The new entry points up to its parent, but the parent gets no link down. Callers keep the
    // ancestors they need in shared pointers of their own.
    std::shared_ptr<hierarchy_node> add(std::uint32_t id, const std::string& name,
                                        const std::shared_ptr<hierarchy_node>& parent, std::int32_t kind)
    {
        return std::make_shared<hierarchy_node>(hierarchy_node{id, name, parent, kind});
    }
    std::shared_ptr<hierarchy_node> profiler_under(const std::shared_ptr<hierarchy_node>& parent, std::uint32_t id,
                                                   const std::string& name)
    {
        return add(id, name, parent, hierarchy_node::kind_profiler);
    }

    // The three members must stay in this order: members are initialised as declared, and host
    // takes root as its parent, thread takes host.
    std::shared_ptr<hierarchy_node> root = add(0, "", nullptr, hierarchy_node::kind_root);
    std::shared_ptr<hierarchy_node> host = add(1, "HOST", root, hierarchy_node::kind_host);
    std::shared_ptr<hierarchy_node> thread = add(2, "1234", host, hierarchy_node::kind_thread);
};

// The braces given for cpu and gpu read count, last, min, max, total, usage. The count parameter
// replaces the one in cpu, so the leading 0 in the callers' cpu lists has no effect. The count in
// gpu is left as given and does not reach the data line.
profiler make_profiler(std::uint32_t id, std::int32_t count, profiler_stats cpu, profiler_stats gpu = {})
{
    profiler result;
    result.set_id(id);
    cpu.count = count;
    result.get_cpu_stats() = cpu;
    result.get_gpu_stats() = gpu;
    return result;
}

// Formats one data line into a fresh string stream, without a recording or a file.
std::string line_of(const profiler& source, std::int64_t frame)
{
    std::ostringstream out;
    profiler_recorder::serialize(out, source, frame);
    return out.str();
}

// Each test gets its own idle recorder on the constant clock and its own view entries.
class profiler_recorder_test : public kelo::monitoring::test::records_folder_test {
protected:
    profiler_recorder recorder_{&fixed_time};
    view_tree view_;
};

TEST(profiler_recorder, a_line_holds_the_numbers_as_a_default_stream_writes_them)
{
    // The id is above 2147483647, so it would come out negative if it were printed as a signed
    // 32-bit number.
    const profiler drawn = make_profiler(3977453403u, 2, {0, 2, 1, 2, 3, 0.3}, {0, 0, empty_min, 0, 0, 0});
    EXPECT_EQ(line_of(drawn, 0), "0,3977453403,2,2,1,2,3,0.3,0,1.79769e+308,0,0,0\n");

    struct case_ {
        double value;
        const char* text;
    };
    // Six significant digits are kept: 123456789 becomes 1.23457e+08. An infinity is replaced by
    // the largest double of its sign and a NaN by 0.
    const case_ cases[] = {
        {2.0, "2"},
        {1.0 / 3.0, "0.333333"},
        {1e-5, "1e-05"},
        {123456789.0, "1.23457e+08"},
        {-0.5, "-0.5"},
        {empty_min, "1.79769e+308"},
        // No file ever holds a number that is not finite.
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "1.79769e+308"},
        {-std::numeric_limits<double>::infinity(), "-1.79769e+308"},
    };
    for (const auto& c : cases) {
        // The value under test goes into cpu last, the fourth column, right after frame 12, id 7
        // and count 1.
        const std::string line = line_of(make_profiler(7, 1, {0, c.value, 0, 0, 0, 0}), 12);
        EXPECT_EQ(line, "12,7,1," + std::string(c.text) + ",0,0,0,0,0,1.79769e+308,0,0,0\n") << c.text;
    }
}

TEST_F(profiler_recorder_test, a_recording_of_three_frames_of_two_profilers_is_written_and_read_back)
{
    const auto draw = view_.profiler_under(view_.thread, 3977453403u, "draw");
    const auto swap = view_.profiler_under(draw, 3000000000u, "swap");
    ASSERT_TRUE(recorder_.start_recording());
    EXPECT_TRUE(recorder_.is_recording());
    EXPECT_EQ(recorder_.get_data_path(), path("rec_2024-05-01_13h45m07.kvrd"));
    EXPECT_EQ(recorder_.get_header_path(), path("rec_2024-05-01_13h45m07.kvr"));
    // Totals and counts depend on the frame, so a row filed under the wrong frame shows up. The
    // swap rows have counts 0, 1, 2 and totals 0, 0.333333, 0.666667; the draw totals are 3, 4, 5.
    // A count of 0 in the first frame still gives a row.
    for (int frame = 0; frame < 3; ++frame) {
        // The child first: its parent is named before it all the same.
        recorder_.record(*swap, make_profiler(3000000000u, frame, {0, 1.0 / 3.0, 0.25, 0.5, 1.0 / 3.0 * frame, 0.1}));
        recorder_.record(*draw, make_profiler(3977453403u, 2, {0, 2, 1, 2, 3.0 + frame, 0.3},
                                              {0, 0, empty_min, 0, 0, 0}));
        // Closes the frame: rows recorded afterwards carry the next index, and three calls make
        // the frame_count of 3 in the header.
        recorder_.end_frame();
    }
    ASSERT_TRUE(recorder_.stop_recording());
    EXPECT_FALSE(recorder_.is_recording());

    // Rows keep the order of the record calls, so swap comes before draw in each frame although it
    // is the child.
    EXPECT_EQ(read_text_file(path("rec_2024-05-01_13h45m07.kvrd")),
              "frame_index,signature,num_iter,cpu_last_value,cpu_min_value,cpu_max_value,cpu_total_value,"
              "cpu_usage_value,gpu_last_value,gpu_min_value,gpu_max_value,gpu_total_value,gpu_usage_value\n"
              "0,3000000000,0,0.333333,0.25,0.5,0,0.1,0,1.79769e+308,0,0,0\n"
              "0,3977453403,2,2,1,2,3,0.3,0,1.79769e+308,0,0,0\n"
              "1,3000000000,1,0.333333,0.25,0.5,0.333333,0.1,0,1.79769e+308,0,0,0\n"
              "1,3977453403,2,2,1,2,4,0.3,0,1.79769e+308,0,0,0\n"
              "2,3000000000,2,0.333333,0.25,0.5,0.666667,0.1,0,1.79769e+308,0,0,0\n"
              "2,3977453403,2,2,1,2,5,0.3,0,1.79769e+308,0,0,0\n");
    // The host is left out and the threads hang directly under a root with an empty name and no
    // "i". An entry without children has "c":null, not an empty list.
    EXPECT_EQ(read_text_file(path("rec_2024-05-01_13h45m07.kvr")),
              R"({"frame_count":3,"root_profiler":{"c":[{"c":[{"c":[{"c":null,"i":3000000000,"n":"swap"}],)"
              R"("i":3977453403,"n":"draw"}],"i":2,"n":"1234"}],"n":""}})");

    recording_header header;
    recording_frames frames;
    ASSERT_TRUE(profiler_recorder::load_record(path("rec_2024-05-01_13h45m07.kvrd"), header, frames));
    EXPECT_EQ(header.frame_count_, 3);
    EXPECT_TRUE(header.root.name.empty());
    ASSERT_EQ(header.root.children.size(), 1u);
    EXPECT_EQ(header.root.children[0]->name, "1234");
    EXPECT_EQ(header.root.children[0]->children.at(0)->name, "draw");
    EXPECT_EQ(header.root.children[0]->children.at(0)->children.at(0)->name, "swap");
    // The header names the ids the data lines carry.
    EXPECT_EQ(header.root.children[0]->children.at(0)->id, 3977453403u);
    EXPECT_EQ(header.root.children[0]->children.at(0)->children.at(0)->id, 3000000000u);
    // Whether an id was present is kept apart from its value, so the root's missing "i" cannot be
    // mistaken for an id of 0.
    EXPECT_TRUE(header.root.children[0]->has_id);
    EXPECT_FALSE(header.root.has_id);
    ASSERT_EQ(frames.size(), 3u);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(frames[frame].size(), 2u);
        const profiler& drawn = frames[frame].at(3977453403u);
        EXPECT_EQ(drawn.get_id(), 3977453403u);
        EXPECT_EQ(drawn.get_cpu_stats().count, 2);
        // The file has a single num_iter column, and loading puts it into both the cpu and the gpu
        // statistics.
        EXPECT_EQ(drawn.get_gpu_stats().count, 2);
        EXPECT_EQ(drawn.get_cpu_stats().total, 3 + frame);
        EXPECT_EQ(drawn.get_cpu_stats().usage, 0.3);
        // The count of 2 does not make this data: the gpu minimum is still the empty one.
        EXPECT_FALSE(drawn.get_gpu_stats().has_data());
        const profiler& swapped = frames[frame].at(3000000000u);
        EXPECT_EQ(swapped.get_cpu_stats().count, frame);
        // Loading gives back the six digits written, not the 1.0 / 3.0 that was recorded. Exact
        // comparison works because the literal and the text parse to the same double.
        EXPECT_EQ(swapped.get_cpu_stats().last, 0.333333);
    }
}

TEST_F(profiler_recorder_test, a_large_id_and_the_empty_minimum_come_back_as_written)
{
    ASSERT_TRUE(recorder_.start_recording());
    // The entry is the thread with id 2 while the statistics carry 3000000000. The data line takes
    // its id from the statistics; the entry only decides the place in the tree of names.
    recorder_.record(*view_.thread, make_profiler(3000000000u, 1, {0, 1, empty_min, 1, 1, 0}, {}));
    recorder_.end_frame();
    ASSERT_TRUE(recorder_.stop_recording());
    // The newlines at both ends make the search match a whole line, not part of a longer one.
    EXPECT_NE(read_text_file(recorder_.get_data_path())
                  .find("\n0,3000000000,1,1,1.79769e+308,1,1,0,0,1.79769e+308,0,0,0\n"),
              std::string::npos);

    recording_header header;
    recording_frames frames;
    ASSERT_TRUE(profiler_recorder::load_record(recorder_.get_header_path(), header, frames));
    const profiler& loaded = frames.at(0).at(3000000000u);
    EXPECT_EQ(loaded.get_id(), 3000000000u);
    // The value written, not the largest double: still no data.
    EXPECT_EQ(loaded.get_cpu_stats().min, 1.79769e+308);
    EXPECT_NE(loaded.get_cpu_stats().min, empty_min);
    EXPECT_FALSE(loaded.get_cpu_stats().has_data());
    EXPECT_EQ(loaded.get_gpu_stats().min, 1.79769e+308);
}

TEST_F(profiler_recorder_test, either_file_of_a_pair_opens_the_recording)
{
    // A "." in a folder name is not an extension.
    const std::string sub = path("run.1");
    std::filesystem::create_directory(sub);
    kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, sub);
    ASSERT_TRUE(recorder_.start_recording());
    recorder_.record(*view_.profiler_under(view_.thread, 42, "work"), make_profiler(42, 5, {0, 1, 1, 1, 5, 0.5}));
    recorder_.end_frame();
    ASSERT_TRUE(recorder_.stop_recording());

    const std::string base = sub + "/rec_2024-05-01_13h45m07";
    // With the bare base, the last dot of the path is the one in "run.1", so cutting there would
    // lose the file name. No .txt file exists; that extension is replaced to find the pair.
    for (const std::string& given : {base + ".kvrd", base + ".kvr", base, base + ".txt"}) {
        recording_header header;
        recording_frames frames;
        ASSERT_TRUE(profiler_recorder::load_record(given, header, frames)) << given;
        EXPECT_EQ(header.frame_count_, 1) << given;
        ASSERT_EQ(frames.size(), 1u) << given;
        EXPECT_EQ(frames[0].at(42).get_cpu_stats().count, 5) << given;
    }
}

TEST_F(profiler_recorder_test, recordings_started_within_one_second_never_share_files)
{
    const auto work = view_.profiler_under(view_.thread, 42, "work");
    // The count serves both as the number of frames and as the iteration count in the rows, so the
    // two recordings differ in header and data, and a mix-up of their files would show.
    for (int count = 1; count <= 2; ++count) {
        ASSERT_TRUE(recorder_.start_recording());
        for (int frame = 0; frame < count; ++frame) {
            recorder_.record(*work, make_profiler(42, count, {0, 1, 1, 1, 1, 0}));
            recorder_.end_frame();
        }
        ASSERT_TRUE(recorder_.stop_recording());
    }
    // A leftover header of that name (its data file gone) is not taken over either.
    write_text_file(path("rec_2024-05-01_13h45m07_3.kvr"), "left over");
    ASSERT_TRUE(recorder_.start_recording());
    // The first two recordings hold the plain name and _2, and the leftover header blocks _3, so
    // the next free name ends in _4. A name counts as free only if neither file of the pair
    // exists.
    EXPECT_EQ(recorder_.get_data_path(), path("rec_2024-05-01_13h45m07_4.kvrd"));
    ASSERT_TRUE(recorder_.stop_recording());
    EXPECT_EQ(read_text_file(path("rec_2024-05-01_13h45m07_3.kvr")), "left over");

    for (const auto& [name, count] : {std::pair{"rec_2024-05-01_13h45m07", 1}, std::pair{"rec_2024-05-01_13h45m07_2", 2}}) {
        EXPECT_EQ(read_text_file(path(std::string(name) + ".kvr")),
                  R"({"frame_count":)" + std::to_string(count) +
                      R"(,"root_profiler":{"c":[{"c":[{"c":null,"i":42,"n":"work"}],"i":2,"n":"1234"}],"n":""}})")
            << name;
        recording_header header;
        recording_frames frames;
        ASSERT_TRUE(profiler_recorder::load_record(path(std::string(name) + ".kvr"), header, frames)) << name;
        EXPECT_EQ(header.frame_count_, count) << name;
        EXPECT_EQ(frames.at(0).at(42).get_cpu_stats().count, count) << name;
    }
}

TEST_F(profiler_recorder_test, starting_twice_or_stopping_while_idle_changes_nothing)
{
    EXPECT_FALSE(recorder_.stop_recording());
    ASSERT_TRUE(recorder_.start_recording());
    const std::string data_path = recorder_.get_data_path();
    // This row is the witness: if the refused second start reopened the data file, the row would
    // be gone from the final comparison.
    recorder_.record(*view_.thread, make_profiler(9, 1, {}));
    EXPECT_FALSE(recorder_.start_recording());
    EXPECT_EQ(recorder_.get_data_path(), data_path);
    EXPECT_TRUE(recorder_.is_recording());
    ASSERT_TRUE(recorder_.stop_recording());
    EXPECT_FALSE(recorder_.stop_recording());
    // Rows given while idle go nowhere.
    recorder_.record(*view_.thread, make_profiler(9, 1, {}));
    recorder_.end_frame();
    // The whole file is compared, so a row appended while idle would fail here too. The column
    // line brings its own line end. The row is present although its frame was not closed before
    // the stop.
    EXPECT_EQ(read_text_file(data_path), std::string(profiler_recorder::column_line) +
                                             "0,9,1,0,1.79769e+308,0,0,0,0,1.79769e+308,0,0,0\n");
}

TEST_F(profiler_recorder_test, a_recorder_destroyed_while_recording_writes_its_header)
{
    std::string header_path;
    {
        // A local recorder in its own scope, so that its destructor runs before the header is
        // read. The path is copied out first because the object is gone by then.
        profiler_recorder recorder(&fixed_time);
        ASSERT_TRUE(recorder.start_recording());
        recorder.record(*view_.thread, make_profiler(9, 1, {}));
        recorder.end_frame();
        header_path = recorder.get_header_path();
    }
    EXPECT_EQ(read_text_file(header_path), R"({"frame_count":1,"root_profiler":{"c":[{"c":null,"i":2,"n":"1234"}],"n":""}})");
}

TEST_F(profiler_recorder_test, numbers_keep_the_c_form_under_any_global_locale)
{
    // Under this locale 1234.5 would be written as 1.234,5 and 1234567 as 1.234.567, and the
    // decimal comma would split a column in two.
    struct comma_decimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // Streams created from here on start with this locale. The locale object owns the facet and
    // deletes it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new comma_decimal));
    ASSERT_TRUE(recorder_.start_recording());
    recorder_.record(*view_.thread, make_profiler(1234567, 1234567, {0, 0.5, 0.5, 0.5, 1234.5, 0}));
    recorder_.end_frame();
    ASSERT_TRUE(recorder_.stop_recording());
    recording_header header;
    recording_frames frames;
    // Loading runs while the foreign locale is still in force, so parsing is covered as well as
    // writing.
    const bool loaded = profiler_recorder::load_record(recorder_.get_data_path(), header, frames);
    std::locale::global(previous);

    EXPECT_NE(read_text_file(recorder_.get_data_path()).find("\n0,1234567,1234567,0.5,0.5,0.5,1234.5,0,"),
              std::string::npos);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(frames.at(0).at(1234567).get_cpu_stats().total, 1234.5);
}

TEST_F(profiler_recorder_test, a_records_folder_that_cannot_be_made_refuses_to_record)
{
    write_text_file(path("plain"), "a file, not a folder");
    // A folder cannot be created below a regular file, so this fails whatever rights the test runs
    // with.
    kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, path("plain/sub"));
    kelo::test::log_capture log;
    EXPECT_FALSE(recorder_.start_recording());
    EXPECT_FALSE(recorder_.is_recording());
    EXPECT_EQ(log.count_containing("Profiler: Cannot create the recording data file"), 1);
}

TEST_F(profiler_recorder_test, a_records_folder_named_with_hostile_bytes_is_logged_in_lines_of_valid_utf8)
{
    constexpr std::size_t bound = kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 300;
    write_text_file(path("plain"), "a file, not a folder");
    for (const auto& hostile : kelo::test::hostile_texts()) {
        // The regular file in the path makes each start fail, so the hostile bytes reach the error
        // message.
        kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key,
                                                            path("plain/" + hostile.text));
        kelo::test::log_capture log;
        EXPECT_FALSE(recorder_.start_recording()) << hostile.what;
        const auto texts = log.take_texts();
        // Without this check a recorder that logged nothing would pass the test on an empty list.
        EXPECT_FALSE(texts.empty()) << hostile.what;
        kelo::test::expect_clean_log_texts(texts, hostile.what, 0, bound);
    }
}

TEST_F(profiler_recorder_test, a_missing_records_folder_is_made)
{
    kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, path("records"));
    // Asking for the folder is enough to create it; no recording is started.
    EXPECT_EQ(profiler_recorder::get_folder(), path("records"));
    EXPECT_TRUE(std::filesystem::is_directory(path("records")));
}

TEST(profiler_recorder, the_default_name_is_the_local_date_and_time)
{
    // Month, day, hour, minute and second are padded to two digits, as 7 seconds becomes 07. The
    // fourth and the last argument do not appear in the name.
    EXPECT_EQ(profiler_recorder::get_default_name(fixed_time()), "rec_2024-05-01_13h45m07");
    EXPECT_EQ(profiler_recorder::get_default_name(kelo::date_time(2025, 12, 31, 3, 0, 0, 0, 0)),
              "rec_2025-12-31_00h00m00");
}

TEST(profiler_recorder, view_entries_count_their_ancestors)
{
    view_tree view;
    EXPECT_EQ(view.root->get_depth(), 0);
    EXPECT_EQ(view.host->get_depth(), 1);
    EXPECT_EQ(view.profiler_under(view.thread, 5, "p")->get_depth(), 3);
}

TEST_F(profiler_recorder_test, the_tree_of_names_starts_at_the_threads_in_first_recorded_order)
{
    // Before any recording there is nowhere to put a name.
    EXPECT_EQ(recorder_.get_or_create_node(*view_.thread), nullptr);
    ASSERT_TRUE(recorder_.start_recording());
    // Root and host entries have no counterpart in the recorded tree, so they yield null even
    // during a recording.
    EXPECT_EQ(recorder_.get_or_create_node(*view_.root), nullptr);
    EXPECT_EQ(recorder_.get_or_create_node(*view_.host), nullptr);

    const auto second_thread = view_.add(3, "99", view_.host, hierarchy_node::kind_thread);
    // Asking for the profiler also creates its thread on the way. That puts "99" first in the
    // tree, although "1234" was added to the view earlier.
    const auto late = recorder_.get_or_create_node(*view_.profiler_under(second_thread, 30, "late"));
    const auto thread_node = recorder_.get_or_create_node(*view_.thread);
    ASSERT_TRUE(late && thread_node);
    EXPECT_EQ(late->name, "late");
    // A second request returns the existing node, so recording a profiler in each frame does not
    // add duplicates.
    EXPECT_EQ(recorder_.get_or_create_node(*view_.thread), thread_node);
    const recording_header& header = recorder_.get_session()->header;
    ASSERT_EQ(header.root.children.size(), 2u);
    EXPECT_EQ(header.root.children[0]->name, "99");
    EXPECT_EQ(header.root.children[1], thread_node);

    // Cut off from its host, or hung under the root directly: no place in the tree.
    auto lost_host = view_.add(4, "GONE", view_.root, hierarchy_node::kind_host);
    const auto lost_thread = view_.add(5, "7", lost_host, hierarchy_node::kind_thread);
    const auto orphan = view_.profiler_under(lost_thread, 50, "orphan");
    // Only the link from thread to host breaks, since lost_thread itself is still held. The walk
    // up from the orphan then ends before it reaches a host.
    lost_host.reset();
    EXPECT_EQ(recorder_.get_or_create_node(*orphan), nullptr);
    EXPECT_EQ(recorder_.get_or_create_node(*view_.add(6, "x", view_.root, hierarchy_node::kind_thread)), nullptr);
    // Refused entries leave nothing behind: the thread "7" was not added on the way to the orphan
    // either.
    EXPECT_EQ(header.root.children.size(), 2u);
    EXPECT_TRUE(recorder_.stop_recording());
}

TEST_F(profiler_recorder_test, names_go_only_as_deep_as_a_header_is_read_back)
{
    ASSERT_TRUE(recorder_.start_recording());
    // The thread is level 1 of the tree; its descendants go down to the limit.
    std::vector<std::shared_ptr<hierarchy_node>> chain{view_.thread};
    // Index k of the chain holds level k + 1. With a limit of 3 the chain would be the thread, p2,
    // p3 and p4: index 2 is the deepest accepted entry and index 3 the first refused one. The
    // vector also keeps the ancestors alive.
    for (std::uint32_t level = 2; level <= max_header_depth + 1; ++level)
        chain.push_back(view_.profiler_under(chain.back(), 100 + level, "p" + std::to_string(level)));
    EXPECT_NE(recorder_.get_or_create_node(*chain[max_header_depth - 1]), nullptr);
    EXPECT_EQ(recorder_.get_or_create_node(*chain[max_header_depth]), nullptr);
    recorder_.record(*chain[max_header_depth], make_profiler(7, 1, {}));
    recorder_.end_frame();
    ASSERT_TRUE(recorder_.stop_recording());

    recording_header header;
    recording_frames frames;
    // The header now holds a branch of exactly the permitted depth, so a reader that stopped one
    // level earlier would fail here.
    ASSERT_TRUE(profiler_recorder::load_record(recorder_.get_header_path(), header, frames));
    // The line is there; only the name is missing.
    EXPECT_EQ(frames.at(0).count(7), 1u);
}

}  // namespace
}  // namespace kelo::monitoring
