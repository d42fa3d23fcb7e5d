/*
 * Builds packed shader texts from plain source in three steps: compress, XOR each compressed byte,
 * then encode as base64. Each step works on the previous one's exact length.
 */
#include "kelo/tests/support/shader_text_packer.h"

#include "kelo/shader_text.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

namespace kelo::test {

std::string pack_shader_text(const std::string& source)
{
    // Goes in as the buffer's capacity and comes out of compress2 as the length really written,
    // hence the resize below.
    uLongf size = compressBound(static_cast<uLong>(source.size()));
    std::string deflated(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                        reinterpret_cast<const Bytef*>(source.data()), static_cast<uLong>(source.size()), 9),
              Z_OK);
    deflated.resize(size);
    for (char& c : deflated)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ shader_text_xor_byte);

    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends: 5 bytes need 4 * (7 / 3) + 1 = 9. The resize then drops the NUL.
    std::string text(4 * ((deflated.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(deflated.data()),
                                       static_cast<int>(deflated.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace kelo::test
