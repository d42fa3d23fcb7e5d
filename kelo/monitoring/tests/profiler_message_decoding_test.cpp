/*
 * Reads texts with a streaming reader and through a parsed JSON document, and requires both to
 * give the same status, library error and message. read_with turns a status or an exception into
 * one comparable string, and the same_ functions compare accepted messages. The texts come from
 * message_generator with a fixed seed and from lists written out for the order of failures and for
 * shapes the streaming reader leaves to the document reader. The last test checks the wording of a
 * rejection.
 */
#include "kelo/monitoring/profiler_message_decoding.h"

#include "kelo/monitoring/profiler_message_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using kelo::monitoring::profiler_header_node;
using kelo::monitoring::profiler_message;
using kelo::monitoring::profiler_stats;
using kelo::monitoring::read_status;

// What a reader made of a text: its status or the library error it raised.
struct reading {
    std::string outcome;
    // Compared only when the outcome is accepted; after a failure it holds whatever the reader had
    // filled in by then.
    profiler_message message;
};

using reader_function = read_status (*)(std::string_view, profiler_message&);

reading read_with(reader_function reader, const std::string& text)
{
    reading result;
    try {
        switch (reader(text, result.message)) {
        case read_status::accepted: result.outcome = "accepted"; break;
        case read_status::ignored: result.outcome = "ignored"; break;
        case read_status::too_deep: result.outcome = "too deep"; break;
        case read_status::too_many: result.outcome = "too many"; break;
        case read_status::needs_document: result.outcome = "needs document"; break;
        }
    } catch (const nlohmann::json::exception& error) {
        // The id and the full text both go in, so two readers agree only if they fail with the
        // same wording, column included.
        result.outcome = "error " + std::to_string(error.id) + ": " + error.what();
    }
    return result;
}

// Doubles compare by their bits: 0.0 and -0.0 differ.
bool same(double a, double b)
{
    // A difference in the last digit counts as well: 0.3 and 0.30000000000000004 have different
    // bits.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool same_stats(const profiler_stats& a, const profiler_stats& b)
{
    return a.count == b.count && same(a.last, b.last) && same(a.min, b.min) && same(a.max, b.max) &&
           same(a.total, b.total) && same(a.usage, b.usage);
}

bool same_tree(const profiler_header_node& a, const profiler_header_node& b)
{
    if (a.name != b.name || a.active != b.active || a.children.size() != b.children.size())
        return false;
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        if (!same_tree(*a.children[i], *b.children[i]))
            return false;
    }
    return true;
}

bool same_message(const profiler_message& a, const profiler_message& b)
{
    if (a.msg_type != b.msg_type || a.timestamp != b.timestamp || a.host != b.host || !same_tree(a.root, b.root) ||
        a.frame_profilers.size() != b.frame_profilers.size())
        return false;
    for (std::size_t i = 0; i < a.frame_profilers.size(); ++i) {
        const auto& x = *a.frame_profilers[i];
        const auto& y = *b.frame_profilers[i];
        if (x.get_id() != y.get_id() || x.get_name() != y.get_name() || x.is_enabled() != y.is_enabled() ||
            !same_stats(x.get_cpu_stats(), y.get_cpu_stats()) || !same_stats(x.get_gpu_stats(), y.get_gpu_stats()))
            return false;
    }
    return true;
}

// Random texts of the message vocabulary: mostly well formed, with numbers
// at the edges, escapes, bytes that are not UTF-8, missing, extra, repeated
// and mistyped members, deep and wide trees, and damage of every kind.
class message_generator {
public:
    // A seed repeats the run, but only with the same standard library, since the distributions are
    // not specified bit by bit.
    explicit message_generator(std::uint64_t seed) : random_(seed) {}

    std::string next()
    {
        std::string text;
        // Of ten draws four give a frame, three a header, one an envelope with few or odd
        // contents, and two a damaged frame or header.
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
        case 3: text = frame(); break;
        case 4:
        case 5:
        case 6: text = header(); break;
        case 7: text = envelope_only(); break;
        default: text = pick(2) ? frame() : header(); return damaged(text);
        }
        return text;
    }

