#include "kelo/shader_text.h"

#include "kelo/crypto.h"
#include "kelo/string_utils.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace kelo {

namespace {

constexpr std::size_t inflate_chunk = 262144;

// Appends what inflating one zlib stream gives; a damaged stream contributes
// what came out before the damage. The window is the caller's, made once
// for all pieces: a text of many tiny pieces costs no window each.
void inflate_piece(const std::string& packed, std::vector<unsigned char>& window, std::string& out)
{
    if (packed.empty())
        return;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return;
    if (window.empty())
        window.resize(inflate_chunk);
    std::size_t offset = 0;
    bool finished = false;
    while (!finished && offset < packed.size()) {
        const std::size_t slice = std::min(inflate_chunk, packed.size() - offset);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + offset));
        stream.avail_in = static_cast<uInt>(slice);
        offset += slice;
        do {
            stream.next_out = window.data();
            stream.avail_out = static_cast<uInt>(window.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            out.append(reinterpret_cast<const char*>(window.data()), window.size() - stream.avail_out);
            if (status == Z_BUF_ERROR)
                break;  // this slice is used up: the next one goes on
            if (status != Z_OK) {
                finished = true;  // the end of the stream, or damage
                break;
            }
        } while (stream.avail_out == 0);
    }
    inflateEnd(&stream);
}

}  // namespace

std::string decode_shader_text(const std::string& text)
{
    std::string source;
    std::vector<unsigned char> window;
    for (const std::string& piece : split(text, '*', false)) {
        std::string packed = crypto::from_base64(piece);
        for (char& byte : packed)
            byte = static_cast<char>(static_cast<std::uint8_t>(byte) ^ shader_text_xor_byte);
        inflate_piece(packed, window, source);
    }
    std::replace(source.begin(), source.end(), '\r', '\n');
    return source;
}

}  // namespace kelo
