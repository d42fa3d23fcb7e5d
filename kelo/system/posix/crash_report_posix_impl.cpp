#include "kelo/system/crash_report.h"

#include "kelo/outside_text.h"

#include <execinfo.h>
#include <pthread.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>

// Everything the handler runs is async-signal-safe: no allocation, no stdio,
// no locks; texts are built in fixed buffers and written with write().
namespace kelo {

namespace {

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};
constexpr int backtrace_depth = 64;

// The thread writing the report; 0 before any crash.
std::atomic<pid_t> reporting_thread{0};
std::atomic<void (*)()> before_report_hook{nullptr};
std::atomic<bool (*)(int)> fault_explanation{nullptr};

pid_t current_thread_id()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// True for the first crash of the process, whose thread writes the report.
bool claim_report()
{
    pid_t expected = 0;
    return reporting_thread.compare_exchange_strong(expected, current_thread_id());
}

// The report itself crashed: nothing more is written, the signal ends the
// process its default way.
[[noreturn]] void end_by_default_action(int signal_number)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(signal_number);
    ::_exit(128 + signal_number);
}

const char* signal_name(int signal_number)
{
    switch (signal_number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGSYS: return "SIGSYS";
    case 0: return "std::terminate";
    default: return "signal";
    }
}

class report_writer {
public:
    explicit report_writer(int fd) : fd_(fd) {}

    void text(const char* value) { write_all(value, std::strlen(value)); }
    void decimal(long long value)
    {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        unsigned long long rest = negative ? 0ull - static_cast<unsigned long long>(value) : value;
        do {
            digits[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest > 0);
        if (negative)
            text("-");
        char ordered[24];
        for (int i = 0; i < count; ++i)
            ordered[i] = digits[count - 1 - i];
        write_all(ordered, static_cast<std::size_t>(count));
    }
    void hexadecimal(std::uintptr_t value)
    {
        char digits[2 + 2 * sizeof(value)];
        digits[0] = '0';
        digits[1] = 'x';
        for (std::size_t i = 0; i < 2 * sizeof(value); ++i)
            digits[2 + i] = "0123456789abcdef"[(value >> (4 * (2 * sizeof(value) - 1 - i))) & 0xF];
        write_all(digits, sizeof(digits));
    }
    void copy_file(const char* path)
    {
        const int source = ::open(path, O_RDONLY | O_CLOEXEC);
        if (source < 0)
            return;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(source, buffer, sizeof(buffer))) > 0)
            write_all(buffer, static_cast<std::size_t>(got));
        ::close(source);
    }
    bool failed() const { return failed_; }

