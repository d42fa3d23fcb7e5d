// What the user is told when a recording is opened through the view's
// "Open Recording" command: the chooser answers, the boxes are caught.
#include "kelo/directory_registry.h"
#include "kelo/gl/file_chooser.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/monitoring/profiler_repositories.h"
#include "kelo/monitoring/profiler_id.h"
#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/monitoring/view/cell_passes.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/monitoring/view/recording_open.h"
#include "kelo/monitoring/view/tests/view_test_support.h"
#include "kelo/outside_text.h"
#include "kelo/system/system_tools.h"
#include "kelo/system/virtual_keys.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/named_pipe.h"
#include "kelo/tests/support/outside_text.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/test_log_clock.h"
#include "kelo/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kelo::monitoring {

using kelo::monitoring::test::base;
using kelo::test::write_text_file;

namespace {

const std::string columns = profiler_recorder::column_line;

// Stands in for the file dialog and answers at once with the path a test has put into it, so that
// an open runs to its end inside the event that asked for it.
class answering_chooser : public kelo::gl::file_chooser {
public:
    std::string path;
    kelo::gl::file_chooser_answer choose_file(const kelo::gl::file_chooser_request&) override
    {
        return {kelo::gl::choice_outcome::chosen, path, ""};
    }
};

// Every profiler entry has a row; its cells land here.
class cells_by_path : public row_cells_sink {
public:
    // Keyed by the row's path, so a second update of the same row replaces the first value. Only
    // the first cell is kept, the number of calls, as padded text such as "    3".
    std::map<std::string, std::string> calls;
    bool has_cells(const hierarchy_node& node) const override { return node.kind == hierarchy_node::kind_profiler; }
    void set_cells(hierarchy_node& node, const row_cells& cells) override { calls[node.path] = cells.texts[0]; }
};

// One data line of 13 fields: frame, id and count, then five CPU and five GPU values. Tests vary
// just the first three; the rest are fixed values that the loader accepts. The huge number is the
// GPU minimum of a profiler without GPU samples, in the same place as gpu[1] of a recorded line.
std::string line(int frame, std::uint32_t id, int count)
{
    return std::to_string(frame) + "," + std::to_string(id) + "," + std::to_string(count) +
           ",1,1,1,1,0.1,0,1.79769e+308,0,0,0\n";
}

// A header as the recorder of another program writes it: no ids.
const std::string header_without_ids =
    R"({"frame_count":2,"root_profiler":{"c":[{"c":[{"c":[{"c":null,"n":"Draw"}],"n":"Frame"}],"n":"4242"}],"n":""}})";

// Runs a main_view without its GUI: events go in through wixel_event, and the texts of the boxes
// come out in boxes_. Recordings are written to the records folder of the base class, so path()
// must not be used before its SetUp has run.
class recording_open_test : public kelo::monitoring::test::records_folder_test {
protected:
    void SetUp() override
    {
        records_folder_test::SetUp();
        view_ = std::make_unique<main_view>(nullptr);
        view_->set_base_id(base);
        // With the hook set, a box's text lands in boxes_ and no window is needed. The hook holds
        // a pointer to the fixture, so the view must not outlive it.
        view_->set_information_box_hook([this](const std::string& text, bool, bool) { boxes_.push_back(text); });
        view_->set_file_chooser(chooser_);
    }
    void TearDown() override
    {
        // The view goes first, while the folder that the base class set up for it still exists.
        view_.reset();
        records_folder_test::TearDown();
    }

    // "Open Recording", answered with the file.
    void open(const std::string& file)
    {
        // The path must be in place before the event is sent, since the chooser is asked while the
        // event is handled. When wixel_event returns, the recording is loaded or refused, and
        // boxes_ can be read straight away.
        chooser_->path = file;
        kelo::wixel::event e;
        e.id = base + main_view::id_open_recording;
        view_->wixel_event(e);
    }

    // The pair of 2 frames without ids whose data lines carry the ids of
    // `host`: Frame called 3 and 4 times, Draw 5 and 6 times.
    std::string write_pair_of_host(const std::string& name, const std::string& host)
    {
        // The host name goes into the ids alone: it is written to neither file as text. The header
        // is the same for any host, so a reader can only find the host again by making ids from
        // names it knows and comparing them.
        const std::uint32_t frame = make_profiler_id(host + "\\4242\\Frame");
        const std::uint32_t draw = make_profiler_id(host + "\\4242\\Frame\\Draw");
        write_text_file(path(name + ".kvr"), header_without_ids);
        write_text_file(path(name + ".kvrd"),
                        columns + line(0, frame, 3) + line(0, draw, 5) + line(1, frame, 4) + line(1, draw, 6));
        return path(name + ".kvr");
    }

    // The log file the program's writer makes of the messages.
    std::string write_log_file(const std::vector<kelo::log_message>& messages)
    {
        // The log directory is shared by the whole program. It is pointed at the test's own folder
        // for this one writer and put back before the function returns, so that later log files do
        // not land in a folder that is about to go.
        const std::string previous = kelo::log_manager::get_log_directory();
        kelo::log_manager::set_log_directory(logs_.path() + "/");
        // The clock of the test fixes the time, and with it the name of the log file. Two calls in
        // one test therefore mean the same file, and the caller has to remove the first if it
        // wants to read the second alone.
        kelo::test::test_log_clock clock;
        std::ostringstream out;
        std::ostringstream err;
        kelo::log_manager writer("log.txt", 1000, clock.get(), out, err);
        for (const kelo::log_message& message : messages)
            writer.log(message.message, message.level, message.module, message.date, message.server_name);
        // The messages are handed over first and wait in the writer. The file is begun next, and
        // write_cycle then puts the waiting messages into it. If the file cannot be begun, the
        // result is an empty string, which callers should check before they draw conclusions from
        // the text.
        const bool begun = writer.begin_log_file();
        writer.write_cycle();
        kelo::log_manager::set_log_directory(previous);
        return begun ? kelo::test::read_text_file(writer.get_log_file_path()) : "";
    }

    std::map<std::string, std::string> shown_calls()
    {
        // Fills a fresh map from the frame that playback stands on. A map taken earlier does not
        // follow step_playback, so call this again after each step.
        cells_by_path rows;
        update_recorded_cells(view_->get_data(), rows);
        return rows.calls;
    }

    // Shared with the view, which keeps asking the same object; a test changes the answer through
    // path.
    std::shared_ptr<answering_chooser> chooser_ = std::make_shared<answering_chooser>();
    std::vector<std::string> boxes_;
    std::unique_ptr<main_view> view_;
    // Apart from the folder of the recordings, so that it can be emptied between log files without
    // touching them.
    kelo::test::temp_folder logs_;
};

}  // namespace

