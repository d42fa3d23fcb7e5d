#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::gl {

struct viewport {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The viewports a framebuffer pushed in one context, apart from GL.
class viewport_stack {
public:
    // Saves the viewport in effect and makes next the current one.
    void push(const viewport& in_effect, const viewport& next);
    // The viewport saved by the matching push, now current again. A pop
    // without a push is reported and changes nothing.
    std::optional<viewport> pop();

    const viewport& get_current() const { return current_; }
    std::size_t get_depth() const { return stack_.size(); }

private:
    viewport current_;
    std::vector<viewport> stack_;
};

}  // namespace kelo::gl
