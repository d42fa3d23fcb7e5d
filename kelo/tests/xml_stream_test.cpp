/*
 * Checks the tag format from both sides: the writer puts a value on its own line between an
 * opening and a closing tag, and the reader fills variables or runs handlers bound to tag names.
 * Binding only notes the target; the reading happens in parse(), in end(), before try_read()
 * returns, or when the reader is destroyed, so many tests bind on a temporary reader and check the
 * results in the next statement. Readers made inside handlers work on the outer reader's stream,
 * so its position and failure carry over between them, and their nesting counts together. Once the
 * stream has failed, the remaining bindings keep their old values.
 */
#include "kelo/system/key_modifiers_state.h"
#include "kelo/tests/support/grouping_locale.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/stream_rest.h"
#include "kelo/timing/time.h"
#include "kelo/xml_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kelo::test::log_capture;
using kelo::xml_tag_reader;
using kelo::xml_tag_writer;

using kelo::test::rest_of;

// A record written by one code and read back by another, like a settings block.
struct record {
    int number = 0;
    double ratio = 0.0;
    bool flag = false;
    std::string text;
    std::vector<int> list;
};

// A list has no element of its own: each item becomes one more "list" tag, and an empty list
// leaves no trace in the text.
std::string write_record(const record& r)
{
    std::ostringstream out;
    xml_tag_writer writer(out);
    writer.write_tag("number", r.number).write_tag("ratio", r.ratio).write_tag("flag", r.flag).write_tag("text", r.text);
    for (const int item : r.list)
        writer.write_tag("list", item);
    return out.str();
}

record read_record(const std::string& text)
{
    record r;
    std::istringstream in(text);
    xml_tag_reader reader(in);
    reader.bind("number", r.number).bind("ratio", r.ratio).bind("flag", r.flag).bind("text", r.text).bind("list", r.list);
    // Fills r before it is returned. The reader's destructor would read too, but it runs after the
    // return value has been set up, which can be too late.
    reader.parse();
    return r;
}

TEST(xml_stream, text_is_escaped_and_reads_back_exactly)
{
    std::ostringstream out;
    // The line breaks next to the tags belong to the format, so one inside the value has to be
    // written as &#xA; to be told apart from them.
    xml_tag_writer(out).write_tag("text", std::string("a<b&c\nd"));
    EXPECT_EQ(out.str(), "<text>\na&lt;b&amp;c&#xA;d\n</text>\n");

    // Text that already looks like an entity must have its ampersand escaped, or "&lt; is text"
    // would come back as "< is text". The bytes \xE9 and \xFF show that the text need not be valid
    // UTF-8.
    const std::string texts[] = {"a<b&c\nd", "", "  padded  ", "carriage\rreturn\r", "tab\there", "> stays",
                                 "\xE9t\xE9 \xFF", "&lt; is text", "&", "\n\n", "<<&&>>", "&#xA"};
    for (const std::string& text : texts) {
        record r;
        r.text = text;
        EXPECT_EQ(read_record(write_record(r)).text, text) << text;
    }
}

TEST(xml_stream, unknown_entities_and_a_lone_ampersand_come_back_unchanged)
{
    struct case_ {
        const char* in;
        const char* out;
    };
    // Only complete entities that the reader knows are decoded; &gt; is not among them, and a name
    // without its semicolon stays as text. Just the one line break before the closing tag is
    // dropped, so a carriage return in front of it and a leading space remain part of the value.
    // Input that ends inside a value yields what was there.
    const case_ cases[] = {
        {"<t>\n&gt;\n</t>\n", "&gt;"},       {"<t>\n&foo;\n</t>\n", "&foo;"},
        {"<t>\na &\n</t>\n", "a &"},          {"<t>\n&\n</t>\n", "&"},
        {"<t>\n&l\n</t>\n", "&l"},            {"<t>\n&amp\n</t>\n", "&amp"},
        {"<t>\n &lt;&#xA;\r\n</t>\n", " <\n\r"}, {"<t>\nends at the end &am", "ends at the end &am"},
    };
    for (const auto& c : cases) {
        std::string value = "old";
        std::istringstream in(c.in);
        // The temporary reader is destroyed at the end of this statement, and that is when value
        // gets filled.
        xml_tag_reader(in).bind("t", value);
        EXPECT_EQ(value, c.out) << c.in;
    }
}