TEST_F(recording_open_test, a_recording_that_cannot_be_opened_gives_the_reason_in_its_box)
{
    struct case_ {
        const char* what;
        std::string header;
        std::string data;
        std::string reason;
    };
    const case_ cases[] = {
        {"no header", "frame_count=1", columns,
         "its header file is not a recording header: no JSON at line 1, column 2."},
        {"no frame", R"({"frame_count":0,"root_profiler":{"c":null,"n":""}})", columns,
         "it holds no frame (\"frame_count\" 0)."},
        {"no column names", R"({"frame_count":1,"root_profiler":{"c":null,"n":""}})", line(0, 7, 1),
         "its data file does not start with its column names."},
        {"no readable frame", R"({"frame_count":1,"root_profiler":{"c":null,"n":""}})", columns + "0,7\n",
         "its data file holds no readable frame before line 2, where it is damaged."},
    };
    for (const auto& c : cases) {
        write_text_file(path("bad.kvr"), c.header);
        write_text_file(path("bad.kvrd"), c.data);
        // The cases share one view and one list of boxes. Without this the count of 1 below would
        // fail from the second case on.
        boxes_.clear();
        open(path("bad.kvr"));
        EXPECT_FALSE(view_->get_data().is_playing()) << c.what;
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        // A search from position 0 alone asks whether the text starts this way. What the box says
        // after the reason is left open here.
        EXPECT_EQ(boxes_[0].rfind("The recording " + path("bad.kvr") + " could not be opened: " + c.reason, 0), 0u)
            << c.what << ": " << boxes_[0];
    }
}

TEST_F(recording_open_test, a_header_field_of_the_wrong_kind_is_named_in_the_boxs_words_not_the_librarys)
{
    // The members of a profiler under thread 1, beside a sibling that is right.
    const auto with_profiler = [](const std::string& members) {
        // Places the members in the second child of thread 1. The first child is right in all its
        // fields, so a message can only be about the second.
        return R"({"frame_count":1,"root_profiler":{"c":[{"c":[{"c":null,"i":7,"n":"ok"},{)" + members +
               R"(}],"i":1,"n":"1"}],"n":""}})";
    };
    // 4294967295 is the largest value of 32 bits. The cases try the first number past it,
    // 4294967296, and the one kind of number that lies in range but is not whole, 8.5.
    const std::string id_rule = "its field \"i\" must be a whole number from 0 to 4294967295";
    const std::string children_rule = "its field \"c\" must be an array of objects or null";
    struct case_ {
        const char* what;
        std::string header;
        std::string reason;
    };
    // The words in brackets show what was found: a number, a text or null as it stands, an array
    // or an object by its kind alone, since its content could be long. For children that are an
    // array of the wrong things, the entry at fault is shown ("it holds 5").
    const case_ cases[] = {
        {"a flag holding an array", with_profiler(R"("a":[true],"c":null,"n":"x")"),
         "its field \"a\" must be true or false (it is an array)."},
        {"a flag holding text", with_profiler(R"("a":"yes","c":null,"n":"x")"),
         "its field \"a\" must be true or false (it is \"yes\")."},
        {"a name holding a number", with_profiler(R"("c":null,"n":5)"), "its field \"n\" must be text (it is 5)."},
        {"the top name holding an object", R"({"frame_count":1,"root_profiler":{"c":null,"n":{}}})",
         "its field \"n\" must be text (it is an object)."},
        {"children holding a number", with_profiler(R"("c":5,"i":8,"n":"x")"), children_rule + " (it is 5)."},
        {"children holding text", with_profiler(R"("c":"y","i":8,"n":"x")"), children_rule + " (it is \"y\")."},
        {"children holding an object", with_profiler(R"("c":{"c":null,"i":9,"n":"y"},"i":8,"n":"x")"),
         children_rule + " (it is an object)."},
        {"children listing a number", with_profiler(R"("c":[5],"i":8,"n":"x")"), children_rule + " (it holds 5)."},
        {"an id holding text", with_profiler(R"("c":null,"i":"8","n":"x")"), id_rule + " (it is \"8\")."},
        {"an id below 0", with_profiler(R"("c":null,"i":-8,"n":"x")"), id_rule + " (it is -8)."},
        {"an id beyond 32 bits", with_profiler(R"("c":null,"i":4294967296,"n":"x")"),
         id_rule + " (it is 4294967296)."},
        {"an id with a fraction", with_profiler(R"("c":null,"i":8.5,"n":"x")"), id_rule + " (it is 8.5)."},
        {"the tree of names holding an array", R"({"frame_count":1,"root_profiler":[{"c":null,"i":1,"n":"1"}]})",
         "its field \"root_profiler\" must be an object (it is an array)."},
        {"the tree of names holding null", R"({"frame_count":1,"root_profiler":null})",
         "its field \"root_profiler\" must be an object (it is null)."},
        {"a count holding text", R"({"frame_count":"300","root_profiler":{"c":null,"n":""}})",
         "its field \"frame_count\" must be a whole number (it is \"300\")."},
        {"a count holding an array", R"({"frame_count":[1],"root_profiler":{"c":null,"n":""}})",
         "its field \"frame_count\" must be a whole number (it is an array)."},
        {"no count", R"({"root_profiler":{"c":null,"n":""}})", "it has no field \"frame_count\"."},
        {"no tree of names", R"({"frame_count":1})", "it has no field \"root_profiler\"."},
        {"an array for a header", "[1]", "it holds an array, not an object."},
    };
    for (const auto& c : cases) {
        write_text_file(path("bad.kvr"), c.header);
        write_text_file(path("bad.kvrd"), columns + line(0, 7, 1));
        boxes_.clear();
        // Made anew for each case, so the count of 1 below covers the messages of this open alone.
        kelo::test::log_capture log;
        open(path("bad.kvr"));
        EXPECT_FALSE(view_->get_data().is_playing()) << c.what;
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        // Compared in full, so that any words of the library added to the reason would show. The
        // log is searched for the reason only, as it may say more around it.
        EXPECT_EQ(boxes_[0], "The recording " + path("bad.kvr") + " could not be opened: its header file is damaged: " +
                                 c.reason)
            << c.what;
        EXPECT_EQ(boxes_[0].find("json"), std::string::npos) << c.what;
        EXPECT_EQ(log.count_containing("is damaged: " + c.reason), 1) << c.what;
    }
}

TEST_F(recording_open_test, a_header_that_is_no_json_says_where_in_the_boxs_words_not_the_librarys)
{
    struct case_ {
        const char* what;
        std::string header;
        std::string reason;
    };
    // Columns count from 1 and name the byte where reading failed. In the member without its
    // colon, {"frame_count":1, takes 17 bytes, "root_profiler":{ another 17 and "c" three, so the
    // x is byte 38. A text that ends too early has no such byte: its message names the last one
    // there was, byte 26 of the cut text. An empty file has not even that and gets words of its
    // own.
    const case_ cases[] = {
        {"a word", "frame_count=1", "its header file is not a recording header: no JSON at line 1, column 2."},
        {"a word on the third line", "{\n  \"frame_count\": 1,\n  x\n}",
         "its header file is not a recording header: no JSON at line 3, column 3."},
        {"a member without its colon", R"({"frame_count":1,"root_profiler":{"c"x})",
         "its header file is not a recording header: no JSON at line 1, column 38."},
        {"a name that is not UTF-8", "{\"frame_count\":1,\"root_profiler\":{\"c\":null,\"n\":\"\xB1\"}}",
         "its header file is not a recording header: no JSON at line 1, column 49."},
        {"a cut text", R"({"frame_count":2,"root_pro)",
         "its header file is not a recording header: its JSON is cut short after line 1, column 26."},
        {"blanks", "  \n ", "its header file is not a recording header: its JSON is cut short after line 2, column 1."},
        {"nothing", "", "its header file is empty."},
    };
    for (const auto& c : cases) {
        write_text_file(path("bad.kvr"), c.header);
        write_text_file(path("bad.kvrd"), columns + line(0, 7, 1));
        boxes_.clear();
        open(path("bad.kvr"));
        EXPECT_FALSE(view_->get_data().is_playing()) << c.what;
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        EXPECT_EQ(boxes_[0], "The recording " + path("bad.kvr") + " could not be opened: " + c.reason) << c.what;
    }
}

