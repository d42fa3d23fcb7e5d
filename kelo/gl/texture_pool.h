#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

namespace kelo::gl {

// A GL texture no one uses any more, with its shape and the context its
// name belongs to (0: unknown).
struct pooled_texture {
    std::uint32_t name = 0;
    std::uint32_t target = 0;
    std::uint32_t internal_format = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::uint64_t context_id = 0;
};

// The accounting of the texture pool, apart from GL: textures kept for reuse
// oldest first within a byte limit, and the names waiting for deletion on the
// GL thread. Every operation may run on any thread.
class texture_pool {
public:
    static constexpr std::uint64_t default_memory_limit = 2147483648ull;  // 2 GiB

    // Deletes names of one context.
    using deleter = std::function<void(std::uint64_t context_id, const std::vector<std::uint32_t>& names)>;

    explicit texture_pool(std::uint64_t memory_limit = default_memory_limit) : memory_limit_(memory_limit) {}
    // Queues every kept name; they are never deleted unless update runs.
    ~texture_pool();

    texture_pool(const texture_pool&) = delete;
    texture_pool& operator=(const texture_pool&) = delete;

    // The oldest kept texture of exactly this shape in this context, which
    // leaves the pool; none when nothing fits.
    std::optional<pooled_texture> take(std::int32_t width, std::int32_t height, std::int32_t depth,
                                       std::uint32_t internal_format, std::uint32_t target,
                                       std::uint64_t context_id = 0);
    // Keeps a texture at the back; while the kept bytes pass the limit the
    // oldest are evicted (one INFO each) and their names queued for deletion.
    void store(const pooled_texture& texture);
    // Queues a name of a context for deletion unless it is queued already.
    void queue_delete(std::uint32_t name, std::uint64_t context_id = 0);
    // Hands the queued names to the deleter once, one call per context in
    // the order they were queued, and empties the queue.
    void update(const deleter& delete_names);
    // Evicts every kept texture: their names are queued for deletion.
    void clear();

    std::uint64_t get_kept_bytes() const { return kept_bytes_.load(); }
    std::uint64_t get_memory_limit() const { return memory_limit_; }
    std::size_t get_kept_count() const;
    std::vector<std::uint32_t> get_pending_deletions() const;

private:
    struct queued_name {
        std::uint32_t name = 0;
        std::uint64_t context_id = 0;
        bool operator==(const queued_name&) const = default;
    };
    void queue_locked(queued_name queued);

    mutable std::mutex mutex_;
    std::vector<queued_name> delete_list_;
    std::list<pooled_texture> free_list_;
    std::uint64_t memory_limit_ = default_memory_limit;
    std::atomic<std::uint64_t> kept_bytes_{0};
};

}  // namespace kelo::gl