private:
    // count must be at least 1: for 0 the upper bound count - 1 would wrap round to the largest
    // size_t.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
    bool chance(int percent) { return pick(100) < static_cast<std::size_t>(percent); }

    std::string any_double()
    {
        // JSON spellings on both sides of a limit: 18446744073709551615 is the largest unsigned
        // 64-bit integer and the next entry no longer fits one; 1.7976931348623157e+308 is the
        // largest double and 1.8e308 overflows.
        static const char* const edges[] = {
            "0", "-0", "0.0", "-0.0", "1", "-1", "0.30000000000000004", "1.7976931348623157e+308",
            "-1.7976931348623157e+308", "1.7976931348623158e+308", "1.8e308", "1e400", "-1e400", "5e-324",
            "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-400", "-1e-400", "2.2250738585072011e-308",
            "2.2250738585072014e-308", "4.9406564584124654e-324", "9007199254740993", "18446744073709551615",
            "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "123456789012345678901234567890",
            "0.1e1", "1E5", "1e+5", "1e-5", "100000000000000000000000e-20", "0.000000000000000000000000001",
            "2147483647", "2147483648", "4294967295", "4294967296", "-2147483649", "1.5", "-1.5", "7.9",
            "9223372036854775807", "9223372036854775808", "1e19", "-1e19", "3.4e38",
        };
        switch (pick(6)) {
        case 0: return edges[pick(std::size(edges))];
        case 1: {
            // Any bits at all, as the writers would print them.
            double value = std::bit_cast<double>(std::uniform_int_distribution<std::uint64_t>()(random_));
            // JSON has no infinity or NaN, and the library would print them as null.
            if (!std::isfinite(value))
                value = 1.0;
            return nlohmann::json(value).dump();
        }
        case 2: {
            char buffer[64];
            const double value = std::uniform_real_distribution<double>(-1e6, 1e6)(random_);
            std::snprintf(buffer, sizeof buffer, pick(2) ? "%.17g" : "%.3e", value);
            return buffer;
        }
        case 3: {
            // Long mantissas and exponents near the ends of the range.
            std::string digits = pick(4) == 0 ? "-" : "";
            // The first digit is 1 to 9 because JSON allows no leading zero before other digits.
            digits += std::to_string(1 + pick(9));
            for (std::size_t i = pick(30); i > 0; --i)
                digits += static_cast<char>('0' + pick(10));
            // Exponents run from -350 to 349, so with up to 30 digits some values overflow and
            // others sink to zero.
            if (chance(50))
                digits += "e" + std::to_string(static_cast<int>(pick(700)) - 350);
            return digits;
        }
        case 4: return std::to_string(std::uniform_int_distribution<std::int64_t>()(random_));
        default: return std::to_string(std::uniform_int_distribution<std::uint64_t>()(random_));
        }
    }

    // A value of another type than the member wants.
    std::string odd_value()
    {
        static const char* const values[] = {"null", "true", "false", "\"7\"", "[]", "[1,[2]]", "{}", "{\"a\":{}}",
                                             "\"\"", "-0"};
        return values[pick(std::size(values))];
    }

    std::string any_string()
    {
        // Ordinary pieces stand first. Among the rest are escapes, a lone surrogate escape, bytes
        // that are not valid UTF-8 and a raw tab, which JSON forbids inside a string.
        static const char* const pieces[] = {
            "a", "draw", "1234", " ", "\\n", "\\\"", "\\\\", "\\/", "\\u0000", "\\u001f", "\\u00e9", "\\ud83d\\ude00",
            "\\ud800", "\xC3\xA9", "\xF0\x9F\x98\x80", "\x7f", "\xE9", "\xC0\x80", "\xED\xA0\x80", "\xF5\x80\x80\x80",
            "\x80", "\t", "\\t", "\\b\\f\\r",
        };
        std::string text = "\"";
        // Up to three pieces, and at least four in five of them come from the first three, which
        // keeps invalid strings the exception.
        for (std::size_t i = pick(4); i > 0; --i)
            text += chance(80) ? pieces[pick(3)] : pieces[pick(std::size(pieces))];
        return text + "\"";
    }

    std::string space() { return chance(90) ? "" : std::string(" \t\n\r").substr(pick(4), 1); }

    // An object from its members, shuffled now and then, with strangers and
    // repeats among them.
    std::string object(std::vector<std::pair<std::string, std::string>> members)
    {
        if (chance(10))
            members.push_back({"x" + std::to_string(pick(3)), chance(50) ? odd_value() : any_double()});
        // Kept rare: a repeated member is a shape the streaming reader may leave to the document
        // reader, and such a text is not compared.
        if (chance(3) && !members.empty())
            members.push_back(members[pick(members.size())]);
        if (chance(30))
            std::shuffle(members.begin(), members.end(), random_);
        std::string text = "{" + space();
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0)
                text += "," + space();
            text += "\"" + members[i].first + "\"" + space() + ":" + space() + members[i].second + space();
        }
        return text + "}";
    }

    std::string maybe_odd(std::string value, int percent = 3) { return chance(percent) ? odd_value() : value; }

    std::vector<std::pair<std::string, std::string>> envelope(int kind)
    {
        std::vector<std::pair<std::string, std::string>> members;
        std::string kind_text = std::to_string(kind);
        // Fractions such as 2.7, true for kind 1, or a value of another type test the number
        // conversion of the kind as well as its plain form.
        if (chance(5))
            kind_text = pick(2) ? std::to_string(kind) + ".7" : (kind == 1 ? "true" : odd_value());
        if (chance(97))
            members.push_back({"msg_type", kind_text});
        if (chance(97))
            members.push_back({"timestamp", maybe_odd(chance(80) ? std::to_string(pick(100000)) : any_double())});
        if (chance(97))
            members.push_back({"host", maybe_odd(chance(80) ? "\"HOST-" + std::to_string(pick(9)) + "\"" : any_string())});
        return members;
    }

    std::string envelope_only()
    {
        // Kinds 0 and 3 are drawn too, which are neither a header nor a frame.
        auto members = envelope(static_cast<int>(pick(4)));
        if (chance(30))
            members.push_back({"root", odd_value()});
        if (chance(30))
            members.push_back({"frame_profilers", odd_value()});
        return object(members);
    }

    std::string entry()
    {
        static const char* const keys[] = {"cpu_last", "cpu_max",   "cpu_min", "cpu_total", "cpu_usage", "gpu_last",
                                           "gpu_max",  "gpu_min",   "gpu_total", "gpu_usage", "id",      "num_iter"};
        if (chance(1))
            return odd_value();
        std::vector<std::pair<std::string, std::string>> members;
        for (const char* key : keys) {
            // One per cent for each of twelve keys leaves about one entry in nine with a member
            // missing.
            if (chance(1))
                continue;
            // Only id and num_iter start with i or n; the other ten keys start with c or g.
            const bool integer = key[0] == 'i' || key[0] == 'n';
            // The plain integers reach past 4294967295, the largest 32-bit value, in about one
            // draw in seven, so narrowing is exercised.
            std::string value = integer && chance(80) ? std::to_string(pick(5000000000)) : any_double();
            members.push_back({key, maybe_odd(value, 1)});
        }
        return object(members);
    }

    std::string frame()
    {
        auto members = envelope(2);
        std::string list;
        if (chance(5)) {
            list = chance(50) ? "null" : odd_value();
        } else {
            list = "[";
            // i counts down to 1, so the last entry gets no comma; no entries at all gives an
            // empty list.
            for (std::size_t i = pick(8); i > 0; --i)
                list += entry() + (i > 1 ? "," : "");
            list += "]";
        }
        if (chance(98))
            members.push_back({"frame_profilers", list});
        return object(members);
    }

    std::string node(std::size_t depth, std::size_t& budget)
    {
        if (chance(3))
            return odd_value();
        std::vector<std::pair<std::string, std::string>> members;
        if (chance(90))
            members.push_back({"n", maybe_odd(any_string())});
        if (chance(80))
            members.push_back({"a", maybe_odd(pick(2) ? "true" : "false")});
        std::string children;
        // budget is shared by the whole tree through the reference, while depth stops a branch six
        // levels below the root. header() draws the budget from 0 to 39, which caps the nodes
        // below the root.
        const std::size_t count = budget > 0 && depth < 6 ? pick(4) : 0;
        if (count == 0) {
            children = chance(95) ? "null" : odd_value();
        } else {
            children = "[";
            for (std::size_t i = 0; i < count && budget > 0; ++i) {
                // Taken before the recursion, so a child cannot spend its own place again. With 1
                // left and a count of 3, one child is made and the loop ends.
                --budget;
                children += (i > 0 ? "," : "") + node(depth + 1, budget);
            }
            children += "]";
        }
        if (chance(90))
            members.push_back({"c", children});
        return object(members);
    }

    // A chain of nodes around the depth bound, each link's members in any order.
    std::string chain()
    {
        // 126 to 129 links with the limit of 128: three lengths fit and the longest goes one past
        // it.
        const std::size_t depth = kelo::monitoring::max_header_depth - 2 + pick(4);
        std::string open;
        std::string close;
        for (std::size_t i = 0; i < depth; ++i) {
            const bool name_first = chance(50);
            // At two in a hundred per link, about nine chains in ten have a mistyped name
            // somewhere, so that error can compete with the depth bound.
            const std::string name = chance(2) ? "\"n\":5" : "\"n\":\"l\"";
            open += name_first ? "{" + name + ",\"c\":[" : "{\"c\":[";
            // Closings are put in front because the link opened last closes first, and each must
            // match whether its own name came before or after the children.
            close = (name_first ? "]}" : "]," + name + "}") + close;
        }
        return open + "{}" + close;
    }

    std::string header()
    {
        auto members = envelope(1);
        std::size_t budget = pick(40);
        std::string root = chance(3) ? chain() : node(0, budget);
        if (chance(98))
            members.push_back({"root", root});
        return object(members);
    }

    // Cut short, a byte changed, or something after the end.
    std::string damaged(std::string text)
    {
        if (text.empty())
            return text;
        switch (pick(4)) {
        // pick gives less than the size, so at least one character is always lost.
        case 0: return text.substr(0, pick(text.size()));
        case 1: text[pick(text.size())] = static_cast<char>(pick(256)); return text;
        case 2: return text + (chance(50) ? " x" : "{}");
        // The library skips a UTF-8 byte order mark at the start but, unless told otherwise,
        // refuses comments, so only the first prefix can leave a readable text.
        default: return (chance(50) ? "\xEF\xBB\xBF" : "/**/") + text;
        }
    }

    // Each draw moves this engine on, so one added or removed draw changes the texts after it.
    std::mt19937_64 random_;
};