TEST_F(recording_open_test, bytes_of_a_header_that_are_not_utf8_are_escaped_so_the_log_file_stays_utf8)
{
    // The library quotes what it last read: here the byte 0xB1, in a name
    // and outside any string.
    const std::string headers[] = {
        "{\"frame_count\":1,\"root_profiler\":{\"c\":null,\"n\":\"\xB1\"}}",
        "{\"frame_count\":1\xB1}",
    };
    for (const std::string& header : headers) {
        write_text_file(path("bad.kvr"), header);
        write_text_file(path("bad.kvrd"), columns + line(0, 7, 1));
        boxes_.clear();
        kelo::test::log_capture log;
        open(path("bad.kvr"));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_TRUE(kelo::text_encoding::is_valid_utf8(boxes_[0])) << boxes_[0];
        const std::vector<kelo::log_message> messages = log.take();
        // The messages are run through the real writer, because the promise is about the bytes of
        // the file and not about the strings in memory.
        const std::string written = write_log_file(messages);
        ASSERT_FALSE(written.empty());
        EXPECT_TRUE(kelo::text_encoding::is_valid_utf8(written)) << written;
        // The log still tells what the library read, byte by byte.
        EXPECT_NE(written.find("\\xB1"), std::string::npos) << written;
    }
}

// A long text of a header is named cut between two characters, in the box as
// in the log: never inside one.
TEST_F(recording_open_test, a_long_text_of_a_header_is_named_cut_between_characters)
{
    // The single "x" moves the two-byte characters to odd places. Without it 32 of them would end
    // exactly at byte 64, and a cut made at a fixed byte would look right by luck.
    std::string value = "x";
    for (int i = 0; i < 40; ++i)
        value += "\xC3\xA9";
    write_text_file(path("bad.kvr"), R"({"frame_count":")" + value + R"(","root_profiler":{"c":null,"n":""}})");
    write_text_file(path("bad.kvrd"), columns + line(0, 7, 1));
    boxes_.clear();
    kelo::test::log_capture log;
    open(path("bad.kvr"));
    ASSERT_EQ(boxes_.size(), 1u);
    // 64 bytes hold the "x" and 31 of the 40: the 32nd would end past them.
    const std::string named = "(it is \"" + value.substr(0, 63) + "\"...).";
    EXPECT_NE(boxes_[0].find(named), std::string::npos) << boxes_[0];
    const std::string written = write_log_file(log.take());
    EXPECT_NE(written.find(named), std::string::npos) << written;
    // Valid UTF-8 is not enough here: a cut inside a character that was patched up afterwards
    // would leave a replacement character, which is valid too. The second check rules that out.
    for (const std::string& text : {boxes_[0], written}) {
        EXPECT_TRUE(kelo::text_encoding::is_valid_utf8(text)) << text;
        EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << "a replacement character (U+FFFD): " << text;
    }
}

// A count is named as the header holds it, whatever its size or sign: a
// count past what 64 signed bits hold is more than any data file fills.
TEST_F(recording_open_test, a_frame_count_is_named_as_the_header_holds_it)
{
    std::string five_frames;
    for (int frame = 0; frame < 5; ++frame)
        five_frames += line(frame, 7, 1);
    // The five frames with lines plus as many without as the loader accepts. It is computed from
    // the recorder's constant, so the expected text follows if that limit changes.
    const std::string loaded = std::to_string(5 + profiler_recorder::max_frames_without_lines);
    struct case_ {
        // Kept as text, since the cases include numbers that a signed 64-bit integer cannot hold.
        const char* count;
        std::string box;  // after the path
        std::string log;
    };
    // The counts lie at the edges of the 64-bit types: 18446744073709551615 is the largest
    // unsigned value, 9223372036854775808 the first that no longer fits a signed one, and
    // -9223372036854775808 the smallest signed one. A number that wrapped on its way would turn up
    // in the message with another sign or value.
    const case_ cases[] = {
        {"18446744073709551615",
         " was opened in part: " + loaded +
             " of the 18446744073709551615 frames its header counts were loaded, from 5 data lines. The frames "
             "beyond those hold no data line: its header counts far more than its lines account for.",
         "holds too few lines for the 18446744073709551615 frames its header counts"},
        {"9223372036854775808",
         " was opened in part: " + loaded +
             " of the 9223372036854775808 frames its header counts were loaded, from 5 data lines. The frames "
             "beyond those hold no data line: its header counts far more than its lines account for.",
         "holds too few lines for the 9223372036854775808 frames its header counts"},
        {"-1", " could not be opened: it holds no frame (\"frame_count\" -1).", "holds no frame (\"frame_count\" -1)."},
        {"-9223372036854775808", " could not be opened: it holds no frame (\"frame_count\" -9223372036854775808).",
         "holds no frame (\"frame_count\" -9223372036854775808)."},
    };
    for (const auto& c : cases) {
        write_text_file(path("count.kvr"), R"({"frame_count":)" + std::string(c.count) +
                                               R"(,"root_profiler":{"c":[{"c":[{"c":null,"i":7,"n":"x"}],"n":"1"}],)"
                                               R"("n":""}})");
        // The lines are the same in all cases. How much is loaded thus depends on the count alone:
        // the negative counts are refused, although the data file holds five good frames.
        write_text_file(path("count.kvrd"), columns + five_frames);
        boxes_.clear();
        kelo::test::log_capture log;
        open(path("count.kvr"));
        ASSERT_EQ(boxes_.size(), 1u) << c.count;
        EXPECT_EQ(boxes_[0], "The recording " + path("count.kvr") + c.box) << c.count;
        EXPECT_EQ(log.count_containing(c.log), 1) << c.count;
    }
}

TEST_F(recording_open_test, files_chosen_under_hostile_names_are_logged_in_lines_of_valid_utf8)
{
    // A path, and the library's quote of a header, at their limits.
    constexpr std::size_t bound =
        kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + kelo::test::quoted_at_most(kelo::quoted_name_limit) +
        300;
    for (const auto& hostile : kelo::test::hostile_texts()) {
        // Three opens that each end in a message of their own: a header that is no JSON, a pair
        // whose ids match no known host, and a file that does not exist. Hence at least three
        // messages below.
        kelo::test::log_capture log;
        write_text_file(path(hostile.text + " bad.kvr"), "frame_count=1");
        write_text_file(path(hostile.text + " bad.kvrd"), columns);
        open(path(hostile.text + " bad.kvr"));
        open(write_pair_of_host(hostile.text + " far", "NO-SUCH-HOST-7"));
        open(path(hostile.text + " absent.kvr"));
        const std::vector<kelo::log_message> messages = log.take();
        EXPECT_GE(messages.size(), 3u) << hostile.what;
        // A log file of their own: the writer's clock names every file alike.
        for (const auto& entry : std::filesystem::directory_iterator(logs_.path()))
            std::filesystem::remove(entry.path());
        const auto lines = kelo::test::split_lines(write_log_file(messages));
        // One line opens the log file, and each message takes one more. A line break in a file's
        // name that got through unescaped would split its message and raise the number of lines.
        ASSERT_EQ(lines.size(), 1 + messages.size()) << hostile.what;
        kelo::test::expect_clean_log_texts(lines, hostile.what, 0, bound);
    }
}

