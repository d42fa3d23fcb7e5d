/*
 * Keeps undo and redo stacks of actions that their owners replay. Undoing or redoing takes the
 * newest action off one stack, lets its owner process it, and puts the inverse the owner supplies
 * on the other. Only the undo stack counts toward estimated_size_, so each change to that stack
 * must adjust the total.
 */
#include "kelo/undo_manager.h"

#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"

#include <algorithm>

namespace kelo {

namespace {

std::uintptr_t address_of(const undoable& client)
{
    return reinterpret_cast<std::uintptr_t>(&client);
}

}  // namespace

undo_action::undo_action(undoable& owner, std::string action_type, std::string action_description)
    : owner_(&owner), action_type_(std::move(action_type)), action_description_(std::move(action_description))
{
}

// The same amount is added on entry and subtracted on removal, so an action's texts must not
// change while it is on the undo stack.
std::int64_t undo_action::estimate_size() const
{
    return 136 + static_cast<std::int64_t>(action_type_.size() + action_description_.size() +
                                           undo_action_state_.size() + redo_action_state_.size());
}

undoable::undoable()
{
    // Without a manager instance the object simply goes unregistered.
    if (undo_manager* manager = undo_manager::instance())
        manager->register_undoable(*this);
}

// Delegates so that the copy registers its own address; it starts with undo enabled, whatever the
// source's setting.
undoable::undoable(const undoable&) : undoable()
{
}

undoable::~undoable()
{
    if (undo_manager* manager = undo_manager::instance())
        manager->forget_actions_of(*this);
}

undo_manager::~undo_manager()
{
    clear();
}

void undo_manager::register_undoable(const undoable& client)
{
    if (!is_registered(client))
        registered_.push_back(address_of(client));
}

bool undo_manager::is_registered(const undoable& client) const
{
    return std::find(registered_.begin(), registered_.end(), address_of(client)) != registered_.end();
}

void undo_manager::forget_actions_of(const undoable& client)
{
    const auto owned_by_client = [&](const std::unique_ptr<undo_action>& action) {
        return &action->get_owner() == &client;
    };
    // The sizes are subtracted while the actions still exist; the redo stack needs no such step.
    for (const auto& action : undo_stack_) {
        if (owned_by_client(action))
            estimated_size_ -= action->estimate_size();
    }
    std::erase_if(undo_stack_, owned_by_client);
    std::erase_if(redo_stack_, owned_by_client);
}

void undo_manager::append_to_undo_stack(std::unique_ptr<undo_action> action)
{
    estimated_size_ += action->estimate_size();
    undo_stack_.push_back(std::move(action));
    std::size_t dropped = 0;
    // With a limit of 500 and sizes 300, 200 and 400, the total of 900 falls to 600, then 400, and
    // two actions go. They are counted first and erased together, so the rest shift only once.
    while (undo_stack_.size() - dropped > 1 && static_cast<std::uint64_t>(estimated_size_) > size_limit_) {
        estimated_size_ -= undo_stack_[dropped]->estimate_size();
        ++dropped;
    }
    undo_stack_.erase(undo_stack_.begin(), undo_stack_.begin() + static_cast<std::ptrdiff_t>(dropped));
}

void undo_manager::push_action(std::unique_ptr<undo_action> action)
{
    KELO_ASSERT(action == 0 || is_enable_, "No action should be pushed when undo_manager is disabled.");
    if (!action)
        return;
    append_to_undo_stack(std::move(action));
    // The parameter has been moved from, so the log reads the action from the stack.
    const undo_action& pushed = *undo_stack_.back();  // the newest always stays
    DEBUG.module("undo_manager") << "undo_manager::push_action()\n"
                                 << pushed.get_owner().get_undo_name() << " - " << pushed.get_action_type()
                                 << "\nestimated stack size in bytes = " << estimated_size_;
    redo_stack_.clear();
}

void undo_manager::replay(std::vector<std::unique_ptr<undo_action>>& from, bool redoing)
{
    // The stack must not be empty; undo() and redo() check that. The action is owned here from now
    // on, and stays alive until its inverse has been made.
    std::unique_ptr<undo_action> action = std::move(from.back());
    from.pop_back();
    if (!redoing)
        estimated_size_ -= action->estimate_size();

    undoable& owner = action->get_owner();
    // The replayed action must not record itself again.
    const bool was_enabled = is_enable_;
    is_enable_ = false;
    if (redoing)
        owner.process_redo_action(*action);
    else
        owner.process_undo_action(*action);
    // Restores the earlier setting instead of forcing it on, so a manager that was disabled stays
    // so.
    is_enable_ = was_enabled;

    std::unique_ptr<undo_action> inverse = owner.interpret_action(*action);
    // Without an inverse the step cannot be reversed again: the action is gone from both stacks.
    if (!inverse)
        return;
    if (redoing)
        append_to_undo_stack(std::move(inverse));
    else
        redo_stack_.push_back(std::move(inverse));
}

bool undo_manager::undo()
{
    if (undo_stack_.empty())
        return false;
    replay(undo_stack_, false);
    return true;
}

bool undo_manager::redo()
{
    if (redo_stack_.empty())
        return false;
    replay(redo_stack_, true);
    return true;
}

void undo_manager::clear()
{
    undo_stack_.clear();
    redo_stack_.clear();
    estimated_size_ = 0;
}

}  // namespace kelo
