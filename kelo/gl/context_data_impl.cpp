/*
 * Ties GL objects that exist per context to an owner that may be used in several. get_record looks
 * the owner's record up in a context, or makes it and lists the context in the shared owner state.
 * The link is undone from either end: a dying record unlists its context, and a dying owner marks
 * the state destroyed and has each listed context release its record. Records share ownership of
 * the state, so it outlives the owner until the last record is gone.
 */
#include "kelo/gl/context_data.h"

#include "kelo/gl/gl_context.h"
#include "kelo/kelo_assert.h"

#include <atomic>

namespace kelo::gl {

namespace {
// Atomic, so owners created on different threads still get distinct ids; the first one is 1.
std::atomic<std::uint64_t> last_owner_id{0};
}  // namespace

context_owner_state::context_owner_state(context_data_kind kind, const void* owner)
    : kind_(kind), id_(++last_owner_id), owner_(owner)
{
}

void context_owner_state::add_context(gl_context* context)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    KELO_ASSERT(contexts_.find( context ) == contexts_.end());
    contexts_.insert(context);
}

void context_owner_state::remove_context(gl_context* context)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The owner has already emptied the set, so looking the context up would trip the assertion
    // below.
    if (destroyed_)
        return;
    auto found = contexts_.find(context);
    if (KELO_ASSERT(contexts_.find( context ) != contexts_.end()))
        contexts_.erase(found);
}

bool context_owner_state::has_context(gl_context* context)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return contexts_.count(context) != 0;
}

std::size_t context_owner_state::get_context_count()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return contexts_.size();
}

context_record::context_record(gl_context* context, std::shared_ptr<context_owner_state> owner)
    : context_(context), owner_(std::move(owner))
{
}

context_record::~context_record()
{
    // Runs after the derived destructor, so the GL objects are already deleted when the context is
    // unlisted.
    owner_->remove_context(context_);
}

context_data_owner::context_data_owner(context_data_kind kind, const void* owner)
    : state_(std::make_shared<context_owner_state>(kind, owner))
{
}

context_data_owner::~context_data_owner()
{
    // Copied out because the posted commands may run after this owner is gone; they capture only
    // values and the context pointer.
    const context_data_kind kind = state_->get_kind();
    const std::uint64_t id = state_->get_id();
    gl_context* here = gl_context::get_current_context();
    bool release_here = false;
    {
        // Posting under the lock: a context being destroyed elsewhere waits
        // here (its records unlist themselves) and so outlives the post.
        std::lock_guard<std::recursive_mutex> lock(state_->mutex_);
        // Set before any record is released, so their destructors leave contexts_ alone.
        state_->destroyed_ = true;
        for (gl_context* context : state_->contexts_) {
            if (context == here)
                release_here = true;
            else
                context->post_command([context, kind, id] { context->release_context_data(kind, id); });
        }
        state_->contexts_.clear();
    }
    // Done after the lock's scope, once the set is cleared; the record's destructor then finds the
    // owner destroyed and returns early.
    if (release_here)
        here->release_context_data(kind, id);
}

context_record* context_data_owner::get_record(gl_context* context, const record_factory& make)
{
    if (context == nullptr)
        return nullptr;
    // Held across the search, the making and the adding, so two threads can't both make a record
    // for this owner in one context.
    std::lock_guard<std::recursive_mutex> lock(context->get_context_data_lock());
    if (context_record* found = context->find_context_data(state_->get_kind(), state_->get_id()))
        return found;
    std::unique_ptr<context_record> record = make(context, state_);
    if (!record)
        return nullptr;
    // Listed only once the record exists, so a factory that returns null leaves no trace.
    state_->add_context(context);
    return context->add_context_data(state_->get_kind(), state_->get_id(), std::move(record));
}

}  // namespace kelo::gl
