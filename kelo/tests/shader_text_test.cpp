/*
 * Packs shader sources with the test packer and checks that decode_shader_text gives them back. A
 * text is a run of packed pieces set apart by asterisks, each decoded by itself and joined in
 * order. The later cases cover the URL-safe alphabet, line ends, sizes beyond one buffer and
 * damaged input.
 */
#include "kelo/shader_text.h"
#include "kelo/tests/support/shader_text_packer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using kelo::test::pack_shader_text;

std::string url_safe_unpadded(std::string text)
{
    // Swaps the two characters in which the URL-safe base64 alphabet differs from the standard
    // one.
    for (char& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

const char* const program = "float4 main(float2 uv : TEXCOORD0) : COLOR\n{\n    return tex2D(image, uv);\n}\n";

TEST(shader_text, empty_text_and_separators_alone_decode_to_nothing)
{
    EXPECT_EQ(kelo::decode_shader_text(""), "");
    EXPECT_EQ(kelo::decode_shader_text("***"), "");
}

TEST(shader_text, one_packed_piece_decodes_to_its_source)
{
    EXPECT_EQ(kelo::decode_shader_text(pack_shader_text(program)), program);
}

TEST(shader_text, pieces_decode_to_the_concatenation_of_their_sources)
{
    // Leading, doubled and trailing separators stand for empty pieces, which must add nothing.
    const std::string text = "*" + pack_shader_text("first part;\n") + "**" + pack_shader_text(program) + "*" +
                             pack_shader_text("// end\n") + "*";
    EXPECT_EQ(kelo::decode_shader_text(text), std::string("first part;\n") + program + "// end\n");
}

TEST(shader_text, url_safe_unpadded_pieces_decode_like_standard_ones)
{
    // Sources whose packed length leaves every padding remainder.
    for (int extra = 0; extra < 6; ++extra) {
        const std::string source = std::string(program) + std::string(static_cast<std::size_t>(extra), ';');
        const std::string standard = pack_shader_text(source);
        EXPECT_EQ(kelo::decode_shader_text(url_safe_unpadded(standard)), kelo::decode_shader_text(standard)) << extra;
        EXPECT_EQ(kelo::decode_shader_text(url_safe_unpadded(standard)), source) << extra;
    }
}

TEST(shader_text, every_carriage_return_becomes_a_line_feed)
{
    // Each carriage return is replaced by itself, so "\r\n" becomes two line feeds, not one.
    EXPECT_EQ(kelo::decode_shader_text(pack_shader_text("a\r\nb\rc\n")), "a\n\nb\nc\n");
}

TEST(shader_text, pieces_larger_than_the_inflate_window_come_back_whole)
{
    // Compressible: far more output than one window.
    std::string repetitive;
    while (repetitive.size() < 1000000)
        repetitive += program;
    // Compared whole, not printed: a failure would print a megabyte.
    EXPECT_TRUE(kelo::decode_shader_text(pack_shader_text(repetitive)) == repetitive);

    // Incompressible: the packed input itself spans several slices.
    std::mt19937 random(11);
    // The fixed seed gives the same text on each run. With 90 different characters, about 6.5 bits
    // each, it can shrink only to roughly 570,000 bytes.
    std::string noise(700000, '\0');
    for (char& c : noise)
        c = static_cast<char>('!' + random() % 90);
    EXPECT_TRUE(kelo::decode_shader_text(pack_shader_text(noise)) == noise);
}

TEST(shader_text, damaged_pieces_give_what_came_before_the_damage)
{
    EXPECT_EQ(kelo::decode_shader_text("bm90IGEgemxpYiBzdHJlYW0="), "");
    EXPECT_EQ(kelo::decode_shader_text("!!!!"), "");

    // A stream cut in half gives at most its source's beginning.
    std::string source;
    while (source.size() < 600000)
        source += program;
    const std::string packed = pack_shader_text(source);
    // Rounds down to whole groups of four base64 characters: a length of 1003 gives 501, then 500.
    const std::string cut = packed.substr(0, packed.size() / 2 / 4 * 4);
    const std::string partial = kelo::decode_shader_text(cut);
    EXPECT_LT(partial.size(), source.size());
    EXPECT_TRUE(partial == source.substr(0, partial.size()));

    // Damage in the middle.
    std::string damaged = packed;
    // Each of the 40 characters changes, an 'A' to 'B' and others to 'A', yet all stay in the
    // alphabet.
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 40; ++i)
        damaged[i] = damaged[i] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(kelo::decode_shader_text(damaged) == source);
}

}  // namespace