TEST(profiler_message_decoding, streaming_and_document_readers_agree_on_generated_texts)
{
    message_generator generator(20261213);
    std::size_t streamed = 0;
    std::size_t accepted = 0;
    constexpr std::size_t cases = 8000;
    for (std::size_t i = 0; i < cases; ++i) {
        const std::string text = generator.next();
        const reading document = read_with(&kelo::monitoring::read_message_document, text);
        const reading streaming = read_with(&kelo::monitoring::read_message_streaming, text);
        // Such texts have no streaming result to compare; their decoding is checked with fixed
        // examples further down.
        if (streaming.outcome == "needs document")
            continue;
        ++streamed;
        ASSERT_EQ(streaming.outcome, document.outcome) << text;
        if (document.outcome == "accepted") {
            ++accepted;
            ASSERT_TRUE(same_message(streaming.message, document.message)) << text;
        }
    }
    // The comparison means something only if most texts were read without
    // the document and a good share of them made it through.
    EXPECT_GT(streamed, cases * 4 / 5);
    // Out of 8000 texts more than 6400 must be compared and more than 1600 accepted.
    EXPECT_GT(accepted, cases / 5);
}

// A header whose root holds `text`, after `depth` links of a chain.
std::string header_with(const std::string& text, std::size_t depth = 0)
{
    std::string open;
    std::string close;
    for (std::size_t i = 0; i < depth; ++i) {
        open += R"({"c":[)";
        close += "]}";
    }
    return R"({"msg_type":1,"timestamp":1,"host":"H","root":)" + open + text + close + "}";
}

