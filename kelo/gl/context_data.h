#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace kelo::gl {

class gl_context;

// The kinds of per-context records a context keeps, one map each.
enum class context_data_kind : int {
    framebuffer = 0,
    query = 1,
    vertex_array = 2,
};
inline constexpr int context_data_kind_count = 3;

// GL framebuffers, queries and vertex array objects belong to one context.
// Their owner keeps one record per context that used it; the context keeps
// the records, keyed by the owner's id (unique for the process, so a record
// left for a dead owner is never taken by a new owner at the same address).

// What an owner shares with its records: the contexts holding one.
class context_owner_state {
public:
    context_owner_state(context_data_kind kind, const void* owner);

    // Lists a context; reports one that is listed already.
    void add_context(gl_context* context);
    // Unlists a context, unless the owner is gone (it unlisted them all).
    void remove_context(gl_context* context);

    bool has_context(gl_context* context);
    std::size_t get_context_count();

    context_data_kind get_kind() const { return kind_; }
    std::uint64_t get_id() const { return id_; }
    const void* get_owner() const { return owner_; }

private:
    friend class context_data_owner;

    std::recursive_mutex mutex_;
    std::set<gl_context*> contexts_;
    bool destroyed_ = false;
    context_data_kind kind_;
    std::uint64_t id_ = 0;
    const void* owner_ = nullptr;
};

// One owner's GL objects in one context. A derived record deletes them in
// its destructor, which the context runs with itself current.
class context_record {
public:
    context_record(gl_context* context, std::shared_ptr<context_owner_state> owner);
    virtual ~context_record();

    context_record(const context_record&) = delete;
    context_record& operator=(const context_record&) = delete;

    gl_context* get_context() const { return context_; }
    // The owner's state, for reports.
    const context_owner_state& get_owner_state() const { return *owner_; }

protected:
    gl_context* context_ = nullptr;
    std::shared_ptr<context_owner_state> owner_;
};

// The owner's side: finds or makes its record in a context, and releases
// them all when the owner goes: at once in the context current on the
// destroying thread, through a command posted to every other context.
class context_data_owner {
public:
    using record_factory = std::function<std::unique_ptr<context_record>(gl_context*, std::shared_ptr<context_owner_state>)>;

    context_data_owner(context_data_kind kind, const void* owner);
    ~context_data_owner();

    context_data_owner(const context_data_owner&) = delete;
    context_data_owner& operator=(const context_data_owner&) = delete;

    // The owner's record in the context, made by make when missing.
    context_record* get_record(gl_context* context, const record_factory& make);

    bool has_context(gl_context* context) const { return state_->has_context(context); }
    std::size_t get_context_count() const { return state_->get_context_count(); }
    std::uint64_t get_id() const { return state_->get_id(); }

private:
    std::shared_ptr<context_owner_state> state_;
};

}  // namespace kelo::gl