TEST_F(recording_open_test, a_recording_read_in_part_says_how_much_and_why_reading_stopped)
{
    std::string five_frames;
    for (int frame = 0; frame < 5; ++frame)
        five_frames += line(frame, 7, 1);
    struct case_ {
        const char* what;
        std::string count;
        std::string data;
        std::string box;
    };
    // In the first case a good line for frame 5 follows the damaged one and still does not count:
    // reading ends at the first damage and does not look for a place to go on. Frames that the
    // header counts beyond that point are not filled up with empty ones, so 5 stay 5.
    const case_ cases[] = {
        {"a line of 100 KB", "50", five_frames + std::string(100000, '1') + "\n" + line(5, 7, 1),
         "5 of the 50 frames its header counts were loaded, from 5 data lines. Reading stopped at line 7 of its "
         "data file, which is damaged there (longer than 4096 bytes)."},
        {"a bad frame index", "9000000000000000000", five_frames + line(2000000, 7, 1),
         "5 of the 9000000000000000000 frames its header counts were loaded, from 5 data lines. Reading stopped at "
         "line 7 of its data file, which is damaged there (frame 2000000 lies further ahead than the lines before "
         "it)."},
        {"a frame number beyond 64 bits", "10", five_frames + "18446744073709551615,7,1,1,1,1,1,0.1,0,0,0,0,0\n",
         "5 of the 10 frames its header counts were loaded, from 5 data lines. Reading stopped at line 7 of its "
         "data file, which is damaged there."},
        {"a value that is no number", "50", five_frames + "5,7,1,nan,1,1,1,0.1,0,0,0,0,0\n",
         "5 of the 50 frames its header counts were loaded, from 5 data lines. Reading stopped at line 7 of its "
         "data file, which is damaged there."},
    };
    for (const auto& c : cases) {
        write_text_file(path("part.kvr"),
                        R"({"frame_count":)" + c.count + R"(,"root_profiler":{"c":[{"c":[{"c":null,"i":7,"n":"x"}],)"
                                                         R"("n":"1"}],"n":""}})");
        write_text_file(path("part.kvrd"), columns + c.data);
        boxes_.clear();
        // The data file is chosen here, not the header. Either file of the pair opens the
        // recording, and the box names the one that was chosen.
        open(path("part.kvrd"));
        // A damaged recording still plays with what was read before the damage; the box is a
        // remark and not a refusal.
        ASSERT_TRUE(view_->get_data().is_playing()) << c.what;
        EXPECT_EQ(view_->get_data().frames->size(), 5u) << c.what;
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        EXPECT_EQ(boxes_[0], "The recording " + path("part.kvrd") + " was opened in part: " + c.box) << c.what;
    }

    // A whole recording opens without a word.
    write_text_file(path("part.kvrd"), columns + five_frames);
    // The count now agrees with the lines. This shows that the silence comes from the files being
    // whole, in the same view that has just reported four damaged ones.
    write_text_file(path("part.kvr"),
                    R"({"frame_count":5,"root_profiler":{"c":[{"c":[{"c":null,"i":7,"n":"x"}],"n":"1"}],"n":""}})");
    boxes_.clear();
    open(path("part.kvr"));
    EXPECT_TRUE(view_->get_data().is_playing());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(recording_open_test, a_recording_that_kept_all_its_frames_says_so_beside_what_it_left_out)
{
    std::string five_frames;
    for (int frame = 0; frame < 5; ++frame)
        five_frames += line(frame, 7, 1);
    struct case_ {
        const char* what;
        int count;
        std::string data;
        std::size_t frames;
        std::string box;
    };
    const case_ cases[] = {
        {"lines beyond the count", 5, five_frames + line(5, 7, 1) + line(6, 7, 1) + line(9, 7, 1), 5,
         "was opened with all 5 frames its header counts, from 5 data lines. 3 data lines for frames beyond the 5 "
         "its header counts were left out."},
        {"one line beyond one frame", 1, line(0, 7, 1) + line(3, 7, 1), 1,
         "was opened with the one frame its header counts, from 1 data line. 1 data line for a frame beyond the 1 "
         "its header counts was left out."},
        {"damage after the last frame", 5, five_frames + "5,7\n", 5,
         "was opened with all 5 frames its header counts, from 5 data lines. Reading stopped at line 7 of its data "
         "file, which is damaged there."},
        {"in part and lines beyond", 3, line(0, 7, 1) + line(8, 7, 1) + "1,7\n", 1,
         "was opened in part: 1 of the 3 frames its header counts was loaded, from 1 data line. Reading stopped at "
         "line 4 of its data file, which is damaged there. 1 data line for a frame beyond the 3 its header counts "
         "was left out."},
    };
    for (const auto& c : cases) {
        write_text_file(path("beyond.kvr"), R"({"frame_count":)" + std::to_string(c.count) +
                                                R"(,"root_profiler":{"c":[{"c":[{"c":null,"i":7,"n":"x"}],"n":"1"}],)"
                                                R"("n":""}})");
        write_text_file(path("beyond.kvrd"), columns + c.data);
        boxes_.clear();
        open(path("beyond.kvr"));
        ASSERT_TRUE(view_->get_data().is_playing()) << c.what;
        EXPECT_EQ(view_->get_data().frames->size(), c.frames) << c.what;
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        EXPECT_EQ(boxes_[0], "The recording " + path("beyond.kvr") + " " + c.box) << c.what;
    }
}

TEST_F(recording_open_test, frames_without_lines_open_without_a_word_and_show_dots_until_the_header_counts_too_many)
{
    // Lines for frames 0 to 2 only: the recorder counts a frame in which
    // nothing came without writing a line for it.
    write_text_file(path("gaps.kvrd"), columns + line(0, 7, 1) + line(1, 7, 2) + line(2, 7, 3));
    // Rewrites the header alone. The data file keeps its three lines, so the three opens below
    // differ in the number of frames claimed and in nothing else.
    const auto write_header = [this](std::int64_t frames) {
        write_text_file(path("gaps.kvr"), R"({"frame_count":)" + std::to_string(frames) +
                                              R"(,"root_profiler":{"c":[{"c":[{"c":null,"i":7,"n":"x"}],"n":"1"}],)"
                                              R"("n":""}})");
    };
    write_header(10);
    open(path("gaps.kvr"));
    ASSERT_TRUE(view_->get_data().is_playing());
    EXPECT_EQ(view_->get_data().frames->size(), 10u);
    EXPECT_TRUE(boxes_.empty());
    // The top row bears the name of the file, so the paths start with "gaps" and not with the name
    // of a host.
    EXPECT_EQ(shown_calls()["gaps\\1\\x"], "    1");
    step_playback(view_->get_data(), 3);
    // Frames from 3 on have no line. They show dots and not a 0, which would claim that the
    // profiler was called no times.
    EXPECT_EQ(shown_calls()["gaps\\1\\x"], "...");
    step_playback(view_->get_data(), 6);
    EXPECT_EQ(shown_calls()["gaps\\1\\x"], "...");

    // As many frames without lines as the lines allow: still no word.
    const std::int64_t most = 3 + profiler_recorder::max_frames_without_lines;
    write_header(most);
    open(path("gaps.kvr"));
    EXPECT_EQ(static_cast<std::int64_t>(view_->get_data().frames->size()), most);
    EXPECT_TRUE(boxes_.empty());

    // One more: the recording is cut there, and the box says so.
    write_header(most + 1);
    open(path("gaps.kvr"));
    EXPECT_EQ(static_cast<std::int64_t>(view_->get_data().frames->size()), most);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "The recording " + path("gaps.kvr") + " was opened in part: " + std::to_string(most) +
                             " of the " + std::to_string(most + 1) +
                             " frames its header counts were loaded, from 3 data lines. The frames beyond those hold "
                             "no data line: its header counts far more than its lines account for.");
}

