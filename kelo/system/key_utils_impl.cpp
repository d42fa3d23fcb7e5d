/*
 * Turns virtual-key codes into display names and into the text they type, through two constexpr
 * tables of consecutive code ranges. A lookup finds the range that holds the key and uses the
 * key's distance from the first code as its index. Static assertions check table lengths against
 * the key codes at build time.
 */
#include "kelo/system/key_utils.h"

#include "kelo/system/virtual_keys.h"

#include <string_view>

namespace kelo::key_utils {

namespace {

struct named_range {
    std::int32_t first;
    std::int32_t last;
    const char* const* names;
};

// Consecutive codes from first, one per name.
template <std::size_t N>
constexpr named_range names_from(std::int32_t first, const char* const (&names)[N])
{
    // The last code follows from the number of names: the 12 function keys end at first + 11. A
    // name left out would therefore shift the later ones and shorten the range.
    return {first, first + static_cast<std::int32_t>(N) - 1, names};
}

constexpr const char* break_name[] = {"Break"};
constexpr const char* editing[] = {"Back", "Tab"};
constexpr const char* enter[] = {"Enter"};
constexpr const char* modifiers[] = {"Shift", "Ctrl", "Alt", "Pause", "Caps"};
constexpr const char* escape[] = {"Esc"};
constexpr const char* navigation[] = {"Space",      "Page up",    "Page down",   "End",        "Home",
                                      "Left arrow", "Up arrow",   "Right arrow", "Down arrow", "Select",
                                      "Print",      "Exec",       "Print screen", "Insert",    "Del",
                                      "Help"};
constexpr const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                   "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr const char* sleep[] = {"Sleep"};
constexpr const char* numpad[] = {"NUM 0", "NUM 1", "NUM 2", "NUM 3", "NUM 4", "NUM 5", "NUM 6",
                                  "NUM 7", "NUM 8", "NUM 9", "*",     "+",     "\\",    "-",
                                  ".",     "/"};
// F1 carries a trailing blank in every stored shortcut label.
constexpr const char* function_keys[] = {"F1 ", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
constexpr const char* locks[] = {"Num lock", "Scroll"};
constexpr const char* sides[] = {"LShift", "RShift", "LCtrl", "RCtrl", "LAlt", "RAlt"};
constexpr const char* punctuation[] = {";", "+", ",", "-", ".", "/", "~"};
constexpr const char* left_bracket[] = {"["};
constexpr const char* right_brackets[] = {"]", "'"};

// The brackets take two rows because the key between them has no name here, although typed_keys
// gives it a backslash.
constexpr named_range key_names[] = {
    names_from(vk::cancel, break_name),
    names_from(vk::back, editing),
    names_from(vk::clear, break_name),
    names_from(vk::enter, enter),
    names_from(vk::shift, modifiers),
    names_from(vk::escape, escape),
    names_from(vk::space, navigation),
    names_from(vk::key_0, digits),
    names_from(vk::key_a, letters),
    names_from(vk::sleep, sleep),
    names_from(vk::numpad_0, numpad),
    names_from(vk::f1, function_keys),
    names_from(vk::num_lock, locks),
    names_from(vk::left_shift, sides),
    names_from(vk::semicolon, punctuation),
    names_from(vk::left_bracket, left_bracket),
    names_from(vk::right_bracket, right_brackets),
};
// The indexes are row positions in key_names, so a row added or moved above them means renumbering
// these checks.
static_assert(key_names[4].last == vk::caps_lock && key_names[6].last == vk::help &&
              key_names[10].last == vk::divide && key_names[11].last == vk::function_key(12) &&
              key_names[13].last == vk::right_alt && key_names[14].last == vk::grave &&
              key_names[16].last == vk::apostrophe);

// Both texts are indexed by the key's distance from first, so their characters must stand in key
// code order.
struct typed_range {
    std::int32_t first;
    std::int32_t last;
    std::string_view plain;    // one character per key
    std::string_view shifted;  // one per key, or empty: nothing typed with shift
};

constexpr typed_range typed_keys[] = {
    {vk::space, vk::space, " ", " "},
    {vk::key_0, vk::key_9, "0123456789", ")!@#$%^&*("},
    {vk::key_a, vk::key_z, "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {vk::numpad_0, vk::numpad_9, "0123456789", ""},
    {vk::multiply, vk::add, "*+", ""},
    {vk::subtract, vk::divide, "-./", ""},
    {vk::semicolon, vk::grave, ";=,-./`", ":+<_>?~"},
    {vk::left_bracket, vk::apostrophe, "[\\]'", "{|}\""},
};

// Checks that each text has one character per key, which keeps the index in translate within
// bounds; only the shifted text may be empty.
constexpr bool typed_keys_fit()
{
    for (const auto& range : typed_keys) {
        const auto count = static_cast<std::size_t>(range.last - range.first + 1);
        if (range.plain.size() != count || (!range.shifted.empty() && range.shifted.size() != count))
            return false;
    }
    return true;
}
static_assert(typed_keys_fit());

}  // namespace

std::string get_key_name(std::int32_t key)
{
    for (const auto& range : key_names) {
        // Both ends belong to the range. For F5 the distance from F1 is 4, and names[4] is "F5".
        if (key >= range.first && key <= range.last)
            return range.names[key - range.first];
    }
    return {};
}

// A key without a name leaves just the prefixes, such as "Ctrl+", and F1 keeps its trailing blank.
std::string to_string(const key_combination& combination)
{
    std::string text;
    if (combination.ctrl)
        text += "Ctrl+";
    if (combination.shift)
        text += "Shift+";
    if (combination.alt)
        text += "Alt+";
    return text + get_key_name(combination.key);
}

std::string translate(std::int32_t key, const key_modifiers_state& modifiers)
{
    for (const auto& range : typed_keys) {
        if (key < range.first || key > range.last)
            continue;
        // With shift, key 5 takes index 5 of the shifted digits and gives "%"; without it, "5".
        // The numpad rows have no shifted text, so with shift they give an empty string.
        const std::string_view& characters = modifiers.shift ? range.shifted : range.plain;
        if (characters.empty())
            return {};
        return std::string(1, characters[static_cast<std::size_t>(key - range.first)]);
    }
    return {};
}

}  // namespace kelo::key_utils
