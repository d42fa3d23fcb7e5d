/*
 * Keeps saved viewports last in, first out, with the current one held outside the stack.
 */
#include "kelo/gl/viewport_stack.h"

#include "kelo/kelo_assert.h"

namespace kelo::gl {

void viewport_stack::push(const viewport& in_effect, const viewport& next)
{
    stack_.push_back(in_effect);
    current_ = next;
}

std::optional<viewport> viewport_stack::pop()
{
    if (!KELO_ASSERT(!stack_.empty(), "framebuffer::pop_viewport : no viewport was pushed."))
        return std::nullopt;
    // Copied before pop_back, which destroys the element back() refers to.
    current_ = stack_.back();
    stack_.pop_back();
    return current_;
}

}  // namespace kelo::gl