TEST_F(recording_open_test, a_recording_without_ids_made_on_this_computer_shows_its_values)
{
    // The ids must come from the name this machine really has, since that is the one the loader
    // will try. A fixed name would never match here.
    const std::string computer = kelo::system_tools::get_computer_name().raw();
    open(write_pair_of_host("rec_here", computer));
    ASSERT_TRUE(view_->get_data().is_playing());
    EXPECT_TRUE(boxes_.empty());
    auto calls = shown_calls();
    // The row's path begins with the file's name while its id was made with the computer's. The
    // values appear only because the ids were matched through the computer's name.
    EXPECT_EQ(calls["rec_here\\4242\\Frame"], "    3");
    EXPECT_EQ(calls["rec_here\\4242\\Frame\\Draw"], "    5");
    step_playback(view_->get_data(), 1);
    calls = shown_calls();
    EXPECT_EQ(calls["rec_here\\4242\\Frame\\Draw"], "    6");

    // Recorded on a host named as the file is.
    open(write_pair_of_host("WORKSTATION-9", "WORKSTATION-9"));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(shown_calls()["WORKSTATION-9\\4242\\Frame"], "    3");
}

TEST_F(recording_open_test, a_recording_without_ids_from_an_unknown_host_says_its_values_cannot_be_matched)
{
    kelo::test::log_capture log;
    const std::string file = write_pair_of_host("rec_far", "NO-SUCH-HOST-7");
    open(file);
    // The recording opens although no value can be shown: its tree of names is still of use.
    ASSERT_TRUE(view_->get_data().is_playing());
    ASSERT_EQ(boxes_.size(), 1u);
    // The hosts listed in the brackets depend on the machine the test runs on. The text is
    // therefore checked in two parts, up to the bracket and from the file's name, which comes last
    // in the list.
    EXPECT_EQ(boxes_[0].rfind("The values of the recording " + file + " cannot be matched to its rows: its header "
                              "names no profiler ids, and no host name known here (",
                              0),
              0u)
        << boxes_[0];
    EXPECT_NE(boxes_[0].find("rec_far) gives the ids of its data lines for the thread 4242. Its rows show \"...\"."),
              std::string::npos)
        << boxes_[0];
    EXPECT_EQ(log.count_containing("cannot be matched to its rows"), 1);
    // The data lines do hold counts, but under ids that no row has. A row without a match must
    // show dots rather than the value of some other row.
    for (const auto& [path, calls] : shown_calls())
        EXPECT_EQ(calls, "...") << path;
}

TEST_F(recording_open_test, a_recording_of_300_threads_without_ids_names_a_few_in_its_box_and_all_it_can_in_the_log)
{
    // One known list serves as the names in the files and as the names expected in the messages,
    // in the same order.
    const std::vector<std::string> threads = kelo::monitoring::test::long_thread_names(300, 40);
    kelo::test::log_capture log;
    open(kelo::monitoring::test::write_pair_without_ids(folder_.path(), "many", threads));
    ASSERT_TRUE(view_->get_data().is_playing());
    ASSERT_EQ(boxes_.size(), 1u);
    const std::string& box = boxes_[0];
    // The box names 5 threads and counts the others: 300 - 5 = 295. The sixth, threads[5], must
    // not appear in it.
    EXPECT_NE(box.find("for the threads " + threads[0] + ", " + threads[1] + ", " + threads[2] + ", " + threads[3] +
                       ", " + threads[4] + " and 295 more. Its rows show \"...\"."),
              std::string::npos)
        << box;
    EXPECT_EQ(box.find(threads[5]), std::string::npos) << box;

    // The log has the message whole, its list cut only by the log's bound.
    const std::vector<std::string> texts = log.take_texts();
    // The open may log other messages too, so the one meant is searched for by its words.
    const auto said = std::find_if(texts.begin(), texts.end(), [](const std::string& text) {
        return text.find("cannot be matched to its rows") != std::string::npos;
    });
    ASSERT_NE(said, texts.end());
    EXPECT_NE(said->find("for 300 of its threads: \"" + threads[0] + "\", \"" + threads[1] + "\""), std::string::npos)
        << *said;
    // Threads 5, 50 and 90 are missing from the box but must be in the log, while the very last
    // one lies past the point where the log cuts its list. Together they show that the log goes
    // much further than the box and still has an end.
    for (const std::size_t n : {5, 50, 90})
        EXPECT_NE(said->find(threads[n]), std::string::npos) << n << ": " << *said;
    EXPECT_EQ(said->find(threads[299]), std::string::npos) << "past the log's bound";
    EXPECT_LT(said->size(), 3 * kelo::test::quoted_at_most(kelo::quoted_long_text_limit)) << *said;
}

