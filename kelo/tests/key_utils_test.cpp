/*
 * Checks three ways of turning a key code into text: its display name, the name of a whole
 * combination, and the character it types. Each test walks a table of cases and names the failing
 * code or text. The three answers are independent, so a key can type a character without having a
 * name.
 */
#include "kelo/system/key_utils.h"
#include "kelo/system/virtual_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelo::key_modifiers_state;
namespace key_utils = kelo::key_utils;

TEST(key_utils, key_names_follow_the_us_table)
{
    struct case_ {
        int key;
        const char* name;
    };
    // Names are not unique: 3 and 12 are both "Break", and 107 and 187 are both "+", so a name
    // cannot be turned back into a code. The texts are compared exactly, and the space after F1
    // counts. Codes outside the table, such as -1 and 100000, must give an empty text like the
    // gaps inside it.
    const case_ cases[] = {
        {3, "Break"},          {12, "Break"},        {8, "Back"},          {9, "Tab"},         {13, "Enter"},
        {16, "Shift"},         {17, "Ctrl"},         {18, "Alt"},          {19, "Pause"},      {20, "Caps"},
        {27, "Esc"},           {32, "Space"},        {33, "Page up"},      {34, "Page down"},  {35, "End"},
        {36, "Home"},          {37, "Left arrow"},   {38, "Up arrow"},     {39, "Right arrow"}, {40, "Down arrow"},
        {41, "Select"},        {42, "Print"},        {43, "Exec"},         {44, "Print screen"}, {45, "Insert"},
        {46, "Del"},           {47, "Help"},         {48, "0"},            {53, "5"},          {57, "9"},
        {65, "A"},             {77, "M"},            {90, "Z"},            {95, "Sleep"},      {96, "NUM 0"},
        {105, "NUM 9"},        {106, "*"},           {107, "+"},           {108, "\\"},        {109, "-"},
        {110, "."},            {111, "/"},           {112, "F1 "},         {113, "F2"},        {123, "F12"},
        {144, "Num lock"},     {145, "Scroll"},      {160, "LShift"},      {161, "RShift"},    {162, "LCtrl"},
        {163, "RCtrl"},        {164, "LAlt"},        {165, "RAlt"},        {186, ";"},         {187, "+"},
        {188, ","},            {189, "-"},           {190, "."},           {191, "/"},         {192, "~"},
        {219, "["},            {221, "]"},           {222, "'"},
        // Codes without a name.
        {0, ""},               {1, ""},              {7, ""},              {10, ""},           {14, ""},
        {21, ""},              {28, ""},             {58, ""},             {64, ""},           {91, ""},
        {94, ""},              {124, ""},            {143, ""},            {146, ""},          {166, ""},
        {185, ""},             {193, ""},            {218, ""},            {220, ""},          {223, ""},
        {255, ""},             {-1, ""},             {100000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_utils::get_key_name(c.key), c.name) << c.key;
}

TEST(key_utils, combinations_put_ctrl_shift_alt_in_that_order)
{
    // The fields are key, ctrl, alt, shift, but the text puts Shift before Alt. So {83, true,
    // false, true} reads "Ctrl+Shift+S", and swapping the last two flags gives "Ctrl+Alt+S".
    struct case_ {
        key_utils::key_combination combination;
        const char* text;
    };
    // Key 220 has no display name, so its combination ends with the plus sign: "Ctrl+". The last
    // two cases build their codes with the vk helpers and must come out like the plain numbers.
    const case_ cases[] = {
        {{83, true, false, true}, "Ctrl+Shift+S"},
        {{83, true, true, false}, "Ctrl+Alt+S"},
        {{83, true, true, true}, "Ctrl+Shift+Alt+S"},
        {{83, false, true, true}, "Shift+Alt+S"},
        {{112, false, false, false}, "F1 "},
        {{220, true, false, false}, "Ctrl+"},
        {{kelo::vk::function_key(4), true, true, false}, "Ctrl+Alt+F4"},
        {{kelo::vk::letter('Q'), true, true, true}, "Ctrl+Shift+Alt+Q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_utils::to_string(c.combination), c.text);
}

TEST(key_utils, typed_text_reads_only_shift)
{
    struct case_ {
        int key;
        const char* plain;
        const char* shifted;
    };
    // Letters are lower case without Shift and upper case with it. The number pad keys 96 to 111
    // type nothing while Shift is held, and 108 types nothing either way although it has a name.
    // Key 220 is the reverse: it types a backslash or a bar but has no name.
    const case_ cases[] = {
        {32, " ", " "},   {48, "0", ")"},   {49, "1", "!"},   {50, "2", "@"},   {51, "3", "#"},   {52, "4", "$"},
        {53, "5", "%"},   {54, "6", "^"},   {55, "7", "&"},   {56, "8", "*"},   {57, "9", "("},   {65, "a", "A"},
        {67, "c", "C"},   {90, "z", "Z"},   {96, "0", ""},    {97, "1", ""},    {105, "9", ""},   {106, "*", ""},
        {107, "+", ""},   {108, "", ""},    {109, "-", ""},   {110, ".", ""},   {111, "/", ""},   {186, ";", ":"},
        {187, "=", "+"},  {188, ",", "<"},  {189, "-", "_"},  {190, ".", ">"},  {191, "/", "?"},  {192, "`", "~"},
        {219, "[", "{"},  {220, "\\", "|"}, {221, "]", "}"},  {222, "'", "\""}, {13, "", ""},     {20, "", ""},
        {112, "", ""},    {193, "", ""},    {218, "", ""},    {223, "", ""},    {-5, "", ""},     {64, "", ""},
    };
    for (const auto& c : cases) {
        // The state's fields are ctrl, alt, shift, so the third flag alone separates the plain
        // column from the shifted one.
        EXPECT_EQ(key_utils::translate(c.key, key_modifiers_state{false, false, false}), c.plain) << c.key;
        EXPECT_EQ(key_utils::translate(c.key, key_modifiers_state{false, false, true}), c.shifted) << c.key;
        // Ctrl and Alt change nothing.
        EXPECT_EQ(key_utils::translate(c.key, key_modifiers_state{true, true, false}), c.plain) << c.key;
        // With the other two flags set as well, the shifted column must stay the same, so a caller
        // who wants no text for Ctrl or Alt shortcuts has to check those keys itself.
        EXPECT_EQ(key_utils::translate(c.key, key_modifiers_state{true, true, true}), c.shifted) << c.key;
    }
}

}  // namespace
