/*
 * Supplies texts that would spoil a log line and judges whether what the log took is fit to stand
 * there. The last function joins the two halves: for each hostile text it starts a capture, runs
 * the caller's step and hands the logged texts to the check. The check itself returns the fault in
 * words, so a failed expectation shows the reason.
 */
#include "kelo/tests/support/outside_text.h"

#include "kelo/tests/support/log_capture.h"
#include "kelo/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace kelo::test {

namespace {

// Line feeds are let through because log_text_fault() counts them separately. The middle range
// takes in the delete character and U+0085.
bool is_forbidden(char32_t code)
{
    return (code < 0x20 && code != U'\n') || (code >= 0x7f && code < 0xa0) || code == 0x2028 || code == 0x2029;
}

std::string code_name(char32_t code)
{
    // "U+" and at most eight hex digits take ten characters, and the NUL one more.
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

}  // namespace

const std::vector<hostile_text>& hostile_texts()
{
    // Built on the first call and kept, so the returned reference stays valid. Some literals are
    // split because the "f" of "forged" would otherwise be read as one more digit of the hex
    // escape.
    static const std::vector<hostile_text> texts = {
        {"a byte that is no UTF-8", "name\xb1"},
        {"a cut UTF-8 sequence", "name\xe2\x82"},
        {"an escape sequence", "name\x1b[2J"},
        {"a carriage return", "name\rforged"},
        {"a line feed", "name\n- [global] - INFO : forged"},
        {"a delete", "name\x7f"},
        {"a next line (U+0085)",
         "name\xc2\x85"
         "forged"},
        {"a line separator (U+2028)",
         "name\xe2\x80\xa8"
         "forged"},
        {"a paragraph separator (U+2029)",
         "name\xe2\x80\xa9"
         "forged"},
        {"a 10 KB text", std::string(10240, 'x')},
    };
    return texts;
}

std::string json_string(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        }
        else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            quoted += escaped;
        }
        else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string log_text_fault(const std::string& text, std::size_t line_breaks, std::size_t bound)
{
    if (text.size() > bound)
        return std::to_string(text.size()) + " bytes, more than " + std::to_string(bound);
    // Comes before the loop below, so only valid text is split into characters.
    if (!text_encoding::is_valid_utf8(text))
        return "not valid UTF-8";
    for (const char32_t code : text_encoding::characters(text))
        if (is_forbidden(code))
            return "the character " + code_name(code) + " as it came";
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // Too many means that a line feed from outside got through, too few that the report lost one
    // of its own.
    if (breaks != line_breaks)
        return std::to_string(breaks) + " line feeds, not " + std::to_string(line_breaks);
    return "";
}

void expect_clean_log_texts(std::span<const std::string> texts, const std::string& what, std::size_t line_breaks,
                            std::size_t bound)
{
    for (const std::string& text : texts)
        EXPECT_EQ(log_text_fault(text, line_breaks, bound), "") << what << ": " << text.substr(0, 300);
}

void expect_one_clean_log_text_for_each(const std::function<void(const std::string& hostile)>& step,
                                        std::size_t line_breaks, std::size_t bound)
{
    for (const hostile_text& hostile : hostile_texts()) {
        // A new capture for each text discards what came before, so the count below covers this
        // step alone.
        log_capture capture;
        step(hostile.text);
        const std::vector<std::string> texts = capture.take_texts();
        // Does not stop the loop, so one bad text does not hide the results of the others.
        EXPECT_EQ(texts.size(), 1u) << hostile.what;
        expect_clean_log_texts(texts, hostile.what, line_breaks, bound);
    }
}

}  // namespace kelo::test
