#include "kelo/outside_text.h"

#include "kelo/log_line.h"
#include "kelo/log_stream.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

namespace {

using kelo::outside_bound;
using kelo::outside_text;
using kelo::test::log_capture;

// A raw outside text cannot become a program string by mistake.
static_assert(!std::is_convertible_v<outside_text, std::string>);
static_assert(!std::is_convertible_v<std::string, outside_text>);

TEST(outside_text, a_log_stream_writes_every_hostile_text_as_one_bounded_line_of_valid_utf8)
{
    struct case_ {
        outside_bound bound;
        std::size_t limit;
    };
    const case_ cases[] = {{outside_bound::name, kelo::quoted_name_limit},
                           {outside_bound::path, kelo::quoted_path_limit}};
    for (const auto& c : cases)
        for (const auto& hostile : kelo::test::hostile_texts()) {
            log_capture capture;
            kelo::WARNING << "the text " << outside_text(hostile.text, c.bound) << " came in";
            kelo::test::expect_clean_log_texts(capture.take_texts(), hostile.what, 0,
                                               kelo::test::quoted_at_most(c.limit) + 20);
        }
}

TEST(outside_text, it_is_quoted_at_the_bound_of_its_kind_and_keeps_its_bytes)
{
    const std::string long_text(10240, 'x');
    EXPECT_EQ(outside_text(long_text).quoted(), std::string(kelo::quoted_name_limit, 'x') + "...");
    EXPECT_EQ(kelo::outside_path(long_text).quoted(), std::string(kelo::quoted_path_limit, 'x') + "...");
    const outside_text forged("a\nb\xb1");
    EXPECT_EQ(forged.quoted(), "a\\nb\\xB1");
    EXPECT_EQ(forged.raw(), "a\nb\xb1");
    std::ostringstream out;
    out << forged;
    EXPECT_EQ(out.str(), "a\\nb\\xB1");
}

}  // namespace
