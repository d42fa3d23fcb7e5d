/*
 * Writes the modifier flags as a tagged text block and reads it back, each tag standing before its
 * value.
 */
#include "kelo/system/key_modifiers_state.h"

#include "kelo/kelo_assert.h"

#include <istream>
#include <ostream>
#include <string>

namespace kelo {

std::ostream& operator<<(std::ostream& stream, const key_modifiers_state& state)
{
    return stream << "<kms>\n</cd> " << (state.ctrl ? '1' : '0') << "</ad> " << (state.alt ? '1' : '0')
                  << "</sd> " << (state.shift ? '1' : '0') << "\n</kms>\n";
}

std::istream& operator>>(std::istream& stream, key_modifiers_state& state)
{
    if (!stream.good())
        return stream;
    const auto start = stream.tellg();
    std::string token;
    // Without the opening token the state stays untouched and the stream goes back to where it
    // was; clear comes first because seekg fails on a failed stream.
    if (!(stream >> token) || token != "<kms>") {
        stream.clear();
        stream.seekg(start);
        return stream;
    }
    while (stream.good() && token != "</kms>") {
        if (!(stream >> token))
            break;
        // Tokens that match no tag are skipped, and a flag whose tag is absent keeps its value.
        bool* field = token == "</cd>" ? &state.ctrl : token == "</ad>" ? &state.alt : token == "</sd>" ? &state.shift
                                                                                                            : nullptr;
        if (field)
            stream >> *field;
    }
    KELO_ASSERT(token == "</kms>");
    return stream;
}

}  // namespace kelo