TEST_F(recording_open_test, the_log_names_each_thread_that_cannot_be_matched_as_one_name)
{
    // As the header holds them: a comma, a quote and a line feed in names.
    const std::vector<std::string> threads = {"main, worker", R"(say \"hi\")", R"(two\nlines)"};
    kelo::test::log_capture log;
    open(kelo::monitoring::test::write_pair_without_ids(folder_.path(), "commas", threads));
    ASSERT_TRUE(view_->get_data().is_playing());
    // The quotes show where a name begins and ends: without them "main, worker" would read as two
    // threads. The quote and the line break inside the names are escaped again, which also keeps
    // the message on one line.
    EXPECT_EQ(log.count_containing(R"(for 3 of its threads: "main, worker", "say \"hi\"", "two\nlines".)"), 1);
}

TEST_F(recording_open_test, a_file_of_the_pair_that_is_a_pipe_or_a_folder_is_refused_at_once_with_the_reason)
{
    const std::string header = R"({"frame_count":1,"root_profiler":{"c":null,"n":""}})";
    struct case_ {
        const char* what;
        const char* odd;     // the extension of the file that is no regular file
        const char* chosen;  // the other one, which the user chooses
        bool pipe;
        const char* which;
        const char* problem;
    };
    const case_ cases[] = {
        {"data pipe", ".kvrd", ".kvr", true, "data", "it is not a regular file"},
        {"data folder", ".kvrd", ".kvr", false, "data", "it is a folder"},
        {"header pipe", ".kvr", ".kvrd", true, "header", "it is not a regular file"},
        {"header folder", ".kvr", ".kvrd", false, "header", "it is a folder"},
    };
    // Each case gets a name of its own, odd0 to odd3. A pipe or a folder left by one case cannot
    // simply be written over as a regular file by the next.
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "odd" + std::to_string(n++);
        const std::string odd = path(name + c.odd);
        // The chosen file is a good one of its kind, with content that fits its ending. The
        // refusal can then only come from its partner.
        write_text_file(path(name + c.chosen), std::string(c.chosen) == ".kvr" ? header : columns + line(0, 7, 1));
        if (c.pipe)
            ASSERT_TRUE(kelo::test::make_named_pipe(odd)) << c.what;
        else
            ASSERT_TRUE(std::filesystem::create_directory(odd)) << c.what;
        boxes_.clear();
        // A pipe that nothing writes to would hold the window for good: the
        // test lets it go after a while rather than hang.
        auto opened = std::async(std::launch::async, [&] { open(path(name + c.chosen)); });
        const bool at_once = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        // This must come before get(), which waits for the thread to end. A thread stuck on the
        // pipe would otherwise hold the test, too.
        if (!at_once)
            kelo::test::release_named_pipe(odd);
        opened.get();
        EXPECT_TRUE(at_once) << c.what << ": the open waited on the pipe";
        EXPECT_FALSE(view_->get_data().is_playing()) << c.what;
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        // Two paths appear in the text: the file the user chose and the file that is to blame.
        // Telling them apart matters, as the chosen one is in order.
        EXPECT_EQ(boxes_[0], "The recording " + path(name + c.chosen) + " could not be opened: its " + c.which +
                                 " file " + odd + " cannot be read: " + c.problem + ".")
            << c.what;
    }
}

namespace {

// The whole "Profiling" GUI with its events handed to the view: the rows,
// the search field and the File menu as the user has them.
class recording_open_gui_test : public kelo::wixel::test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        // The records folder is a setting of the whole program. The old one is remembered so that
        // TearDown can put it back, and the new one is set before the view is made.
        previous_folder_ = kelo::directory_registry::instance()->get_directory(kelo::directory_registry::records_key);
        kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, folder_.path());
        ui().set_screen_size(1920, 1080);
        auto* top = new kelo::wixel::widget("", 11, true, false, false, {});
        ui().insert_container(top);
        view_ = std::make_unique<main_view>(nullptr);
        view_->set_information_box_hook([this](const std::string& text, bool, bool) { boxes_.push_back(text); });
        view_->set_file_chooser(chooser_);
        view_->fill_gui(base, top);
        // Sends the events of the GUI to the view, as the program does. A click in a test thus
        // takes the user's way and not a short cut into the view.
        ui().set_callback([this](kelo::wixel::event& e) { view_->wixel_event(e); });
        // The items exist only once fill_gui has made them, so they are looked up after it. The
        // view numbers them from base, hence the sum.
        list_ = dynamic_cast<kelo::wixel::list*>(ui().get_item(base + main_view::id_list, kelo::wixel::list::type_code));
        field_ = ui().get_item(base + main_view::id_search, kelo::wixel::label::type_code);
        ASSERT_TRUE(list_ && field_);
    }
    void TearDown() override
    {
        // The view is let go while the GUI it was filled into is still there; the base class takes
        // that down last.
        view_.reset();
        // The view switches the local profiling on while it shows no recording.
        profiler_repositories::instance()->get_current()->set_enabled(false);
        kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, previous_folder_);
        wixel_fixture::TearDown();
    }

    // A recording of one frame of thread 10 whose profilers are named and
    // numbered as given.
    std::string write_pair(const std::string& name, const std::vector<std::pair<std::string, std::uint32_t>>& profilers)
    {
        std::string nodes;
        std::string data = columns;
        for (const auto& [profiler, id] : profilers) {
            // A comma goes before each profiler but the first. The ids are written into the
            // header, so these recordings need no matching by host and open without a box.
            nodes += (nodes.empty() ? "" : ",") + std::string(R"({"c":null,"i":)") + std::to_string(id) +
                     R"(,"n":")" + profiler + R"("})";
            data += line(0, id, 1);
        }
        write_text_file(folder_ / (name + ".kvr"),
                        R"({"frame_count":1,"root_profiler":{"c":[{"c":[)" + nodes + R"(],"i":10,"n":"10"}],"n":""}})");
        write_text_file(folder_ / (name + ".kvrd"), data);
        return folder_ / (name + ".kvr");
    }

    // File > "Open Recording", answered with the file; then a frame's update.
    void open(const std::string& file)
    {
        chooser_->path = file;
        // An ASSERT in a helper leaves the helper only, and the test that called it runs on. Tests
        // therefore check the state they need again before they rely on it.
        kelo::wixel::item* title = menu_title("File");
        ASSERT_NE(title, nullptr);
        // The click opens the menu as the active popup; the entry cannot be looked up before that.
        click(*title, 0);
        auto* menu = dynamic_cast<kelo::wixel::contextual_menu*>(ui().get_active_popup());
        ASSERT_NE(menu, nullptr);
        kelo::wixel::item* entry = menu->get_entries()->get_item(base + main_view::id_open_recording, 0);
        ASSERT_NE(entry, nullptr);
        click(*entry, 0);
        ASSERT_TRUE(view_->get_data().is_playing());
        settle();
    }

    void settle()
    {
        // Events first, then the view's update: what the clicks and keys have set off must have
        // reached the view before it brings its rows up to date. Tests read rows after this, not
        // straight after the input.
        ui().throw_all_events();
        view_->update();
    }

    void expand_all()
    {
        // The number of rows is asked for anew on each pass, because expanding a row puts its
        // children below it. The loop then reaches those as well, down to the deepest level.
        for (std::int32_t r = 0; r < list_->row_count(); ++r)
            list_->expand(r, false);
    }

    kelo::wixel::item* menu_title(const std::string& name)
    {
        if (const auto bar = view_->find_profiling_widget()->get_menu())
            for (kelo::wixel::item* title : bar->get_children())
                if (title->get_name() == name)
                    return title;
        // Marks the test as failed without stopping it, since a function that returns a value
        // cannot use ASSERT. The caller has to cope with the null.
        ADD_FAILURE() << "no menu " << name;
        return nullptr;
    }

    // A press and a release on the item, as the window sends them.
    void click(const kelo::wixel::item& it, std::int32_t button, bool ctrl = false)
    {
        // A point 4 pixels in from the left edge at half the height. It is in the coordinates of
        // the window, because mouse_input is given no item and has to find the one below the point
        // itself.
        const kelo::wixel::point p = it.global_position() + kelo::wixel::point{4, it.height() / 2};
        // The state of the keys is set around the press and the release and cleared afterwards, so
        // a Ctrl held for one click does not carry over to the next.
        platform_.keys.ctrl = ctrl;
        ui().mouse_input(p.x, p.y, button, 0);
        ui().mouse_input(p.x, p.y, button, 1);
        platform_.keys = {};
    }

    // Each key as the window sends it: down, the character, up.
    void type_search(const std::string& text)
    {
        // The click gives the field the keyboard. Without it the characters would not reach the
        // field.
        click(*field_, 0);
        for (const char c : text) {
            ui().keyboard_event(c, 1);
            ui().treat_char_input(c);
            ui().keyboard_event(c, 3);
        }
        // Once at the end and not after each key: the view sees the finished word.
        settle();
    }

    kelo::wixel::list_item* row(const std::string& name) const
    {
        // Names are not unique in a list. This returns the first row that fits, in the order
        // shown.
        for (kelo::wixel::list_item* entry : list_->get_list_items())
            if (entry->get_name() == name)
                return entry;
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }

    // Each row's name and whether it is folded, in order.
    std::vector<std::pair<std::string, bool>> rows() const
    {
        // The fold state is part of the result, so that comparing two lists also tells whether the
        // same rows are open.
        std::vector<std::pair<std::string, bool>> shown;
        for (const kelo::wixel::list_item* entry : list_->get_list_items())
            shown.emplace_back(entry->get_name(), entry->is_collapsed());
        return shown;
    }

    std::vector<std::string> selected_names() const
    {
        std::vector<std::string> names;
        for (const kelo::wixel::list_item* entry : list_->get_selected_items())
            names.push_back(entry->get_name());
        return names;
    }

    kelo::test::temp_folder folder_;
    std::string previous_folder_;
    std::shared_ptr<answering_chooser> chooser_ = std::make_shared<answering_chooser>();
    std::vector<std::string> boxes_;
    std::unique_ptr<main_view> view_;
    // Found in SetUp and owned by the GUI. They hold for as long as its items do.
    kelo::wixel::list* list_ = nullptr;
    kelo::wixel::item* field_ = nullptr;
};

}  // namespace

