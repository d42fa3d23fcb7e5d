#pragma once

#include "kelo/singleton.h"

#include <cstdint>

namespace kelo::gl {

// A scissor rectangle in window pixels, origin bottom left.
struct scissor_rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 10;
    std::int32_t height = 10;
};

// Remembers the scissor rectangle and switch, so that drawing code can read
// them back and a screenshot can hold the scissor test off.
class scissor_keeper : public singleton<scissor_keeper> {
public:
    // Stores the rectangle and sets it in GL.
    void set_rect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Stores the switch; the test is on only when enabled and not inhibited.
    void set_state(bool enabled);
    // Stores the flag only: it takes effect at the next set_state.
    void set_inhibited(bool inhibited) { inhibited_ = inhibited; }

    void get(scissor_rect& rect, bool& enabled) const
    {
        rect = rect_;
        enabled = enabled_;
    }
    bool is_inhibited() const { return inhibited_; }

private:
    friend class singleton<scissor_keeper>;
    scissor_keeper() = default;
    ~scissor_keeper() = default;

    scissor_rect rect_;
    bool enabled_ = false;
    bool inhibited_ = false;
};

}  // namespace kelo::gl
