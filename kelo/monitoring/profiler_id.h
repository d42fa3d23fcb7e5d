#pragma once

#include <cstdint>
#include <string_view>

namespace kelo::monitoring {

// The one-at-a-time hash that names a profiler: hosts, messages, recordings
// and views all compute it from the profiler's path, so it must stay
// bit-exact. Bytes count as signed (0x80 to 0xFF are -128 to -1).
// Incremental, so a child's id can continue from its parent's path.
class profiler_id_hash {
public:
    profiler_id_hash() = default;
    // Continues from a state saved with get_state().
    explicit profiler_id_hash(std::uint32_t state) : state_(state) {}

    void add(char byte)
    {
        state_ += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
        state_ += state_ << 10;
        state_ ^= state_ >> 6;
    }

    void add(std::string_view text)
    {
        // The loop runs over a 32-bit length, like every host's.
        const auto length = static_cast<std::uint32_t>(text.size());
        for (std::uint32_t i = 0; i < length; ++i)
            add(text[i]);
    }

    // The state before finishing: what a child continues from.
    std::uint32_t get_state() const { return state_; }

    std::uint32_t finish() const
    {
        std::uint32_t h = state_;
        h += h << 3;
        h ^= h >> 11;
        h += h << 15;
        return h;
    }

private:
    std::uint32_t state_ = 0;
};

// The id of a profiler path.
inline std::uint32_t make_profiler_id(std::string_view path)
{
    profiler_id_hash hash;
    hash.add(path);
    return hash.finish();
}

}  // namespace kelo::monitoring