TEST_F(recording_open_gui_test, a_recording_opened_starts_with_no_row_selected_whatever_ids_it_shares)
{
    open(write_pair("first", {{"Draw", 7}, {"Swap", 9}}));
    expand_all();
    // A plain click selects Draw and drops what was selected, and the Ctrl+click then adds the
    // thread's row. The selection covers a profiler and a thread, whose ids 7 and 10 both occur in
    // the next recording.
    click(*row("Draw"), 0);
    click(*row("10"), 0, true);
    ASSERT_EQ(selected_names(), (std::vector<std::string>{"Draw", "10"}));

    // Id 7 is Cull here, and thread 10 has the same id.
    open(write_pair("second", {{"Cull", 7}, {"Draw", 8}}));
    expand_all();
    EXPECT_TRUE(boxes_.empty());
    ASSERT_TRUE(row("Cull"));
    // A selection kept by id would turn up here as Cull and 10, two rows the user has not chosen
    // in this recording.
    EXPECT_TRUE(selected_names().empty());
    // No current row for the row menu to act on, no anchor for Shift+click.
    EXPECT_EQ(list_->get_selected(), -1);
    EXPECT_EQ(list_->get_anchor(), -1);
}

TEST_F(recording_open_gui_test, the_search_fields_text_filters_a_recording_opened_after_it_as_typing_it_again_would)
{
    open(write_pair("first", {{"Draw", 7}, {"Swap", 9}}));
    type_search("cull");
    // The first recording has nothing that matches, so the list is empty. Rows that appear after
    // the next open must come from the new recording.
    ASSERT_TRUE(rows().empty());

    open(write_pair("second", {{"Cull", 7}, {"Draw", 8}}));
    EXPECT_EQ(field_->get_name(), "cull");
    // Unfolded, as the rows a search makes are.
    const auto opened = rows();
    // The word finds "Cull" although it is typed in small letters. The rows above a match stay so
    // that it has its place in the tree, and Draw is gone.
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{"second", false}, {"10", false}, {"Cull", false}}));

    // Typed again: emptied with Backspace, then the same word.
    constexpr std::int32_t backspace = 8;
    // One Backspace for each of the four letters of "cull".
    for (int i = 0; i < 4; ++i) {
        ui().keyboard_event(backspace, 1);
        ui().keyboard_event(backspace, 3);
    }
    ASSERT_EQ(field_->get_name(), "");
    type_search("cull");
    ASSERT_EQ(field_->get_name(), "cull");
    // Both ways must lead to the same rows in the same fold state. The list of the open is kept as
    // a copy, as the typing in between rebuilds the rows.
    EXPECT_EQ(rows(), opened);
}

namespace {

// The view's own boxes in a window of the program's size: what the chooser
// refuses and what the loader cannot open, under long names.
class recording_open_box_test : public recording_open_gui_test {
protected:
    static constexpr std::int32_t window_w = 1609;
    static constexpr std::int32_t window_h = 481;

    void SetUp() override
    {
        recording_open_gui_test::SetUp();
        // Has to follow the SetUp of the parent, which sets the hook and a larger screen. Without
        // a hook the view opens real boxes, which these tests measure.
        view_->set_information_box_hook(nullptr);
        ui().set_screen_size(window_w, window_h);
    }

    // File > "Open Recording", answered with the path: the box it opens.
    kelo::wixel::message_box* box_for(const std::string& path)
    {
        chooser_->path = path;
        kelo::wixel::item* title = menu_title("File");
        // Null stands for any step that failed, so the tests need a single check. The parent's
        // open() cannot serve here, since it insists that the recording plays.
        if (!title)
            return nullptr;
        click(*title, 0);
        auto* menu = dynamic_cast<kelo::wixel::contextual_menu*>(ui().get_active_popup());
        kelo::wixel::item* entry = menu ? menu->get_entries()->get_item(base + main_view::id_open_recording, 0) : nullptr;
        if (!entry)
            return nullptr;
        click(*entry, 0);
        settle();
        // Popups are stacked and the newest comes last. The settle before gives the box the chance
        // to open, and a box that has been closed may still be in the list, hence the check that
        // it is visible.
        const auto& boxes = ui().get_popups();
        auto* box = boxes.empty() ? nullptr : dynamic_cast<kelo::wixel::message_box*>(boxes.back());
        return box && box->visible() ? box : nullptr;
    }
};

// A path of `bytes` bytes: `start` and `shift` "a"s, then `piece` over and
// over with a folder every 40 pieces (no name is longer than the system
// takes; "/a", two bytes, keeps the pieces' places even), then "a"s to make
// up the count.
std::string long_path(const std::string& start, std::size_t shift, const std::string& piece, std::size_t bytes)
{
    // The last 4 bytes are kept for ".kvr", and the "a"s before it fill what the pieces leave
    // over. The sizes are unsigned, so start and shift must fit into bytes - 4. A shift of 1 moves
    // all the pieces by one byte and so changes where a cut at a fixed place meets them.
    std::string path = start + "/" + std::string(shift, 'a');
    for (std::size_t n = 1; path.size() + piece.size() + 1 <= bytes - 4; ++n)
        path += (n % 40 == 0 ? "/a" : "") + piece;
    path += std::string(bytes - 4 - path.size(), 'a') + ".kvr";
    return path;
}

// Whether a box's quote of the path, keeping its start and its end within
// the limit, would cut through a character at either end of its middle.
bool cut_inside_a_character(const std::string& path, std::size_t limit)
{
    // In UTF-8 the bytes inside a character, and no others, have the form 10xxxxxx. A cut in front
    // of such a byte splits the character.
    const auto inside = [&path](std::size_t at) { return (static_cast<unsigned char>(path[at]) & 0xC0) == 0x80; };
    // The start may get shorter than half the limit so as not to split a character, and the end is
    // then given the bytes saved. Where the end begins thus depends on the start. The path must be
    // at least as long as the limit.
    const std::size_t head = kelo::text_encoding::utf8_cut_length(path, limit / 2);
    return inside(limit / 2) || inside(path.size() - (limit - head));
}

}  // namespace

