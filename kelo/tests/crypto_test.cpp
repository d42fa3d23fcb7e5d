/*
 * Tests base64 decoding from the repair of the text up to long inputs. Expected texts are made
 * with OpenSSL's encoder, so the decoder is checked against a separate implementation. Two entry
 * points are covered: decode_base64, which reports a result and fills an output vector, and
 * from_base64, which returns the bytes as a string.
 */
#include "kelo/crypto.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

namespace crypto = kelo::crypto;

std::vector<std::uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string to_base64(const std::string& data)
{
    // Four characters for each three bytes begun, plus one for the NUL that EVP_EncodeBlock
    // writes. For 16 bytes that is 4 * 6 + 1 = 25; the returned length is 24, so the resize below
    // drops the NUL.
    std::string text(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

TEST(crypto, normalize_maps_url_safe_text_and_pads_it)
{
    struct case_ {
        const char* in;
        const char* out;
    };
    // Padding fills the count of base64 characters up to a multiple of 4 and goes before trailing
    // white space. In "QUJD\nQQ" the count is 6, not 7, so two '=' are added.
    const case_ cases[] = {
        {"", ""},
        {"QQ", "QQ=="},
        {"QUI", "QUI="},
        {"QUJD", "QUJD"},
        {"Q", "Q"},  // a remainder of 1 cannot be mended
        {"-_-_", "+/+/"},
        {"QQ\n", "QQ==\n"},
        {"QUI \r\n\t", "QUI= \r\n\t"},
        {"QUJD\nQQ", "QUJD\nQQ=="},  // line breaks inside do not count
        {"QQ==", "QQ=="},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> text = bytes(c.in);
        crypto::normalize_base64(text);
        EXPECT_EQ(std::string(text.begin(), text.end()), c.out) << c.in;
    }
}

TEST(crypto, decodes_standard_url_safe_and_unpadded_text)
{
    // The explicit length keeps the zero in the middle and takes in the literal's closing zero as
    // byte 16. The first three bytes encode to "+/+/", and 16 bytes leave a remainder of 1, so the
    // text has both special characters and padding to remove.
    const std::string data("\xfb\xff\xbf hello\x00world", 16);
    const std::string standard = to_base64(data);
    ASSERT_NE(standard.find_first_of("+/"), std::string::npos);

    std::string url_safe = standard;
    for (char& c : url_safe)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (url_safe.back() == '=')
        url_safe.pop_back();

    const std::string texts[] = {standard, url_safe, standard + "\n", url_safe + " \n"};
    for (const std::string& text : texts)
        EXPECT_EQ(crypto::from_base64(text), data) << text;
}

TEST(crypto, newlines_inside_the_text_need_permission)
{
    const std::string data(200, 'x');
    std::string text = to_base64(data);
    text.insert(64, "\n");
    // 200 bytes encode to 268 characters. The second break goes to 129, not 128, because the first
    // one moved the rest by one; both lines are then 64 long.
    text.insert(129, "\n");
    std::vector<std::uint8_t> output;
    EXPECT_EQ(crypto::decode_base64(bytes(text), output, true).code, 0);
    EXPECT_EQ(std::string(output.begin(), output.end()), data);

    output.assign(3, 'z');
    const crypto::result refused = crypto::decode_base64(bytes(text), output, false);
    // The code stays 0 even here, so a caller cannot tell from it that the newlines were not
    // accepted; the difference shows in the output.
    EXPECT_EQ(refused.code, 0);
    EXPECT_NE(std::string(output.begin(), output.end()), data);
}

TEST(crypto, empty_input_leaves_the_output_untouched)
{
    std::vector<std::uint8_t> output = bytes("kept");
    const crypto::result result = crypto::decode_base64({}, output, true);
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(std::string(output.begin(), output.end()), "kept");
    EXPECT_EQ(crypto::from_base64(""), "");
}

TEST(crypto, text_that_is_not_base64_gives_little_or_nothing)
{
    const char* inputs[] = {"*", "!!!!", "====", "Q", "\n\n\n", "\xff\xfe\xfd\xfc", "QUJD!!!!QUJD"};
    for (const char* input : inputs) {
        const std::string decoded = crypto::from_base64(input);
        // Three bytes are allowed because a valid start may still be decoded: "QUJD" in the last
        // input gives "ABC".
        EXPECT_LE(decoded.size(), 3u) << input;
    }
}

TEST(crypto, long_text_decodes_across_many_reads)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string data(300000, '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    // Every length around the read size, and one far past it.
    for (const std::size_t size : {4095u, 4096u, 4097u, 3u * 4096u + 1u, 300000u}) {
        const std::string part = data.substr(0, size);
        // The lengths 4095, 4096 and 4097 leave remainders 0, 1 and 2 when divided by 3, which
        // covers all forms of padding. Comparing inside EXPECT_TRUE keeps a failure from printing
        // the long strings.
        EXPECT_TRUE(crypto::from_base64(to_base64(part)) == part) << size;
    }
}

}  // namespace
