/*
 * Hands failed checks to the log, either at once or gathered in a tally. Tallies on one thread
 * form a stack: a tallied failure goes into the innermost one, which on destruction passes its
 * counts to the tally around it, and the outermost one finally logs them. Checks return their
 * condition, so the caller decides how to go on.
 */
#include "kelo/kelo_assert.h"

#include "kelo/log_manager.h"

#include <sstream>
#include <string>

namespace kelo {

namespace {

// The innermost live tally of this thread. Being per thread it needs no lock, but a tally must be
// destroyed on the thread that made it, in reverse order of construction.
thread_local assert_tally* current_tally = nullptr;

void report(const char* expression, const char* file, std::uint32_t line, const char* message)
{
    std::ostringstream body;
    body << "File: " << file << "\nLine: " << line << "\nAssertion: " << expression;
    if (message)
        body << "\nMsg: " << message;
    body << "\n";

    auto out = ERROR << "KELO_ASSERT\n";
    out << body.str();
    out.flush();
}

}  // namespace

bool kelo_assert(bool condition, const char* expression, const char* file, std::uint32_t line,
                 const char* message)
{
    if (!condition)
        report(expression, file, line, message);
    return condition;
}

bool kelo_assert_tallied(bool condition, const char* expression, const char* file, std::uint32_t line,
                         const char* message)
{
    if (condition)
        return true;
    if (!assert_tally::note(expression, file, line, message))
        report(expression, file, line, message);
    return false;
}

assert_tally::assert_tally() : outer_(current_tally)
{
    current_tally = this;
}

assert_tally::~assert_tally()
{
    // Must come before the report: with this tally still current, note() would find the entries in
    // it, double their counts and claim them as handled.
    current_tally = outer_;
    // Only running out of memory throws here; a destructor that let it out
    // would end the program, more so while an exception unwinds.
    try {
        report_failures();
    } catch (...) {
    }
}

void assert_tally::report_failures() const
{
    for (const failure& f : failures_) {
        const char* message = f.message ? f.message->c_str() : nullptr;
        if (note(f.expression.c_str(), f.file.c_str(), f.line, message, f.count))
            continue;
        if (f.count == 1) {
            report(f.expression.c_str(), f.file.c_str(), f.line, message);
            continue;
        }
        // A check that failed 3 times with the message "bad" is logged as "bad (3 times)", and as
        // "(3 times)" without a message.
        const std::string counted =
            (f.message ? *f.message + " (" : std::string("(")) + std::to_string(f.count) + " times)";
        report(f.expression.c_str(), f.file.c_str(), f.line, counted.c_str());
    }
}

bool assert_tally::note(const char* expression, const char* file, std::uint32_t line, const char* message,
                        std::int64_t count)
{
    assert_tally* tally = current_tally;
    if (!tally)
        return false;
    // A piece of work has few checks that can fail.
    for (failure& f : tally->failures_) {
        // Texts are compared, not pointers, as the tally holds its own copies.
        if (f.line == line && f.expression == expression && f.file == file &&
            (message ? f.message && *f.message == message : !f.message)) {
            f.count += count;
            return true;
        }
    }
    tally->failures_.push_back(
        {expression, file, line, message ? std::optional<std::string>(message) : std::nullopt, count});
    return true;
}

}  // namespace kelo