private:
    void write_all(const char* data, std::size_t size)
    {
        while (size > 0 && !failed_) {
            const ssize_t written = ::write(fd_, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                failed_ = true;
                return;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    int fd_;
    bool failed_ = false;
};

void write_report_to_current_folder(int signal_number, const void* address, const char* note)
{
    const int saved_errno = errno;
    if (void (*hook)() = before_report_hook.load())
        hook();
    char name[64];
    detail::format_crash_report_file_name(static_cast<std::int64_t>(::time(nullptr)), name, sizeof(name));
    write_crash_report(name, signal_number, address, note);
    errno = saved_errno;
}

void on_fatal_signal(int signal_number, siginfo_t* info, void*);

// How each fatal signal is handled: once, on the alternate stack.
struct sigaction fatal_signal_action()
{
    struct sigaction action {};
    action.sa_sigaction = &on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    return action;
}

void on_fatal_signal(int signal_number, siginfo_t* info, void*)
{
    // Entering reset the handler: a fault of another thread meanwhile (the
    // end's own work, once this one is explained) must meet it again, not
    // end the process before its report.
    const struct sigaction action = fatal_signal_action();
    ::sigaction(signal_number, &action, nullptr);
    // Explained, it is no crash: this thread waits for the end asked for,
    // and a fault of another thread meanwhile is checked as this one was.
    if (bool (*explained)(int) = fault_explanation.load(); explained != nullptr && explained(signal_number)) {
        for (;;)
            ::pause();
    }
    // One report per process: a second crashing thread waits for the end,
    // while the reporting thread crashing again ends the process at once.
    if (!claim_report()) {
        if (reporting_thread.load() == current_thread_id())
            end_by_default_action(signal_number);
        for (;;)
            ::pause();
    }
    write_report_to_current_folder(signal_number, info ? info->si_addr : nullptr, nullptr);
    end_by_default_action(signal_number);
}

[[noreturn]] void on_terminate()
{
    if (claim_report()) {
        // Not in a signal handler: the exception's text can be read.
        const char* what = "no exception";
        std::string text;
        if (std::exception_ptr current = std::current_exception()) {
            what = "an exception of unknown type";
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                text = e.what();
                what = text.c_str();
            } catch (...) {
            }
        }
        write_report_to_current_folder(0, nullptr, what);
    }
    // abort() must not write a second report.
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

// The note as the log quotes an exception's text, so that no byte of it
// starts a line of the report. Only the terminate handler gives a note, and
// it may allocate; the signal handler gives none and allocates nothing here.
const char* quoted_note(const char* note, std::string& quoted)
{
    if (!note)
        return nullptr;
    try {
        quoted = outside_long_text(note).quoted();
        return quoted.c_str();
    } catch (const std::bad_alloc&) {
        return "(its text cannot be quoted: out of memory)";
    }
}

bool install_alternate_stack()
{
    // Room for the handler even when the crash is a stack overflow.
    const long minimum = ::sysconf(_SC_SIGSTKSZ);
    const std::size_t size = static_cast<std::size_t>(minimum > 65536 ? minimum : 65536);
    // Kept for the life of the process, and held here so that a leak check
    // at exit still sees it in use.
    static void* memory = nullptr;
    memory = std::malloc(size);
    if (!memory)
        return false;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    stack.ss_flags = 0;
    return ::sigaltstack(&stack, nullptr) == 0;
}

}  // namespace

void detail::set_before_report_hook(void (*hook)())
{
    before_report_hook.store(hook);
}

void set_fault_explanation(bool (*explained)(int signal_number))
{
    fault_explanation.store(explained);
}

int write_crash_report(const char* file_name, int signal_number, const void* address, const char* note)
{
    std::string quoted;
    note = quoted_note(note, quoted);
    const int fd = ::open(file_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    report_writer out(fd);
    out.text("Crash report\nsignal: ");
    out.decimal(signal_number);
    out.text(" (");
    out.text(signal_name(signal_number));
    out.text(")\n");
    if (note) {
        out.text("exception: ");
        out.text(note);
        out.text("\n");
    }
    out.text("address: ");
    out.hexadecimal(reinterpret_cast<std::uintptr_t>(address));
    out.text("\nprocess: ");
    out.decimal(::getpid());
    out.text("\nthread: ");
    out.decimal(static_cast<long long>(::syscall(SYS_gettid)));
    out.text("\ntime: ");
    out.decimal(static_cast<long long>(::time(nullptr)));
    out.text(" (seconds since 1970-01-01 UTC)\n\nbacktrace:\n");
    void* frames[backtrace_depth];
    const int depth = ::backtrace(frames, backtrace_depth);
    ::backtrace_symbols_fd(frames, depth, fd);
    out.text("\nmemory map:\n");
    out.copy_file("/proc/self/maps");
    const int status = out.failed() ? (errno != 0 ? errno : EIO) : 0;
    ::close(fd);
    return status;
}

bool install_unhandled_exception_filter()
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        // backtrace() loads its unwinder on first use, which is not safe in a
        // handler: do it now.
        void* frames[1];
        ::backtrace(frames, 1);

        install_alternate_stack();
        const struct sigaction action = fatal_signal_action();
        installed = true;
        for (int signal_number : fatal_signals)
            installed = ::sigaction(signal_number, &action, nullptr) == 0 && installed;
        std::set_terminate(&on_terminate);
    });
    return installed;
}

}  // namespace kelo
