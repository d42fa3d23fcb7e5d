#pragma once

#include <cstdint>
#include <string>

// What the base library needs of the operating system, behind plain functions.
// Implemented per platform under kelo/system/<platform>/.
namespace kelo::platform {

struct local_time {
    std::uint16_t year = 1;
    std::uint16_t month = 1;
    std::uint16_t day = 1;
    std::uint16_t day_of_week = 0;  // 0 Sunday
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;
};

// The wall clock in the local time zone.
local_time get_local_time();
// A moment given in nanoseconds since 1970-01-01 UTC, in the local time zone.
local_time to_local_time(std::int64_t unix_time_ns);

// The kernel's id of the calling thread: what other tools show for it.
std::uint32_t get_thread_id();

// The host name without its domain; empty when the system cannot tell.
std::string get_host_name();

// Milliseconds since this process was started, to the system's clock tick
// (10 ms on Linux); negative when the system cannot tell.
double get_process_age_ms();

// Whether the system keeps its own time with the processor's time-stamp
// counter, which it does only after finding the counter constant-rate and
// synchronised across processors: then the counter may be read directly.
bool is_time_stamp_counter_reliable();

// Keeps the memory a frame frees for the next frame. The GL driver takes
// and frees megabytes each frame; left to itself, the C library gives the
// heap's top back to the system whenever it passes a limit it sets from the
// largest block freed so far, so whether each frame faulted its memory in
// again depended on the run. Called once, as the program starts.
void keep_freed_memory_for_reuse();

// A hang-up (the terminal the program was started from closed) ends the
// program as a terminate request does, whoever handles that. A hang-up
// ignored from the start (nohup) stays ignored. Called once, as the
// program starts.
void end_on_hangup_as_on_terminate();

// A terminate request (SIGTERM, a hang-up turned into one) and an
// interrupt (SIGINT) are kept from now on, rather than ending the process
// by the signal, whatever moment they come at: each is told to the handler
// that set_end_request_handler gives, on a thread of its own, and one that
// came before it is told once it is given. A signal ignored from the start
// stays ignored. Called once, as the program starts, before anything (SDL)
// would install handlers of its own.
void take_end_requests();
// The handler told of each end request; set once.
void set_end_request_handler(void (*handler)());
// True once an end request came. Async-signal-safe.
bool end_requested();

// A write to a pipe or socket whose reader is gone fails with its error
// instead of ending the process: the connection to the display, when the
// display goes away, is such a socket, and the program then ends as it
// says. Programs it starts begin with the default. Called once, as the
// program starts.
void ignore_broken_pipes();

}  // namespace kelo::platform
