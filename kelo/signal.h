#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kelo {

// Handle of one listener. Destroying it disconnects the listener; once the
// destructor has returned, the listener is not running on another thread and
// is never called again. A handle may outlive its signal.
class scoped_connection {
public:
    virtual ~scoped_connection() = default;

protected:
    scoped_connection() = default;
    scoped_connection(const scoped_connection&) = delete;
    scoped_connection& operator=(const scoped_connection&) = delete;
};

using connection_ptr = std::unique_ptr<scoped_connection>;

namespace detail {

class signal_base {
public:
    virtual void disconnect(const scoped_connection* key) = 0;

protected:
    ~signal_base() = default;
};

// Shared by a signal and all its handles: the lock, and the way back to the
// signal for as long as it lives (null afterwards).
struct signal_core {
    std::recursive_mutex mutex;
    signal_base* owner = nullptr;
};

class signal_connection final : public scoped_connection {
public:
    explicit signal_connection(std::shared_ptr<signal_core> core) : core_(std::move(core)) {}
    ~signal_connection() override
    {
        std::lock_guard<std::recursive_mutex> lock(core_->mutex);
        if (core_->owner)
            core_->owner->disconnect(this);
    }

private:
    std::shared_ptr<signal_core> core_;
};

}  // namespace detail

// Publish and subscribe: every connected listener is called, on the emitting
// thread and under the signal's recursive lock, with the emitted arguments.
//
// A listener may emit again, connect, and disconnect itself or any other
// listener while an emission runs: a disconnected listener is marked and no
// longer called, and its function object lives until the emission that runs
// it has returned from it. Marked entries are removed when the outermost
// emission ends, so the walk never stands on a removed entry.
template <class... Args>
class signal final : private detail::signal_base {
public:
    using function_type = std::function<void(Args...)>;

    signal() : core_(std::make_shared<detail::signal_core>()) { core_->owner = this; }
    signal(const signal&) = delete;
    signal& operator=(const signal&) = delete;
    ~signal()
    {
        std::lock_guard<std::recursive_mutex> lock(core_->mutex);
        core_->owner = nullptr;
        // Function objects may own handles of this signal: they find it gone.
        auto doomed = std::move(slots_);
    }

    // Listeners run in the order of their handles' addresses; nothing should depend on it.
    [[nodiscard]] connection_ptr connect(function_type function)
    {
        auto connection = std::make_unique<detail::signal_connection>(core_);
        std::lock_guard<std::recursive_mutex> lock(core_->mutex);
        // A key can still hold the mark of a handle that died during this
        // emission at the same address: the new slot replaces it.
        slots_[connection.get()] = std::make_shared<slot>(std::move(function));
        return connection;
    }

    // The arguments reach every listener as lvalues.
    template <class... Emitted>
    void operator()(Emitted&&... args)
    {
        std::lock_guard<std::recursive_mutex> lock(core_->mutex);
        emission_guard guard(*this);
        for (auto it = slots_.begin(); it != slots_.end();) {
            // Held here so that a listener that disconnects itself keeps its
            // function object until it returns.
            std::shared_ptr<slot> current = it->second;
            ++it;
            if (current->connected)
                current->function(args...);
        }
    }

    std::size_t get_listener_count() const
    {
        std::lock_guard<std::recursive_mutex> lock(core_->mutex);
        std::size_t count = 0;
        for (const auto& entry : slots_)
            count += entry.second->connected ? 1 : 0;
        return count;
    }

private:
    struct slot {
        explicit slot(function_type f) : function(std::move(f)) {}
        function_type function;
        bool connected = true;
    };

    struct emission_guard {
        explicit emission_guard(signal& s) : owner(s) { ++owner.emission_depth_; }
        ~emission_guard()
        {
            if (--owner.emission_depth_ == 0 && owner.has_marked_)
                owner.remove_marked();
        }
        signal& owner;
    };

    void disconnect(const scoped_connection* key) override
    {
        // Called under the lock by the handle's destructor.
        auto found = slots_.find(key);
        if (found == slots_.end())
            return;
        if (emission_depth_ == 0) {
            // Destroyed after the erase: a function object may own other handles.
            auto doomed = std::move(found->second);
            slots_.erase(found);
            return;
        }
        found->second->connected = false;
        has_marked_ = true;
    }

    void remove_marked()
    {
        std::vector<std::shared_ptr<slot>> doomed;
        for (auto it = slots_.begin(); it != slots_.end();) {
            if (it->second->connected) {
                ++it;
                continue;
            }
            doomed.push_back(std::move(it->second));
            it = slots_.erase(it);
        }
        has_marked_ = false;
    }

    std::shared_ptr<detail::signal_core> core_;
    std::map<const scoped_connection*, std::shared_ptr<slot>> slots_;
    int emission_depth_ = 0;
    bool has_marked_ = false;
};

}  // namespace kelo
