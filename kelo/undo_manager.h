#pragma once

#include "kelo/singleton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelo {

class undoable;

// One recorded user action: what its owner needs to undo it and to redo it.
class undo_action {
public:
    // Key texts and block name for writing an action's fields.
    static constexpr const char* owner_id_key = "owner_id";
    static constexpr const char* action_type_key = "action_type";
    static constexpr const char* action_description_key = "action_description";
    static constexpr const char* undo_action_state_key = "undo_action_state";
    static constexpr const char* redo_action_state_key = "redo_action_state";
    static constexpr const char* block_name = "undo_action";

    undo_action(undoable& owner, std::string action_type, std::string action_description);

    undoable& get_owner() const { return *owner_; }
    const std::string& get_action_type() const { return action_type_; }
    const std::string& get_action_description() const { return action_description_; }
    const std::string& get_undo_action_state() const { return undo_action_state_; }
    const std::string& get_redo_action_state() const { return redo_action_state_; }
    void set_undo_action_state(std::string&& state) { undo_action_state_ = std::move(state); }
    void set_redo_action_state(std::string&& state) { redo_action_state_ = std::move(state); }

    // What the action counts for against the manager's size limit.
    std::int64_t estimate_size() const;

private:
    undoable* owner_ = nullptr;
    std::string action_type_;
    std::string action_description_;
    std::string undo_action_state_;
    std::string redo_action_state_;
};

// Base of objects whose actions can be undone. Constructing one registers it
// with the undo manager; destroying one drops its recorded actions, so that
// an action never outlives the owner that replays it.
class undoable {
public:
    undoable();
    virtual ~undoable();

    virtual std::string get_undo_name() const = 0;
    // The inverse of an action: redoing is undoing the inverse.
    virtual std::unique_ptr<undo_action> interpret_action(const undo_action& action) = 0;
    virtual void process_undo_action(const undo_action& action) = 0;
    virtual void process_redo_action(const undo_action& action) { process_undo_action(action); }

    bool is_undo_enabled() const { return enabled_ != 0; }
    void set_undo_enabled(bool enabled) { enabled_ = enabled ? 1 : 0; }

protected:
    undoable(const undoable&);
    undoable& operator=(const undoable&) = default;

private:
    std::uint8_t enabled_ = 1;
};

// The process-wide undo history: an undo stack bounded by an estimated byte
// size (the newest action always stays) and a redo stack that every new
// action empties. Used from the UI thread only.
class undo_manager : public singleton<undo_manager> {
    friend class singleton<undo_manager>;

public:
    static constexpr std::uint64_t default_size_limit = 52428800;

    // Takes the action (null is ignored), trims the oldest actions past the
    // size limit and empties the redo stack.
    void push_action(std::unique_ptr<undo_action> action);
    // Replays the newest action's undo state through its owner, with
    // recording off, and keeps the owner's inverse of it for redo. False when
    // there is nothing to undo.
    bool undo();
    // Replays the newest undone action the same way and keeps its inverse
    // for undo again. False when there is nothing to redo.
    bool redo();
    void clear();

    // Recording allowed. Off while an action is replayed.
    bool is_enabled() const { return is_enable_; }
    void set_enabled(bool enabled) { is_enable_ = enabled; }

    // Registration is by address only: the manager never follows it.
    void register_undoable(const undoable& client);
    bool is_registered(const undoable& client) const;
    // Drops every action of a client that is going away.
    void forget_actions_of(const undoable& client);

    const std::vector<std::unique_ptr<undo_action>>& get_undo_stack() const { return undo_stack_; }
    const std::vector<std::unique_ptr<undo_action>>& get_redo_stack() const { return redo_stack_; }
    std::int64_t get_estimated_size() const { return estimated_size_; }
    std::uint64_t get_size_limit() const { return size_limit_; }
    void set_size_limit(std::uint64_t limit) { size_limit_ = limit; }

private:
    undo_manager() = default;
    ~undo_manager();

    void append_to_undo_stack(std::unique_ptr<undo_action> action);
    void replay(std::vector<std::unique_ptr<undo_action>>& from, bool redoing);

    std::vector<std::uintptr_t> registered_;
    std::vector<std::unique_ptr<undo_action>> undo_stack_;
    std::vector<std::unique_ptr<undo_action>> redo_stack_;
    bool is_enable_ = true;
    std::int64_t estimated_size_ = 0;
    std::uint64_t size_limit_ = default_size_limit;
};

}  // namespace kelo