TEST(xml_stream, values_of_every_kind_round_trip)
{
    record r;
    r.number = -42;
    r.ratio = 0.25;
    r.flag = true;
    r.text = "hello";
    r.list = {3, 1, 2};
    const record back = read_record(write_record(r));
    EXPECT_EQ(back.number, -42);
    EXPECT_EQ(back.ratio, 0.25);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.text, "hello");
    EXPECT_EQ(back.list, (std::vector<int>{3, 1, 2}));

    EXPECT_EQ(write_record(record{}), "<number>\n0\n</number>\n<ratio>\n0\n</ratio>\n<flag>\n0\n</flag>\n<text>\n\n</text>\n");
}

TEST(xml_stream, doubles_use_the_streams_precision_and_non_finite_values_are_written_as_zero)
{
    struct case_ {
        double value;
        const char* text;
    };
    // A new stream has a precision of six digits, so 1234567.89 is shortened to 1.23457e+06. NaN
    // and the infinities become 0, which any reader of numbers can take in.
    const case_ cases[] = {{0.1, "0.1"},
                           {1234567.89, "1.23457e+06"},
                           {std::nan(""), "0"},
                           {std::numeric_limits<double>::infinity(), "0"},
                           {-std::numeric_limits<double>::infinity(), "0"}};
    for (const auto& c : cases) {
        std::ostringstream out;
        xml_tag_writer(out).write_tag("d", c.value);
        EXPECT_EQ(out.str(), std::string("<d>\n") + c.text + "\n</d>\n");
    }
    std::ostringstream precise;
    // A caller who needs more digits sets them on the stream beforehand. The result ends in 6 and
    // not 7 because the double nearest to 2/3 lies slightly below it.
    precise.precision(16);
    xml_tag_writer(precise).write_tag("d", 2.0 / 3.0);
    EXPECT_EQ(precise.str(), "<d>\n0.6666666666666666\n</d>\n");
}

TEST(xml_stream, numbers_are_written_in_the_c_locale_whatever_the_streams_locale)
{
    enum class kind : std::int32_t { big = 1234567 };
    std::ostringstream out;
    out.imbue(kelo::test::grouping_locale());
    out.precision(10);
    // Covers int, a 64-bit integer, an enumeration and a double, since digit grouping in any of
    // them would break the number for a reader.
    xml_tag_writer(out)
        .write_tag("port", 47624)
        .write_tag("size", std::uint64_t{1234567})
        .write_tag("kind", kind::big)
        .write_tag("ratio", 1234.5);
    EXPECT_EQ(out.str(), "<port>\n47624\n</port>\n<size>\n1234567\n</size>\n<kind>\n1234567\n</kind>\n"
                         "<ratio>\n1234.5\n</ratio>\n");
    // The stream keeps its own locale for what the caller writes.
    EXPECT_TRUE(out.getloc() != std::locale::classic());

    // An enumeration held in a byte is a number too.
    enum class small : std::uint8_t { v = 200 };
    // A stream prints a std::uint8_t as a character, so the value has to be widened first to come
    // out as the digits 200.
    std::ostringstream bytes;
    xml_tag_writer(bytes).write_tag("small", small::v);
    EXPECT_EQ(bytes.str(), "<small>\n200\n</small>\n");
}

