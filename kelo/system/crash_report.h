#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelo {

// Installs the crash report writer for the process: a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS) or std::terminate writes a text
// report (signal, address, thread, backtrace, memory map) into the current
// working folder, then the process ends as the signal would have ended it.
// main calls it right after the single-instance check and before it changes
// folder. Calling it again changes nothing. True when installed.
bool install_unhandled_exception_filter();

// A check that a fatal signal has a cause the process ends for in its own
// way: with its display lost, a library reads an answer that never came.
// It runs in the signal handler, so it must be async-signal-safe. When it
// says so it has asked for that end: the thread that took the signal waits
// for it, and no report is written. Null removes it.
void set_fault_explanation(bool (*explained)(int signal_number));

// The report's file name for a moment in UTC: "qor_report_", year, month,
// day, hour, minute and second without leading zeros and joined by "_",
// then ".dmp"; "qor_report_2025_3_5_14_7_9.dmp".
std::string crash_report_file_name(std::int64_t unix_seconds);

// Writes a report into the named file, replacing any file of that name; the
// note, when given, is the text of the exception that ended the program,
// written quoted as the log quotes it (only a note allocates).
// 0 on success, else the system's error number. The handler's writer;
// callable directly.
int write_crash_report(const char* file_name, int signal_number, const void* address,
                       const char* note = nullptr);

namespace detail {
// crash_report_file_name into a buffer of at least 64 bytes, without
// allocating: the signal handler uses it.
void format_crash_report_file_name(std::int64_t unix_seconds, char* out, std::size_t size);
// Tests: runs before the handlers write a report, so a test can make the
// writing itself crash. Null removes it.
void set_before_report_hook(void (*hook)());
}  // namespace detail

}  // namespace kelo
