#include "kelo/crypto.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>

namespace kelo::crypto {

namespace {

result last_error()
{
    const unsigned long code = ERR_get_error();
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof(text));
    return {static_cast<std::int64_t>(code), text};
}

struct bio_chain_free {
    void operator()(BIO* chain) const { BIO_free_all(chain); }
};
using bio_ptr = std::unique_ptr<BIO, bio_chain_free>;

bool is_space(std::uint8_t byte)
{
    return std::isspace(byte) != 0;
}

}  // namespace

void normalize_base64(std::vector<std::uint8_t>& text)
{
    const auto content_end = std::find_if_not(text.rbegin(), text.rend(), is_space).base();
    const std::vector<std::uint8_t> trailing(content_end, text.end());
    text.erase(content_end, text.end());

    std::replace(text.begin(), text.end(), std::uint8_t('-'), std::uint8_t('+'));
    std::replace(text.begin(), text.end(), std::uint8_t('_'), std::uint8_t('/'));

    // Line breaks inside the text are not part of the encoded length.
    const auto encoded = text.size() - static_cast<std::size_t>(std::count_if(text.begin(), text.end(), is_space));
    switch (encoded % 4) {
    case 2:
        text.insert(text.end(), 2, '=');
        break;
    case 3:
        text.push_back('=');
        break;
    default:
        break;
    }
    text.insert(text.end(), trailing.begin(), trailing.end());
}

result decode_base64(const std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output, bool allow_newlines)
{
    if (input.empty())
        return {};

    std::vector<std::uint8_t> text(input);
    normalize_base64(text);
    // The filter's line mode (OpenSSL 3.0) loses data on lines longer than
    // about 1 KiB and on a last line without a line feed. Text that may hold
    // line breaks is therefore made one line and read in one-line mode.
    if (allow_newlines)
        std::erase_if(text, is_space);
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return {-1, "decode_base64 : input too large"};

    BIO* source = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    if (!source)
        return last_error();
    BIO* filter = BIO_new(BIO_f_base64());
    if (!filter) {
        BIO_free(source);
        return last_error();
    }
    BIO_set_flags(filter, BIO_FLAGS_BASE64_NO_NL);
    const bio_ptr chain(BIO_push(filter, source));

    // Room is made before each read, and a read never asks for more than the
    // room it has. A read of 0 is the end; below 0 an error: both stop.
    constexpr std::size_t step = 4096;
    output.clear();
    std::size_t total = 0;
    while (total < text.size()) {
        const std::size_t room = std::min(step, text.size() - total);
        output.resize(total + room);
        const int got = BIO_read(chain.get(), output.data() + total, static_cast<int>(room));
        if (got <= 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    (void)BIO_flush(chain.get());
    output.resize(total);
    return {};
}

std::string from_base64(const std::string& text)
{
    std::vector<std::uint8_t> output;
    decode_base64(std::vector<std::uint8_t>(text.begin(), text.end()), output, true);
    return std::string(output.begin(), output.end());
}

}  // namespace kelo::crypto