TEST(profiler_message_decoding, the_first_failure_is_the_one_the_document_walk_meets)
{
    // A text placed 127 links down has its children at level 128, the last allowed, and its
    // grandchildren at 129, past the bound.
    const std::size_t last = kelo::monitoring::max_header_depth - 1;
    // The document walk checks a node's own n and a before its children. For {"c":[{"n":1}],"a":2}
    // it therefore says that the type must be boolean, from the parent, although a streaming
    // reader meets the child's bad n first.
    const std::string texts[] = {
        // A parent's mistyped member written after its children comes first.
        header_with(R"({"c":[{"n":1}],"n":2})"),
        header_with(R"({"c":[{"a":1}],"a":2})"),
        header_with(R"({"c":[{"n":1}],"a":2})"),
        // Within a node "n" before "a", whatever their order in the text.
        header_with(R"({"a":1,"n":2})"),
        // A bound met before a later mistyped member, and after an earlier one.
        header_with(R"({"c":[{"c":[{}]}],"a":0})", last),
        header_with(R"({"a":0,"c":[{"c":[{}]}]})", last),
        header_with(R"({"c":[{"a":0,"c":[{}]}]})", last),
        header_with(R"({"c":[{"c":[{}],"a":0}]})", last),
        header_with(R"({"c":[{"c":[{"a":0}]}]})", last),
        header_with(R"({"c":[{},{"c":[{}]}],"n":[]})", last),
        // An error in a sibling after the bound is never reached.
        header_with(R"({"c":[{"c":[{}]},{"n":{}}]})", last),
    };
    for (const auto& text : texts) {
        const reading document = read_with(&kelo::monitoring::read_message_document, text);
        const reading streaming = read_with(&kelo::monitoring::read_message_streaming, text);
        EXPECT_EQ(streaming.outcome, document.outcome) << text;
    }
}

