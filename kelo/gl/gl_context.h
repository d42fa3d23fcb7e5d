#pragma once

#include "kelo/gl/context_data.h"
#include "kelo/gl/window_message.h"
#include "kelo/outside_text.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kelo::gl {

// A GL matrix mode and its saved matrices.
struct matrix_stack {
    std::uint32_t mode = 0;
    std::vector<std::array<float, 16>> matrices;
};

// An OpenGL rendering context drawing into one window. Every GL call runs on
// the thread the context is current on; other threads reach it only through
// post_command. A process-wide map tells which context is current on which
// thread, and the context that last swapped its buffers is the main one.
class gl_context {
public:
    using command = std::function<void()>;

    gl_context() = default;
    virtual ~gl_context();

    gl_context(const gl_context&) = delete;
    gl_context& operator=(const gl_context&) = delete;

    // Creates the context for the window. True when a context exists
    // afterwards; a missing swap control is only logged.
    virtual bool init(window_handle window, bool vsync, int pixel_format, bool make_current_now) = 0;
    // Notes the window and returns a pixel format for the context type
    // (0 RGBA8, 1 RGBA8 with 4 samples, 2 RGBA16F, 3 RGB10 A2), or -1.
    virtual int check_format(window_handle window, int context_type) = 0;
    virtual bool share_lists(gl_context* other) = 0;
    // Triggers the destroy hooks with the context current, then deletes it.
    virtual void destroy() = 0;
    // Makes the context current on the calling thread and runs queued commands.
    virtual bool make_current() = 0;
    // Runs queued commands, then leaves no context current on the thread.
    virtual bool release_current() = 0;
    // Runs queued commands, then swaps with the hook events around the swap.
    virtual bool swap_buffers() = 0;
    virtual bool vsync() = 0;
    virtual bool set_vsync(bool on) = 0;
    // The drawable and the platform's context handle; null when absent.
    virtual void* get_device_context() const = 0;
    virtual void* get_render_context() const = 0;

    // Any thread: queues work that runs on this context's thread at its next
    // make_current, release_current or swap_buffers. Dropped with an ERROR
    // when the context does not exist.
    void post_command(command work);

    // Names a context without pointing at it: unique for the process, new
    // at each init that makes a platform context, never reused. GL objects
    // remember the id of the context that made them, so that a release
    // arriving after the context is gone finds nothing instead of freed memory.
    std::uint64_t get_id() const { return id_.load(); }

    // Any thread: queues work on the living context with this id. False, and
    // the work is dropped, when that context is gone or being destroyed:
    // its GL objects went with it.
    static bool post_command(std::uint64_t context_id, command work);
    // Runs work at once when the context with this id is current on the
    // calling thread, else posts it there (or drops it, as above).
    static void run_in_context(std::uint64_t context_id, command work);

    // The context recorded as current on the calling thread, or null.
    static gl_context* get_current_context();
    // Its id, or 0.
    static std::uint64_t get_current_context_id();
    // True when a context is current on the calling thread and it is the one
    // that swapped last.
    static bool is_current_context_main();

    // Per-context records of framebuffers and queries (context_data.h),
    // guarded by the context-data lock.
    std::recursive_mutex& get_context_data_lock() { return context_data_mutex_; }
    // The record of an owner, or null.
    context_record* find_context_data(context_data_kind kind, std::uint64_t owner_id);
    // Keeps a record for an owner that has none here; returns it.
    context_record* add_context_data(context_data_kind kind, std::uint64_t owner_id,
                                     std::unique_ptr<context_record> record);
    // Erases an owner's record, which deletes its GL objects: call it with
    // this context current. False, with a report, when there is none.
    bool release_context_data(context_data_kind kind, std::uint64_t owner_id);
    std::size_t get_context_data_count(context_data_kind kind);

protected:
    // Runs what was queued, in posting order, outside the queue's lock:
    // commands posted meanwhile wait for the next run.
    void run_commands();

    // Held around every platform make-current and context deletion.
    static std::recursive_mutex& platform_lock();

    // The current-context map for the calling thread.
    void record_current();
    static void forget_current();
    // Removes every map entry naming this context and the main mark of its
    // platform context, so a new context at the same address is never
    // mistaken for it.
    void forget_thread_entries();
    void forget_everywhere(void* render_context);

    static void set_main_context(void* render_context);

    // A platform context now exists: a new id, reachable by post_command.
    void register_id();
    // From here on, work posted by id is dropped; the id itself stays, so
    // work running while the context is destroyed still finds it current.
    void unregister_id();

    // Deletes every record's GL objects; with this context current.
    void clear_context_data();

    matrix_stack projection_stack_{0x1701, {}};  // GL_PROJECTION
    matrix_stack modelview_stack_{0x1700, {}};   // GL_MODELVIEW

private:
    std::atomic<std::uint64_t> id_{0};
    std::recursive_mutex command_mutex_;
    std::vector<command> commands_;
    using record_map = std::map<std::uint64_t, std::unique_ptr<context_record>>;
    record_map& records_of(context_data_kind kind);

    std::recursive_mutex context_data_mutex_;
    record_map context_data_fb_;
    record_map context_data_query_;
    record_map context_data_vao_;
};

// Calls attempt up to ten times in a row until it succeeds, logging each
// failure with error_text() (the platform's word, quoted) and a late
// success; logs the final failure.
bool make_current_with_retries(const std::function<bool()>& attempt,
                               const std::function<outside_text()>& error_text);

}  // namespace kelo::gl
