/*
 * Judges a text in one pass over its characters and converts nothing: "-,5" passes, while "1.2.3"
 * fails at its second separator.
 */
#include "kelo/gl/ui/wixel/is_number.h"

namespace kelo::wixel {

bool is_number(const std::string& text)
{
    bool separator = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '-' && i == 0)
            continue;
        if ((c == ',' || c == '.') && !separator) {
            separator = true;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace kelo::wixel
