/*
 * Checks the text form of key_modifiers_state: the exact block it writes, and how the reader
 * treats whole, foreign and broken blocks. The reader takes a block up to its end word, and a
 * stream that doesn't start with a block is left as it was found.
 */
#include "kelo/system/key_modifiers_state.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/stream_rest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using kelo::key_modifiers_state;
using kelo::test::log_capture;

using kelo::test::rest_of;

TEST(key_modifiers_state, block_has_its_exact_layout)
{
    std::ostringstream out;
    // The fields are given in the order ctrl, alt, shift, and the values follow their words in the
    // text, so a true first field shows as "</cd> 1".
    out << key_modifiers_state{true, false, false};
    EXPECT_EQ(out.str(), "<kms>\n</cd> 1</ad> 0</sd> 0\n</kms>\n");
}

TEST(key_modifiers_state, every_combination_reads_back)
{
    for (int bits = 0; bits < 8; ++bits) {
        const key_modifiers_state written{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        std::stringstream stream;
        // The word after the block shows that reading stops right behind "</kms>" and swallows
        // nothing that belongs to the next reader.
        stream << written << "next";
        // Starting from the opposite of what was written makes a field that the reader leaves
        // untouched show up as a difference.
        key_modifiers_state read{!written.ctrl, !written.alt, !written.shift};
        stream >> read;
        EXPECT_EQ(read, written) << bits;
        std::string next;
        stream >> next;
        EXPECT_EQ(next, "next");
    }
}

TEST(key_modifiers_state, unknown_words_inside_the_block_keep_the_given_state)
{
    log_capture capture;
    const key_modifiers_state given{false, true, false};
    key_modifiers_state state = given;
    // An unknown word is skipped together with its value, and no assertion is logged for it.
    std::istringstream in("<kms>\n</zz> 1\n</kms>\n");
    in >> state;
    EXPECT_EQ(state, given);
    EXPECT_EQ(capture.count_containing("KELO_ASSERT"), 0);
}

TEST(key_modifiers_state, other_words_leave_the_stream_where_it_was)
{
    // The inputs are another block, nothing at all, blanks, and the word without its brackets.
    // Skipped blanks must be put back too, since the rest is compared with the whole input.
    const char* inputs[] = {"<item>\n</cd> 1\n", "", "   ", "kms </cd> 1"};
    for (const char* input : inputs) {
        key_modifiers_state state{true, true, true};
        std::istringstream in(input);
        in >> state;
        EXPECT_EQ(state, (key_modifiers_state{true, true, true})) << input;
        EXPECT_EQ(rest_of(in), input);
    }
}

TEST(key_modifiers_state, a_block_without_its_end_reports_and_keeps_what_was_read)
{
    log_capture capture;
    key_modifiers_state state;
    std::istringstream in("<kms>\n</cd> 1</ad> 1");
    in >> state;
    // Both values read before the text ran out are kept, and shift stays at its default of false.
    // The missing end shows up as one logged assertion.
    EXPECT_EQ(state, (key_modifiers_state{true, true, false}));
    EXPECT_EQ(capture.count_containing("Assertion: token == \"</kms>\""), 1);
}

}  // namespace
