/*
 * Checks the event record and its tagged text form. Events are built by small helpers, copied,
 * assigned or streamed out and in, and then compared as a whole with ==. Nested undo and redo
 * events belong to their event alone, so copies must be deep and must survive the end of their
 * source. The writer produces version 2 blocks, while the reader takes versions 1 and 2, leaves
 * foreign text where it was, and resets the event before filling it.
 */
#include "kelo/gl/ui/wixel/event.h"

#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace kelo::wixel {
namespace {

// The text serves as a label: all other fields stay at their defaults, so after a copy or an
// assignment s_value tells which event ended up where.
event with_text(const std::string& text)
{
    event e;
    e.s_value = text;
    return e;
}

// An event with every field away from its default.
event full_event()
{
    // The integer constructor also sets value_type and d_value, so these leave their defaults
    // without lines of their own. The nested events stay empty; tests that need them attach them.
    event e(12, 5, 3);
    e.event_type = 13;
    e.event_name = "name";
    e.string_id = "sid";
    e.caller_id = 8;
    e.caller_string_id = "caller";
    e.b_value = true;
    // The < and & would be read as markup if they were not escaped, and the line break falls
    // inside an element whose value is itself set between line breaks.
    e.s_value = "a<b&c\nd";
    e.l_value = {3, 1, 2};
    e.l_value_ids = {30, 10, 20};
    e.external_trigger = true;
    e.cue_trigger = true;
    e.remote_event = true;
    e.need_remote_update = true;
    // 0.1 and 2/3 have no exact binary form, and 1e-9 would vanish at a few fixed decimals. They
    // compare equal after a round trip only if enough digits are written.
    e.a_data = 0.1;
    e.b_data = 2.0 / 3.0;
    e.c_data = -7.5;
    e.d_data = 1e-9;
    e.s_data = "previous";
    e.mouse_state = 4;
    e.key_modifiers_state = {true, false, true};
    e.network_event = true;
    return e;
}

std::string write(const event& e)
{
    std::ostringstream out;
    out << e;
    return out.str();
}

// Starts from a default event, so a field missing from the text shows its default. The stream's
// state is not passed on; tests that need it read from a stream of their own.
event read_back(const std::string& text)
{
    std::istringstream in(text);
    event e;
    in >> e;
    return e;
}

// ---- records -----------------------------------------------------------------

TEST(event_record, default_and_value_constructors_fill_the_documented_fields)
{
    const event plain;
    EXPECT_EQ(plain.type, 0);
    EXPECT_EQ(plain.event_type, -1);
    EXPECT_EQ(plain.id, -1);
    EXPECT_EQ(plain.caller_id, -1);
    EXPECT_EQ(plain.value_type, event::value_none);
    EXPECT_EQ(plain.mouse_state, -1);
    for (const double slot : {plain.a_data, plain.b_data, plain.c_data, plain.d_data})
        EXPECT_EQ(slot, -1.0);
    EXPECT_FALSE(plain.undo_event);
    EXPECT_FALSE(plain.redo_event);
    // Not the same as an unset id: a default event has -1.
    EXPECT_EQ(invalid_id, -999999999);

    const event by_int(12, 5, 3);
    EXPECT_EQ(by_int.type, 12);
    EXPECT_EQ(by_int.id, 5);
    EXPECT_EQ(by_int.value_type, event::value_int);
    EXPECT_EQ(by_int.i_value, 3);
    // An integer value is stored in both number fields, so a reader of d_value gets 3.0 without
    // looking at value_type.
    EXPECT_EQ(by_int.d_value, 3.0);
    EXPECT_EQ(by_int.event_type, -1);

    const event by_double(12, 5, 0.25);
    EXPECT_EQ(by_double.value_type, event::value_double);
    EXPECT_EQ(by_double.d_value, 0.25);
    EXPECT_EQ(by_double.i_value, 0);
}

TEST(event_record, copies_own_separate_nested_events)
{
    struct case_ {
        const char* name;
        bool undo;
        bool redo;
    };
    // The two nested events are set independently, so a copy that handles them only together, or
    // that follows an empty pointer, fails in one of the middle rows or the first.
    const case_ cases[] = {{"none", false, false}, {"redo only", false, true}, {"undo only", true, false},
                           {"both", true, true}};
    for (const auto& c : cases) {
        event source = with_text("outer");
        if (c.undo)
            source.undo_event = std::make_unique<event>(with_text("undo"));
        if (c.redo)
            source.redo_event = std::make_unique<event>(with_text("redo"));
        {
            const event copy(source);
            EXPECT_EQ(copy, source) << c.name;
            EXPECT_EQ(bool(copy.undo_event), c.undo) << c.name;
            EXPECT_EQ(bool(copy.redo_event), c.redo) << c.name;
            if (c.undo) {
                // The copies compare equal although their nested events sit at different
                // addresses, so == cannot go by the pointers.
                EXPECT_NE(copy.undo_event.get(), source.undo_event.get()) << c.name;
            }
            if (c.redo) {
                EXPECT_NE(copy.redo_event.get(), source.redo_event.get()) << c.name;
            }
        }
        // The copy is gone: the source's nested events are intact.
        if (c.undo) {
            EXPECT_EQ(source.undo_event->s_value, "undo") << c.name;
        }
        if (c.redo) {
            EXPECT_EQ(source.redo_event->s_value, "redo") << c.name;
        }
    }
}

TEST(event_record, assignment_replaces_nested_events_with_deep_copies)
{
    event source = with_text("source");
    source.undo_event = std::make_unique<event>(with_text("new undo"));
    // A second level, so the assignment has to copy the nesting all the way down and not just the
    // first event.
    source.undo_event->redo_event = std::make_unique<event>(with_text("deep"));

    event target = with_text("target");
    // The target starts with both nested events and the source has only an undo, so one assignment
    // covers replacing an old event and clearing one.
    target.undo_event = std::make_unique<event>(with_text("old undo"));
    target.redo_event = std::make_unique<event>(with_text("old redo"));

    target = source;
    EXPECT_EQ(target, source);
    ASSERT_TRUE(target.undo_event);
    EXPECT_NE(target.undo_event.get(), source.undo_event.get());
    ASSERT_TRUE(target.undo_event->redo_event);
    EXPECT_NE(target.undo_event->redo_event.get(), source.undo_event->redo_event.get());
    EXPECT_FALSE(target.redo_event);  // the source has none
}

TEST(event_record, self_and_nested_assignment_keep_the_event_sound)
{
    event e = full_event();
    e.undo_event = std::make_unique<event>(with_text("undo"));
    // This inner level is what must remain once the event has been assigned its own undo event.
    e.undo_event->undo_event = std::make_unique<event>(with_text("inner"));
    const event before(e);

    // Another name for the same object. An assignment that freed the nested events before copying
    // would destroy what it is about to copy.
    auto& self = e;
    e = self;
    EXPECT_EQ(e, before);

    // Assigning an event its own nested event frees the old nesting only after copying.
    e = *e.undo_event;
    // The nesting has moved up one level: what was e.undo_event is now e, and its own undo,
    // "inner", hangs directly below.
    EXPECT_EQ(e.s_value, "undo");
    ASSERT_TRUE(e.undo_event);
    EXPECT_EQ(e.undo_event->s_value, "inner");
}

// ---- tag format ----------------------------------------------------------------

TEST(event_tag_format, round_trips_every_field_and_nesting)
{
    struct case_ {
        const char* name;
        int depth;  // levels of nested undo/redo pairs
    };
    for (const auto& c : {case_{"flat", 0}, case_{"nested", 1}, case_{"nested twice", 2}}) {
        event e = full_event();
        event* level = &e;
        // At depth 2, the event gets "undo 0" and "redo 0", and "undo 0" in turn gets "undo 1" and
        // "redo 1". Both are set at each level because a lone one is not written; only the undo
        // side goes deeper.
        for (int d = 0; d < c.depth; ++d) {
            level->undo_event = std::make_unique<event>(full_event());
            level->undo_event->s_value = "undo " + std::to_string(d);
            level->redo_event = std::make_unique<event>(with_text("redo " + std::to_string(d)));
            level = level->undo_event.get();
        }
        const event back = read_back(write(e));
        EXPECT_EQ(back, e) << c.name;
        // The remote flag and the redo block share the tag "re", so this checks that a redo block
        // does not overwrite the flag.
        EXPECT_TRUE(back.remote_event) << c.name;
    }
}

TEST(event_tag_format, nested_events_are_written_only_as_a_pair)
{
    event e = with_text("x");
    e.remote_event = true;
    e.undo_event = std::make_unique<event>(with_text("undo only"));
    const std::string text = write(e);
    EXPECT_EQ(text.find("<ue>"), std::string::npos);
    // "re" once: the remote flag, never a redo block.
    EXPECT_EQ(text.find("<re>"), text.rfind("<re>"));

    const event back = read_back(text);
    // The search above would also pass if no "re" were written at all; the flag coming back as
    // true shows that the one found is the flag.
    EXPECT_TRUE(back.remote_event);
    EXPECT_FALSE(back.undo_event);
    EXPECT_FALSE(back.redo_event);
}

TEST(event_tag_format, writes_the_documented_elements)
{
    event e = with_text("a<b");
    e.d_value = 0.1;
    // Doubles are written with as many digits as they need: 0.1 stays "0.1", while 2/3 takes
    // sixteen decimals.
    e.a_data = 2.0 / 3.0;
    e.l_value = {3, 1, 2};
    e.key_modifiers_state.ctrl = true;
    std::ostringstream out;
    out << e;
    const std::string text = out.str();
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // beginning of the text.
    EXPECT_EQ(text.rfind("<wixel_event_v2>\n<type>\n0\n</type>\n<id>\n-1\n</id>\n", 0), 0u);
    EXPECT_NE(text.find("<d>\n0.1\n</d>\n"), std::string::npos);
    EXPECT_NE(text.find("<ad>\n0.6666666666666666\n</ad>\n"), std::string::npos);
    // A list is written as one element per value, in the list's own order and not sorted.
    EXPECT_NE(text.find("<lv>\n3\n</lv>\n<lv>\n1\n</lv>\n<lv>\n2\n</lv>\n"), std::string::npos);
    EXPECT_NE(text.find("<s>\na&lt;b\n</s>\n"), std::string::npos);
    // The modifiers bring a kms block of their own inside the kms element, with labels that look
    // like closing tags. Only ctrl is set, so the first number is 1.
    EXPECT_NE(text.find("<kms>\n<kms>\n</cd> 1</ad> 0</sd> 0\n</kms>\n\n</kms>\n"), std::string::npos);
    // The closing tag is 17 characters long and its line break makes 18.
    EXPECT_EQ(text.substr(text.size() - 18), "</wixel_event_v2>\n");
    // 6 is a stream's default precision, so writing the long doubles has not changed the caller's
    // stream.
    EXPECT_EQ(out.precision(), 6);

    const event back = read_back(text);
    EXPECT_EQ(back.l_value, (std::vector<std::int32_t>{3, 1, 2}));
    EXPECT_EQ(back.s_value, "a<b");
}

TEST(event_tag_format, foreign_text_is_left_unread)
{
    // The last text has the right name but no brackets, so a word that merely looks like the tag
    // does not start a block.
    for (const char* text : {"<item>\n<id>\n3\n</id>\n</item>\n", "", "   ", "wixel_event_v2"}) {
        std::istringstream in(text);
        event e = with_text("kept");
        in >> e;
        EXPECT_EQ(e.s_value, "kept") << text;
        // tellg() gives -1 on a failed stream, so the state is cleared before the position is
        // read. Position 0 means the reader went back to the start, and another reader can try the
        // same text.
        in.clear();
        EXPECT_EQ(in.tellg(), 0) << text;
    }
}

TEST(event_tag_format, unknown_elements_inside_a_block_are_skipped)
{
    // The unknown element has another inside it, so skipping has to reach the end of the outer
    // one. The s element behind it shows that reading picks up again at the right place.
    const std::string text =
        "<wixel_event_v2>\n<id>\n4\n</id>\n<future>\n<deep>\n1\n</deep>\n</future>\n<s>\nafter\n</s>\n"
        "</wixel_event_v2>\n<next>\n";
    std::istringstream in(text);
    event e;
    in >> e;
    EXPECT_EQ(e.id, 4);
    EXPECT_EQ(e.s_value, "after");
    std::string rest;
    in >> rest;
    // Reading stops at the block's closing tag, so whatever follows in the same stream is still
    // there for the next reader.
    EXPECT_EQ(rest, "<next>");
}

TEST(event_tag_format, reading_resets_the_event_first)
{
    event e = full_event();
    e.undo_event = std::make_unique<event>();
    e.redo_event = std::make_unique<event>();
    // Reads into the filled event itself, not a fresh one, and hands back a copy. All fields but
    // the id must come back as defaults, and both nested events must be gone.
    const event back = [&] {
        std::istringstream in("<wixel_event_v2>\n<id>\n9\n</id>\n</wixel_event_v2>\n");
        in >> e;
        return e;
    }();
    event expected;
    expected.id = 9;
    EXPECT_EQ(back, expected);
}

TEST(event_tag_format, reads_version_1_blocks)
{
    // Version 1 sets its values between spaces and puts a whole list in one element. The unknown
    // word has no closing tag and is passed over as a single word. The undo event is a version 1
    // block and the redo event a version 2 block, so nested blocks are read by their own version.
    const std::string text =
        "<wixel_event>\n"
        "<wixel_type> 3 </wixel_type>\n"
        "<wixel_id> 17 </wixel_id>\n"
        "<wixel_s_value>\nfirst line\nsecond line\n</wixel_s_value>\n"
        "<wixel_l_value> 5 7 </wixel_l_value>\n"
        "<wixel_b_value> 1 </wixel_b_value>\n"
        "<wixel_a_data> 0.5 </wixel_a_data>\n"
        "<key_modifiers_state> <kms>\n</cd> 0</ad> 1</sd> 0\n</kms>\n </key_modifiers_state>\n"
        "<unknown_word>\n"
        "<wixel_undo_event> <wixel_event>\n<wixel_id> 2 </wixel_id>\n</wixel_event> </wixel_undo_event>\n"
        "<wixel_redo_event> <wixel_event_v2>\n<id>\n3\n</id>\n</wixel_event_v2>\n </wixel_redo_event>\n"
        "</wixel_event>\n";
    kelo::test::log_capture logs;
    const event e = read_back(text);
    EXPECT_EQ(e.type, 3);
    EXPECT_EQ(e.id, 17);
    EXPECT_EQ(e.s_value, "first line\nsecond line");
    EXPECT_EQ(e.l_value, (std::vector<std::int32_t>{5, 7}));
    EXPECT_TRUE(e.b_value);
    EXPECT_EQ(e.a_data, 0.5);
    EXPECT_TRUE(e.key_modifiers_state.alt);
    ASSERT_TRUE(e.undo_event);
    EXPECT_EQ(e.undo_event->id, 2);
    ASSERT_TRUE(e.redo_event);
    EXPECT_EQ(e.redo_event->id, 3);
    // An old but well-formed block, unknown word included, is read without a report.
    EXPECT_EQ(logs.count_containing("wixel_event"), 0);
}

TEST(event_tag_format, a_broken_version_1_block_is_reported_and_keeps_what_was_read)
{
    // Set up before the reading so that it catches the reports made on the way.
    kelo::test::log_capture logs;
    // Four things are wrong: a misspelt closing tag, an unknown word, a value that is not a
    // number, and a block that never ends. What was read before them stays in the event.
    const event e = read_back("<wixel_event>\n<wixel_id> 4 </wixel_idd>\n<wixel_caller_id_typo> 5\n"
                              "<wixel_mouse_state> 2 </wixel_mouse_state>\n<wixel_i_value> x </wixel_i_value>\n");
    EXPECT_EQ(e.id, 4);
    EXPECT_EQ(e.mouse_state, 2);  // the misspelt closing tag is reported and reading goes on
    const std::vector<std::string> reports = logs.take_texts();
    // Counts the reports that contain the given part, so the rest of their wording can change
    // freely.
    const auto reported = [&](const std::string& part) {
        return std::count_if(reports.begin(), reports.end(),
                             [&](const std::string& text) { return text.find(part) != std::string::npos; });
    };
    EXPECT_EQ(reported("token == \"</wixel_id>\""), 1);
    // The text runs out before the block is closed, which is reported once.
    EXPECT_EQ(reported("token == \"</wixel_event>\""), 1);
}

}  // namespace
}  // namespace kelo::wixel