TEST(xml_stream, blocks_open_and_close_on_their_own_lines_around_their_children)
{
    std::ostringstream out;
    xml_tag_writer(out).open_block("outer").open_block("inner").write_tag("n", 1).close_block("inner").close_block("outer");
    EXPECT_EQ(out.str(), "<outer>\n<inner>\n<n>\n1\n</n>\n</inner>\n</outer>\n");

    int n = 0;
    std::istringstream in(out.str());
    xml_tag_reader reader(in);
    // The callback only sets up bindings for the children; they are read after it returns and
    // before try_read() does, so n is ready for the check below.
    EXPECT_TRUE(reader.try_read("outer", [&] {
        reader.bind_handler("inner", [&] {
            // This reader does its work when it is destroyed at the end of the handler. It stops
            // at </inner>, and the outer reader carries on from there.
            xml_tag_reader inner(reader.get_stream());
            inner.bind("n", n);
        });
    }));
    EXPECT_EQ(n, 1);
}

TEST(xml_stream, bools_are_above_zero_and_small_integers_are_numbers)
{
    const std::pair<const char*, bool> bools[] = {{"2", true}, {"1", true}, {"0", false}, {"-1", false}};
    for (const auto& [text, expected] : bools) {
        // Starts as the opposite of the expected value, so a binding that was never filled fails
        // the check.
        bool value = !expected;
        std::istringstream in(std::string("<b>\n") + text + "\n</b>\n");
        xml_tag_reader(in).bind("b", value);
        EXPECT_EQ(value, expected) << text;
    }

    enum class kind : std::int32_t { none = 0, header = 1, frame = 2 };
    std::ostringstream out;
    xml_tag_writer(out).write_tag("k", kind::frame).write_tag("byte", std::uint8_t{200}).write_tag("id", std::int64_t{-1});
    EXPECT_EQ(out.str(), "<k>\n2\n</k>\n<byte>\n200\n</byte>\n<id>\n-1\n</id>\n");

    kind k = kind::none;
    std::uint8_t byte = 0;
    std::int64_t id = 7;
    std::istringstream in(out.str());
    // The byte must be parsed as a number: extracted as a character it would take just the "2" of
    // 200 and leave the rest in the way of the next tag.
    xml_tag_reader(in).bind("k", k).bind("byte", byte).bind("id", id);
    EXPECT_EQ(k, kind::frame);
    EXPECT_EQ(byte, 200);
    EXPECT_EQ(id, -1);
}

TEST(xml_stream, a_later_binding_of_a_tag_replaces_the_earlier_one)
{
    std::vector<int> first;
    std::vector<int> second;
    std::istringstream in("<v>\n5\n</v>\n<v>\n6\n</v>\n<v>\n7\n</v>\n");
    {
        // The scope ends the reader before the checks. A bound vector gains one item per element,
        // so the second one collects 5, 6 and 7 while the replaced binding gets nothing.
        xml_tag_reader reader(in);
        reader.bind("v", first).bind("v", second);
    }
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<int>{5, 6, 7}));
}

TEST(xml_stream, unknown_elements_are_skipped_with_their_nested_content)
{
    // The unknown element holds an <a> with 99 at a deeper level. It must not reach the binding
    // for "a", which belongs to the direct children of the block.
    const std::string text =
        "<block>\n"
        "<unknown>\n<deeper>\n<a>\n99\n</a>\n</deeper>\n<b>\nx\n</b>\n</unknown>\n"
        "<a>\n1\n</a>\n"
        "<stray>\ntext\n</stray>\n"
        "<c>\nsee\n</c>\n"
        "</block>\nafter";
    int a = 0;
    std::string c;
    std::istringstream in(text);
    xml_tag_reader reader(in);
    EXPECT_TRUE(reader.try_read("block", [&] { reader.bind("a", a).bind("c", c); }));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, "see");
    // Reading stops right behind the closing bracket of </block>; the line break after it is left
    // for whoever reads next.
    EXPECT_EQ(rest_of(in), "\nafter");
}

TEST(xml_stream, parse_leaves_the_enclosing_closing_tag_in_the_stream)
{
    int a = 0;
    std::istringstream in("<a>\n4\n</a>\n</outer>\n");
    xml_tag_reader reader(in);
    reader.bind("a", a);
    reader.parse();
    EXPECT_EQ(a, 4);
    // A closing tag that no element read here has opened ends parse(), and get_tag() reports it
    // with its slash.
    EXPECT_EQ(reader.get_tag(), "/outer");
}

