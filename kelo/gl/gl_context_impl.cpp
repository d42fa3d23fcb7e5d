/*
 * Tracks which context is current on each thread and which living context has which id, and uses
 * both to bring work to the right place. Work posted from any thread waits in a context's queue
 * until run_commands takes it; work posted by id first passes the registry, where the id of a
 * destroyed context is no longer found. Per-context records sit in one map per kind, keyed by
 * owner. The two process-wide maps, the queue and the records each have a lock of their own.
 */
#include "kelo/gl/gl_context.h"

#include "kelo/gl/gl_platform.h"
#include "kelo/gl/gl_settings.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"

#include <atomic>
#include <map>
#include <thread>

namespace kelo::gl {

namespace {

constexpr int make_current_tries = 10;

struct current_context_map {
    std::recursive_mutex mutex;
    std::map<std::thread::id, gl_context*> contexts;
};

// A local static is built on first use, so the map exists even for calls made during the start-up
// of other globals.
current_context_map& current_contexts()
{
    static current_context_map map;
    return map;
}

// The platform's handle of the context that swapped last, not a gl_context pointer; null until
// set_main_context is called.
std::atomic<void*> main_context{nullptr};

// The living contexts by id. Posting by id holds the lock, so a context
// cannot finish destroying itself while work is queued on it.
struct context_registry {
    std::recursive_mutex mutex;
    std::map<std::uint64_t, gl_context*> contexts;
    // Raised before use, so the first id is 1 and 0 can mean no context.
    std::uint64_t last_id = 0;
};

context_registry& registry()
{
    static context_registry contexts;
    return contexts;
}

}  // namespace

// Both process-wide maps hold plain pointers, so the context must leave them before its memory
// goes.
gl_context::~gl_context()
{
    unregister_id();
    forget_thread_entries();
}

void gl_context::register_id()
{
    auto& contexts = registry();
    std::lock_guard<std::recursive_mutex> lock(contexts.mutex);
    // An object that is initialised again gives up its old id: with id 3 and last_id 7 it becomes
    // 8, and work posted for 3 is dropped instead of reaching the new platform context. On the
    // first call the id is 0 and nothing is erased.
    contexts.contexts.erase(id_.load());
    id_ = ++contexts.last_id;
    contexts.contexts[id_.load()] = this;
}

void gl_context::unregister_id()
{
    auto& contexts = registry();
    std::lock_guard<std::recursive_mutex> lock(contexts.mutex);
    auto found = contexts.contexts.find(id_.load());
    // Erases the entry only if it is this context's own. Calling this twice does no harm, as the
    // second call finds nothing.
    if (found != contexts.contexts.end() && found->second == this)
        contexts.contexts.erase(found);
}

bool gl_context::post_command(std::uint64_t context_id, command work)
{
    // Dropped work is destroyed after the lock is released: its destructor
    // may release further objects.
    command dropped;
    {
        auto& contexts = registry();
        std::lock_guard<std::recursive_mutex> lock(contexts.mutex);
        auto found = context_id == 0 ? contexts.contexts.end() : contexts.contexts.find(context_id);
        // A registered context may have no platform context; its queue would then refuse the work,
        // so it counts as gone here.
        if (found != contexts.contexts.end() && found->second->get_render_context() != nullptr) {
            found->second->post_command(std::move(work));
            return true;
        }
        // Moving the work out keeps it alive past the end of this block, where the lock is
        // released.
        dropped = std::move(work);
    }
    return false;
}

void gl_context::run_in_context(std::uint64_t context_id, command work)
{
    if (!work)
        return;
    // The test against 0 matters: with no context current, get_current_context_id also returns 0,
    // and the work would run without a context.
    if (context_id != 0 && context_id == get_current_context_id()) {
        work();
        return;
    }
    post_command(context_id, std::move(work));
}

// The id is read while the map is locked. The destructor needs the same lock to remove its entry,
// so the pointer cannot go stale in between.
std::uint64_t gl_context::get_current_context_id()
{
    auto& map = current_contexts();
    std::lock_guard<std::recursive_mutex> lock(map.mutex);
    auto found = map.contexts.find(std::this_thread::get_id());
    return found == map.contexts.end() ? 0 : found->second->get_id();
}

void gl_context::post_command(command work)
{
    if (!kelo_assert(get_render_context() != nullptr, "render_context_", KELO_DETAIL_STR(__FILE__), __LINE__,
                     nullptr)) {
        ERROR << "Command sent to an invalid gl_context.";
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(command_mutex_);
    commands_.push_back(std::move(work));
}

void gl_context::run_commands()
{
    std::vector<command> work;
    {
        std::lock_guard<std::recursive_mutex> lock(command_mutex_);
        // Swapping leaves the queue empty and the lock free while the work runs. A command that
        // posts another one adds to the new queue and does not disturb the loop below.
        work.swap(commands_);
    }
    for (auto& item : work)
        if (item)
            item();
}

gl_context* gl_context::get_current_context()
{
    auto& map = current_contexts();
    std::lock_guard<std::recursive_mutex> lock(map.mutex);
    auto found = map.contexts.find(std::this_thread::get_id());
    return found == map.contexts.end() ? nullptr : found->second;
}

// Compares platform handles, not map entries. The null test keeps a thread without a context from
// matching a main mark that is itself null.
bool gl_context::is_current_context_main()
{
    void* current = platform::get_current_render_context();
    return current != nullptr && current == main_context.load();
}

std::recursive_mutex& gl_context::platform_lock()
{
    static std::recursive_mutex lock;
    return lock;
}

// A thread has at most one entry, so this replaces the context recorded there before.
void gl_context::record_current()
{
    auto& map = current_contexts();
    std::lock_guard<std::recursive_mutex> lock(map.mutex);
    map.contexts[std::this_thread::get_id()] = this;
}

void gl_context::forget_current()
{
    auto& map = current_contexts();
    std::lock_guard<std::recursive_mutex> lock(map.mutex);
    map.contexts.erase(std::this_thread::get_id());
}

// Walks the whole map because the context may be recorded under threads other than the calling
// one. erase returns the next entry, which keeps the loop valid.
void gl_context::forget_thread_entries()
{
    auto& map = current_contexts();
    std::lock_guard<std::recursive_mutex> lock(map.mutex);
    for (auto entry = map.contexts.begin(); entry != map.contexts.end();) {
        if (entry->second == this)
            entry = map.contexts.erase(entry);
        else
            ++entry;
    }
}

void gl_context::forget_everywhere(void* render_context)
{
    forget_thread_entries();
    if (render_context != nullptr) {
        void* expected = render_context;
        // Clears the mark only if it still names this platform context; if another context has
        // swapped since, its mark stays. The exchange writes to its first argument on failure,
        // hence the local copy.
        main_context.compare_exchange_strong(expected, nullptr);
    }
}

void gl_context::set_main_context(void* render_context)
{
    main_context.store(render_context);
}

gl_context::record_map& gl_context::records_of(context_data_kind kind)
{
    switch (kind) {
    case context_data_kind::framebuffer:
        return context_data_fb_;
    case context_data_kind::query:
        return context_data_query_;
    case context_data_kind::vertex_array:
        break;
    }
    // Vertex arrays come here through the break, so the function returns a map on every path.
    return context_data_vao_;
}

// The record stays owned by the map. The lock ends with this call, so the pointer holds only until
// the record is released or cleared.
context_record* gl_context::find_context_data(context_data_kind kind, std::uint64_t owner_id)
{
    std::lock_guard<std::recursive_mutex> lock(context_data_mutex_);
    auto& records = records_of(kind);
    auto found = records.find(owner_id);
    return found == records.end() ? nullptr : found->second.get();
}

context_record* gl_context::add_context_data(context_data_kind kind, std::uint64_t owner_id,
                                             std::unique_ptr<context_record> record)
{
    std::lock_guard<std::recursive_mutex> lock(context_data_mutex_);
    // Indexing the map creates a null slot for a new owner. A slot already filled is reported, and
    // the assignment below then deletes the old record.
    auto& slot = records_of(kind)[owner_id];
    KELO_ASSERT(!slot, "A context keeps one record per owner.");
    slot = std::move(record);
    return slot.get();
}

bool gl_context::release_context_data(context_data_kind kind, std::uint64_t owner_id)
{
    std::lock_guard<std::recursive_mutex> lock(context_data_mutex_);
    auto& records = records_of(kind);
    auto iter = records.find(owner_id);
    if (kind == context_data_kind::framebuffer) {
        if (!KELO_ASSERT(iter != context_data_fb_.end())) {
            KELO_ASSERT(false, "Trying to destroy context data for a non-existing framebuffer.");
            return false;
        }
        // Read before the erase, which destroys the record holding the owner state. It is used
        // only as an address in the log.
        const void* owner = iter->second->get_owner_state().get_owner();
        records.erase(iter);
        if (current_gl_settings().verbose)
            INFO << "Context " << static_cast<const void*>(this) << " released data for framebuffer " << owner;
        return true;
    }
    if (kind == context_data_kind::query) {
        if (!KELO_ASSERT(iter != context_data_query_.end())) {
            KELO_ASSERT(false, "Trying to destroy context data for a non-existing query.");
            return false;
        }
    } else if (!KELO_ASSERT(iter != records.end(), "Trying to destroy context data for a non-existing owner.")) {
        return false;
    }
    records.erase(iter);
    return true;
}

std::size_t gl_context::get_context_data_count(context_data_kind kind)
{
    std::lock_guard<std::recursive_mutex> lock(context_data_mutex_);
    return records_of(kind).size();
}

// The records' destructors run here with the lock held. It is recursive, so a destructor that
// comes back to the records on this thread does not block.
void gl_context::clear_context_data()
{
    std::lock_guard<std::recursive_mutex> lock(context_data_mutex_);
    context_data_fb_.clear();
    context_data_query_.clear();
    context_data_vao_.clear();
}

// The attempts follow each other without a pause. Success on the first try logs nothing; success
// on the third logs two failures and then "attempt 3/10"; after ten failures the result is false.
bool make_current_with_retries(const std::function<bool()>& attempt,
                               const std::function<outside_text()>& error_text)
{
    int tries = 0;
    bool ok = false;
    while (!ok && tries < make_current_tries) {
        ++tries;
        ok = attempt();
        // error_text is called right after the failed attempt, before a further attempt can
        // replace the platform's last error.
        if (!ok)
            WARNING.module("gl.context") << "make_current : wglMakeCurrent() failed (attempt " << tries << "/"
                                         << make_current_tries << ") : " << error_text();
    }
    if (ok && tries > 1)
        WARNING.module("gl.context") << "make_current : wglMakeCurrent() succeeded (attempt " << tries << "/"
                                     << make_current_tries << ")";
    KELO_ASSERT(ok);
    if (!ok)
        ERROR.module("gl.context") << "make_current : wglMakeCurrent() failed.";
    return ok;
}

}  // namespace kelo::gl