TEST(profiler_message_decoding, shapes_left_to_the_document_reader_are_decoded_as_it_decodes_them)
{
    const char* const texts[] = {
        // A repeated member: the last one counts.
        R"({"msg_type":2,"timestamp":1,"host":"H","host":"I","frame_profilers":null})",
        R"({"msg_type":1,"timestamp":1,"host":"H","root":{"n":"a","n":"b","c":null}})",
        // Children and entries given as an object or a single value.
        R"({"msg_type":1,"timestamp":1,"host":"H","root":{"c":{"k":{"n":"x"},"j":3}}})",
        R"({"msg_type":1,"timestamp":1,"host":"H","root":{"c":5}})",
        R"({"msg_type":2,"timestamp":1,"host":"H","frame_profilers":{}})",
        R"({"msg_type":2,"timestamp":1,"host":"H","frame_profilers":7})",
    };
    for (const char* text : texts) {
        // The streaming reader has to decline each shape, and decode_message then has to give the
        // document reader's result by itself.
        profiler_message streamed;
        EXPECT_EQ(kelo::monitoring::read_message_streaming(text, streamed), read_status::needs_document) << text;
        const reading document = read_with(&kelo::monitoring::read_message_document, text);
        profiler_message decoded;
        const auto result = kelo::monitoring::decode_message(text, decoded);
        if (document.outcome == "accepted") {
            EXPECT_EQ(result.outcome, kelo::monitoring::decode_outcome::accepted) << text;
            EXPECT_TRUE(same_message(decoded, document.message)) << text;
        } else {
            // Rebuilds the form read_with gives an error, so the two strings can be compared
            // directly.
            EXPECT_EQ("error " + std::to_string(result.error_id) + ": " + result.error_text.raw(), document.outcome)
                << text;
        }
    }
}

TEST(profiler_message_decoding, quoted_texts_stay_on_one_line_and_short)
{
    using kelo::monitoring::decode_outcome;
    const std::string tail = "\" dropped: its profiler tree has more than " +
                             std::to_string(kelo::monitoring::max_header_nodes) + " nodes.";
    // The line feed and the byte 1 come out as escapes and the backslash is doubled.
    EXPECT_EQ(kelo::monitoring::describe_rejection(decode_outcome::too_many, "a\nb\\c\x01"),
              "Profiler: Header from \"a\\nb\\\\c\\x01" + tail);
    // The three dots come on top of the limit and do not count towards it.
    const std::string long_text(100000, 'x');
    EXPECT_EQ(kelo::monitoring::describe_rejection(decode_outcome::too_many, long_text),
              "Profiler: Header from \"" + std::string(kelo::quoted_name_limit, 'x') + "..." + tail);
}

}  // namespace