TEST(xml_stream, try_read_of_another_tag_consumes_nothing)
{
    // The tag ends in the name that is asked for, so this also shows that whole names are
    // compared.
    const std::string text = "<mesh_network>\n<port>\n1\n</port>\n</mesh_network>\n";
    std::istringstream in(text);
    xml_tag_reader reader(in);
    bool called = false;
    EXPECT_FALSE(reader.try_read("network", [&] { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(rest_of(in), text);

    // Looking for a tag in blank input runs into the end, and even then the skipped white space
    // has to be given back.
    std::istringstream empty("  \n");
    xml_tag_reader at_end(empty);
    EXPECT_FALSE(at_end.try_read("network", [] {}));
    EXPECT_EQ(rest_of(empty), "  \n");
}

TEST(xml_stream, an_empty_block_is_read_without_calling_any_handler)
{
    std::istringstream in("<block></block>\n<next>\n3\n</next>\n");
    xml_tag_reader reader(in);
    int calls = 0;
    EXPECT_TRUE(reader.try_read("block", [&] { reader.bind_handler("x", [&] { ++calls; }); }));
    EXPECT_EQ(calls, 0);
    int next = 0;
    reader.bind("next", next);
    // The same reader goes on after the block, now with a binding for the element that follows it.
    reader.end();
    EXPECT_EQ(next, 3);
}

TEST(xml_stream, try_read_consumes_children_even_without_handlers)
{
    std::istringstream in("<block>\n<child>\n1\n</child>\n</block>\n<next>\n3\n</next>\n");
    xml_tag_reader reader(in);
    // Without bindings the child is skipped as unknown. If it were left in the stream, it would
    // stand between this reader and <next>.
    EXPECT_TRUE(reader.try_read("block", [] {}));
    int next = 0;
    reader.bind("next", next);
    reader.end();
    EXPECT_EQ(next, 3);
}

TEST(xml_stream, a_closing_tag_of_another_name_closes_the_element)
{
    int a = 0;
    int b = 0;
    // The name in a closing tag is not compared with the opening one, so </other> ends <a> and <b>
    // is still found as its sibling.
    std::istringstream in("<a>\n1\n</other>\n<b>\n2\n</b>\n");
    xml_tag_reader(in).bind("a", a).bind("b", b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(xml_stream, a_number_that_cannot_be_read_stops_the_rest_of_the_document)
{
    int a = 5;
    int b = 5;
    std::string c = "kept";
    // The failed extraction sets the stream's fail bit, and no later element is read until someone
    // clears it, however well formed it is.
    std::istringstream in("<a>\nabc\n</a>\n<b>\n2\n</b>\n<c>\nnew\n</c>\n");
    xml_tag_reader(in).bind("a", a).bind("b", b).bind("c", c);
    EXPECT_EQ(a, 0);  // what the stream stores on a failed read
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, "kept");
    EXPECT_TRUE(in.fail());
}

TEST(xml_stream, nested_blocks_read_through_handlers_that_bind_again)
{
    // The shape of the mesh settings: repeated blocks with their own children.
    const std::string text =
        "<mesh_network>\n"
        "<server>\n<name>\nA\n</name>\n<destinations>\nB\n</destinations>\n<destinations>\nC\n</destinations>\n</server>\n"
        "<server>\n<name>\nB\n</name>\n</server>\n"
        "<port>\n47624\n</port>\n"
        "</mesh_network>\n";
    std::vector<std::pair<std::string, std::vector<std::string>>> servers;
    int port = 0;
    std::string name;
    std::vector<std::string> destinations;
    std::string destination;

    std::istringstream in(text);
    xml_tag_reader reader(in);
    const bool found = reader.try_read("mesh_network", [&] {
        reader.bind_handler("server", [&] {
            // These variables live outside the handler and serve every server block in turn.
            // Without the clearing, server B, which lists no destinations, would end up with the B
            // and C of server A.
            name.clear();
            destinations.clear();
            xml_tag_reader inner(reader.get_stream());
            inner.bind("name", name).bind_handler("destinations", [&] {
                // The handler gets no argument, so it asks the reader for the text of the element
                // that is being read.
                inner.get_value(destination);
                destinations.push_back(destination);
            });
            // The children must be read before emplace_back() below copies the results. Left to
            // the destructor of inner, the reading would come after it, and each server would be
            // stored empty.
            inner.parse();
            inner.end();
            servers.emplace_back(name, destinations);
        });
        reader.bind("port", port);
    });
    EXPECT_TRUE(found);
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].first, "A");
    EXPECT_EQ(servers[0].second, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(servers[1].first, "B");
    EXPECT_TRUE(servers[1].second.empty());
    EXPECT_EQ(port, 47624);
}

TEST(xml_stream, elements_without_an_enclosing_block_are_read_to_the_end)
{
    // The wire form of a remote log message.
    std::ostringstream out;
    xml_tag_writer(out)
        .write_tag("id", std::int64_t{12})
        .write_tag("module", std::string("network.socket"))
        .write_tag("level", 2)
        .write_tag("message", std::string("line one\nline <two> & more"))
        .write_tag("server_name", std::string("host-a"));

    std::int64_t id = -1;
    std::string module;
    int level = 0;
    std::string message;
    std::string server;
    std::istringstream in(out.str());
    // Bound in the reverse of the written order: elements are matched by name, so their order in
    // the text does not matter. With no enclosing block, the end of the input ends the reading.
    xml_tag_reader(in).bind("server_name", server).bind("message", message).bind("level", level).bind("module", module).bind("id", id);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(module, "network.socket");
    EXPECT_EQ(level, 2);
    EXPECT_EQ(message, "line one\nline <two> & more");
    EXPECT_EQ(server, "host-a");
}

TEST(xml_stream, a_reader_going_out_of_scope_reads_its_bindings)
{
    int a = 0;
    std::istringstream in("<a>\n8\n</a>\n");
    {
        xml_tag_reader reader(in);
        reader.bind("a", a);
        // Binding alone has read nothing yet.
        EXPECT_EQ(a, 0);
    }
    EXPECT_EQ(a, 8);
}

TEST(xml_stream, blocks_of_other_types_nest_as_element_values)
{
    kelo::key_modifiers_state modifiers{true, false, true};
    const kelo::time when(1500000.0);
    std::ostringstream out;
    xml_tag_writer(out).write_tag("kms", modifiers).write_tag("when", when);
    // Each of these types writes a block of its own that ends in a line break, and the writer adds
    // another before the closing tag, hence the blank lines. The block of the modifiers has the
    // same name as the element around it.
    EXPECT_EQ(out.str(),
              "<kms>\n<kms>\n</cd> 1</ad> 0</sd> 1\n</kms>\n\n</kms>\n"
              "<when>\n<time>\n<usec> 1500000 </usec>\n</time>\n\n</when>\n");

    kelo::key_modifiers_state read_modifiers;
    kelo::time read_when;
    int after = 0;
    // The extra element is found only if both blocks before it were consumed completely, with no
    // part of them left over.
    std::istringstream in(out.str() + "<after>\n1\n</after>\n");
    xml_tag_reader(in).bind("kms", read_modifiers).bind("when", read_when).bind("after", after);
    EXPECT_EQ(read_modifiers, modifiers);
    EXPECT_EQ(read_when.get_microseconds(), 1500000.0);
    EXPECT_EQ(after, 1);
}

struct nested {
    int value = 0;
};
// Stands for any type with a stream operator; the writer finds it through the type of its
// argument.
std::ostream& operator<<(std::ostream& stream, const nested& n)
{
    return stream << "<nested>\n<v>\n" << n.value << "\n</v>\n</nested>\n";
}

TEST(xml_stream, a_pointer_value_writes_the_pointed_block_or_nothing)
{
    const nested inner{4};
    const nested* present = &inner;
    const nested* absent = nullptr;
    std::ostringstream out;
    xml_tag_writer(out).write_tag("ue", present).write_tag("re", absent);
    // A null pointer still gets its pair of tags, with an empty value between them.
    EXPECT_EQ(out.str(), "<ue>\n<nested>\n<v>\n4\n</v>\n</nested>\n\n</ue>\n<re>\n\n</re>\n");
}

TEST(xml_stream, read_object_hands_the_named_child_to_its_handler)
{
    const std::string text =
        "<profiler_network_manager>\n<other>\n<x>\n1\n</x>\n</other>\n<network>\n<mesh_network>\n<port>\n9\n</port>\n"
        "</mesh_network>\n\n</network>\n</profiler_network_manager>\n";
    int port = 0;
    std::istringstream in(text);
    const bool found = kelo::xml_stream::read_object(in, "profiler_network_manager", [&](xml_tag_reader& reader) {
        // The handler runs later, when <network> is reached, and opens the next block on this same
        // stream.
        std::istream& stream = reader.get_stream();
        reader.bind_handler("network", [&stream, &port] {
            kelo::xml_stream::read_object(stream, "mesh_network",
                                          [&](xml_tag_reader& inner) { inner.bind("port", port); });
        });
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(port, 9);
    EXPECT_EQ(rest_of(in), "\n");

    std::istringstream bare("<mesh_network>\n</mesh_network>\n");
    // The outermost tag is a different one, so the null handler is not called.
    EXPECT_FALSE(kelo::xml_stream::read_object(bare, "profiler_network_manager", nullptr));
}

TEST(xml_stream, nodes_keep_their_tag_and_value_and_refuse_an_empty_tag)
{
    log_capture capture;
    const auto node = std::make_shared<kelo::xml_stream>("text_value", "abc");
    EXPECT_EQ(node->get_kind(), 1);
    EXPECT_EQ(node->get_tag(), "text_value");
    EXPECT_EQ(node->get_value(), "abc");
    node->add_child(std::make_shared<kelo::xml_stream>("child"));
    EXPECT_EQ(node->get_children().size(), 1u);
    EXPECT_EQ(capture.count_containing("Msg: xml_stream::xml_stream : invalid tag"), 0);

    // An empty tag is reported in the log and does not throw; the node is constructed all the
    // same.
    const kelo::xml_stream empty("");
    EXPECT_EQ(capture.count_containing("Assertion: !tag_.empty()\nMsg: xml_stream::xml_stream : invalid tag"), 1);
}

TEST(xml_stream, token_pairs)
{
    // Found by ordinary lookup inside namespace kelo, where their callers live.
    using kelo::operator<<;
    using kelo::operator>>;
    // Arrays of built-in types bring no namespace for the lookup to search. Without the using
    // declarations the array would decay to a pointer and print as an address.
    const double values[2] = {std::nan(""), 2.5};
    std::ostringstream out;
    out << values;
    EXPECT_EQ(out.str(), "0 2.5");

    const double infinite[2] = {-std::numeric_limits<double>::infinity(), -1.5};
    std::ostringstream out2;
    out2 << infinite;
    EXPECT_EQ(out2.str(), "0 -1.5");

    unsigned ids[2] = {7, 7};
    // Any white space separates the two numbers, and what follows the second one is not touched.
    std::istringstream in(" 12\n34 rest");
    in >> ids;
    EXPECT_EQ(ids[0], 12u);
    EXPECT_EQ(ids[1], 34u);
}

// Input from other hosts: nesting past the limit fails the stream instead of
// recursing further.
std::string nested_unknown(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<u>\n";
    for (int i = 0; i < depth; ++i)
        text += "</u>\n";
    // The known element comes last, so it is reached only when all the nesting before it has been
    // skipped.
    return text + "<a>\n1\n</a>\n";
}

TEST(xml_stream, unknown_nesting_within_the_limit_is_skipped)
{
    int a = 0;
    std::istringstream in(nested_unknown(xml_tag_reader::max_depth - 1));
    xml_tag_reader(in).bind("a", a);
    EXPECT_EQ(a, 1);
}

TEST(xml_stream, nesting_past_the_limit_fails_the_stream)
{
    // One depth just over the limit, and one so deep that a recursion for each level could exhaust
    // the stack.
    const int depths[] = {xml_tag_reader::max_depth + 1, 100000};
    for (const int depth : depths) {
        int a = 0;
        std::istringstream in(nested_unknown(depth));
        xml_tag_reader(in).bind("a", a);
        EXPECT_EQ(a, 0) << depth;
        EXPECT_TRUE(in.fail()) << depth;
    }
}

TEST(xml_stream, nesting_through_handlers_and_readers_counts_too)
{
    // A handler that reads its nested block with a reader of its own, as the
    // event reader does for nested undo and redo events.
    int deepest = 0;
    // Held in a std::function so that the lambda can call itself by name. The reader reads on
    // leaving the function, which runs the handler, which enters the next level with a new reader.
    std::function<void(std::istream&, int)> read_level = [&](std::istream& stream, int level) {
        deepest = std::max(deepest, level);
        xml_tag_reader reader(stream);
        reader.bind_handler("n", [&stream, &read_level, level] { read_level(stream, level + 1); });
    };
    std::string text;
    // None of these tags is closed, so every one of them goes a level deeper.
    for (int i = 0; i < 5000; ++i)
        text += "<n>";
    std::istringstream in(text);
    read_level(in, 0);
    // Each reader sees only a single level of its own, so a count that began anew with every
    // reader would never reach the limit.
    EXPECT_LE(deepest, xml_tag_reader::max_depth);
    EXPECT_TRUE(in.fail());
}

TEST(xml_stream, malformed_input_ends_the_reading_without_harm)
{
    const char* inputs[] = {"",        "<",        "<a",           "<a>",         "<a>\n12",       "<<<>>>",
                            "</x>",    "<>\n<>",   "<a>\n1\n</",   "&&&<a>&</a>", "<text>\n&#x", "<text>\n&amp",
                            ">>>><<<", "\0<a>\0", "<a><a><a>1", "<list>\nx\n</list>"};
    for (const char* input : inputs) {
        record r;
        r.text = "unset";
        std::istringstream in(input);
        xml_tag_reader reader(in);
        reader.bind("a", r.number).bind("text", r.text).bind("list", r.list);
        reader.parse();
        // Only the last input has a list element, and its value is not a number. An item that
        // failed to parse must not be added.
        EXPECT_TRUE(r.list.empty()) << input;
    }
}

TEST(xml_stream, a_truncated_document_keeps_the_defaults_of_what_is_missing)
{
    record full;
    full.number = 17;
    full.ratio = 0.5;
    full.flag = true;
    full.text = "some text";
    full.list = {1, 2};
    const std::string text = write_record(full);
    const std::size_t ratio_at = text.find("<ratio>");
    const std::size_t list_at = text.find("<list>");
    // Cuts the text at every length, from nothing to the whole document.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const record r = read_record(text.substr(0, cut));
        // Up to this offset the element has not begun, so its default must survive. Further on the
        // value itself may be cut, as "0.5" to "0.", so nothing is claimed about it.
        if (cut <= ratio_at) {
            EXPECT_EQ(r.ratio, 0.0) << cut;
        }
        if (cut <= list_at) {
            EXPECT_TRUE(r.list.empty()) << cut;
        }
        // The uncut text must give everything back; otherwise a reader that ignored its input
        // would pass the checks above.
        if (cut == text.size()) {
            EXPECT_EQ(r.text, full.text);
            EXPECT_EQ(r.list, full.list);
        }
    }
}

}  // namespace