TEST_F(recording_open_box_test, a_long_name_in_a_box_fits_the_window_in_valid_utf8_with_its_start_and_its_file_name)
{
    constexpr std::size_t limit = kelo::quoted_name_limit;
    const std::string e_acute = "\xc3\xa9";
    const std::string euro = "\xe2\x82\xac";
    enum class cut { none, between, inside };
    struct case_ {
        const char* what;
        std::string piece;
        std::size_t bytes;  // of the whole path
        cut where;
    };
    const case_ cases[] = {
        {"300 ascii", "W", 300, cut::between},
        {"200 two-byte characters, cut between them", e_acute, 400, cut::between},
        {"200 two-byte characters, cut inside one", e_acute, 400, cut::inside},
        {"three-byte characters, cut inside one", euro, 400, cut::inside},
        {"exactly the limit", "W", limit, cut::none},
        {"one byte past the limit", "W", limit + 1, cut::between},
        {"two-byte characters to exactly the limit", e_acute, limit, cut::none},
    };
    enum class route { chooser_refusal, loader };
    for (const route by : {route::chooser_refusal, route::loader}) {
        for (const case_& c : cases) {
            const std::string what =
                std::string(by == route::chooser_refusal ? "refused by the chooser, " : "refused by the loader, ") +
                c.what;
            // The chooser refuses a file that does not exist; the loader a
            // file that is no recording.
            const std::string start = by == route::chooser_refusal ? "/missing" : folder_.path();
            // The first of a few places for the pieces where the cut falls as the case says.
            std::string path = long_path(start, 0, c.piece, c.bytes);
            // Characters here have at most 3 bytes, so shifts 0, 1 and 2 cover each way they can
            // lie against the cut. The loop stops at the first that suits the case. Paths that are
            // not cut need no search and keep shift 0.
            for (std::size_t shift = 1; shift < 3 && c.where != cut::none &&
                                        cut_inside_a_character(path, limit) != (c.where == cut::inside);
                 ++shift)
                path = long_path(start, shift, c.piece, c.bytes);
            ASSERT_EQ(path.size(), c.bytes) << what;
            if (c.where != cut::none) {
                // The search can end without success. This check keeps a case from passing with a
                // path that does not test what its name says.
                ASSERT_EQ(cut_inside_a_character(path, limit), c.where == cut::inside) << what;
            }
            ASSERT_TRUE(kelo::text_encoding::is_valid_utf8(path)) << what;
            if (by == route::loader) {
                // The loader has to find a real file to refuse, together with the folders in its
                // path. For the chooser nothing is made: the absence of the file is the reason for
                // its refusal.
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                write_text_file(path, "no recording");
            }
            kelo::wixel::message_box* box = box_for(path);
            ASSERT_NE(box, nullptr) << what;

            const kelo::wixel::point at = box->position();
            EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + box->width() <= window_w && at.y + box->height() <= window_h)
                << what << ": the box at " << at.x << ", " << at.y << " is " << box->width() << " x "
                << box->height();
            const std::string& text = box->get_text();
            EXPECT_TRUE(kelo::text_encoding::is_valid_utf8(text)) << what;
            const auto* shown = dynamic_cast<const kelo::wixel::label*>(box->get_children()[0]);
            ASSERT_NE(shown, nullptr) << what;
            // The text is broken into lines to fit the box, which is a second place where a
            // character could be split. The lines are therefore checked apart from the text.
            for (const kelo::wixel::label_text_line& line : shown->get_lines())
                EXPECT_TRUE(kelo::text_encoding::is_valid_utf8(line.label_string_)) << what << ": a line drawn";
            // The path's start and its file name stay; its middle goes past the limit.
            EXPECT_NE(text.find(path.substr(0, 20)), std::string::npos) << what << ": " << text;
            // The 20 bytes may begin inside a character. That does no harm, as find compares
            // bytes.
            EXPECT_NE(text.find(path.substr(path.size() - 20)), std::string::npos) << what << ": " << text;
            // Both checks work in two directions: a path within the limit must appear whole and
            // without dots, and a longer one must not appear whole and must have them.
            EXPECT_EQ(text.find(path) == std::string::npos, c.where != cut::none) << what << ": " << text;
            EXPECT_EQ(text.find("...") != std::string::npos, c.where != cut::none) << what << ": " << text;
            // 13 is the Enter key, which answers the box. It has to be gone before the next case
            // opens its menu and looks for the newest popup.
            box->key_event(13, 1);
            settle();
        }
    }
}

TEST_F(recording_open_box_test, a_box_listing_300_threads_shows_its_frame_and_its_ok_button_in_the_window_before_and_after_f3)
{
    const std::string file =
        kelo::monitoring::test::write_pair_without_ids(folder_.path(), "many", kelo::monitoring::test::long_thread_names(300, 40));
    struct case_ {
        const char* what;
        std::int32_t height;  // of the window
    };
    // The program's window, and one made smaller than the box would be.
    const case_ cases[] = {{"the program's window", window_h}, {"a window made small", 100}};
    for (const case_& c : cases) {
        // Set before the box opens, so that the box is laid out for this height from the start.
        ui().set_screen_size(window_w, c.height);
        kelo::wixel::message_box* box = box_for(file);
        ASSERT_NE(box, nullptr) << c.what;
        const auto inside = [&](const kelo::wixel::item& it) {
            const kelo::wixel::point at = it.global_position();
            return at.x >= 0 && at.y >= 0 && at.x + it.width() <= window_w && at.y + it.height() <= c.height;
        };
        // The last button in the row is taken, and its name is checked so that a new button added
        // behind it does not go unnoticed.
        const kelo::wixel::item* ok = box->get_button_row()->get_children().back();
        ASSERT_EQ(ok->get_name(), "OK");
        // The first pass measures the box as it opened and then presses F3, so the second pass
        // measures what F3 has made of it. F3 is pressed once more after that, and the click below
        // meets the box in the state it has then.
        for (const char* when : {"opened", "after F3"}) {
            EXPECT_TRUE(inside(*box)) << c.what << ", " << when << ": the box at " << box->position().x << ", "
                                      << box->position().y << " is " << box->width() << " x " << box->height();
            EXPECT_TRUE(inside(*ok)) << c.what << ", " << when << ": OK at " << ok->global_position().y;
            ui().keyboard_event(kelo::vk::f3, 1);
            ui().keyboard_event(kelo::vk::f3, 3);
        }
        // Its answer is where it shows: a click on it closes the box.
        click(*ok, 0);
        settle();
        EXPECT_FALSE(box->visible()) << c.what;
    }
}

}  // namespace kelo::monitoring
