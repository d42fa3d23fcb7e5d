/*
 * Keeps unused textures in a list, oldest at the front, and moves names to a deletion queue when
 * they are evicted. Textures enter through store and leave through take, eviction or clear; queued
 * names wait for update to hand them out. One mutex guards both lists, and kept_bytes_ changes
 * together with the kept list.
 */
#include "kelo/gl/texture_pool.h"

#include "kelo/gl/texel_size.h"
#include "kelo/log_stream.h"

#include <algorithm>

namespace kelo::gl {

namespace {

std::uint64_t bytes_of(const pooled_texture& texture)
{
    return get_texture_bytes(texture.internal_format, texture.width, texture.height, texture.depth);
}

}  // namespace

texture_pool::~texture_pool()
{
    clear();
}

std::optional<pooled_texture> texture_pool::take(std::int32_t width, std::int32_t height, std::int32_t depth,
                                                 std::uint32_t internal_format, std::uint32_t target,
                                                 std::uint64_t context_id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = free_list_.begin(); it != free_list_.end(); ++it) {
        if (it->width == width && it->height == height && it->depth == depth &&
            it->internal_format == internal_format && it->target == target && it->context_id == context_id) {
            // Copied first, because erase destroys the element the iterator points to.
            pooled_texture found = *it;
            free_list_.erase(it);
            kept_bytes_ -= bytes_of(found);
            return found;
        }
    }
    return std::nullopt;
}

void texture_pool::store(const pooled_texture& texture)
{
    std::lock_guard<std::mutex> lock(mutex_);
    free_list_.push_back(texture);
    kept_bytes_ += bytes_of(texture);
    // With a limit of 100 bytes and 60 and 30 kept, storing 50 makes 140; evicting the 60 leaves
    // 80 and the loop stops. A texture larger than the whole limit evicts everything, itself
    // included.
    while (kept_bytes_.load() > memory_limit_ && !free_list_.empty()) {
        INFO << "Tex manager full, releasing textures : " << static_cast<double>(kept_bytes_.load()) / 1073741824.0
             << " GB";
        const pooled_texture oldest = free_list_.front();
        free_list_.pop_front();
        kept_bytes_ -= bytes_of(oldest);
        queue_locked({oldest.name, oldest.context_id});
    }
}

// The caller must hold mutex_. The same name in two contexts counts as two entries.
void texture_pool::queue_locked(queued_name queued)
{
    if (std::find(delete_list_.begin(), delete_list_.end(), queued) == delete_list_.end())
        delete_list_.push_back(queued);
}

void texture_pool::queue_delete(std::uint32_t name, std::uint64_t context_id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    queue_locked({name, context_id});
}

void texture_pool::update(const deleter& delete_names)
{
    std::vector<queued_name> queued;
    {
        // The queue is taken under the lock but the deleter runs without it, so a deleter may call
        // back into the pool.
        std::lock_guard<std::mutex> lock(mutex_);
        queued.swap(delete_list_);
    }
    if (!delete_names)
        return;
    // Each round collects one context's names: (5, A), (7, B), (6, A) gives A with 5 and 6, then B
    // with 7.
    while (!queued.empty()) {
        const std::uint64_t context_id = queued.front().context_id;
        std::vector<std::uint32_t> names;
        std::erase_if(queued, [&](const queued_name& item) {
            if (item.context_id != context_id)
                return false;
            names.push_back(item.name);
            return true;
        });
        delete_names(context_id, names);
    }
}

void texture_pool::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const pooled_texture& texture : free_list_)
        queue_locked({texture.name, texture.context_id});
    free_list_.clear();
    kept_bytes_ = 0;
}

std::size_t texture_pool::get_kept_count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return free_list_.size();
}

std::vector<std::uint32_t> texture_pool::get_pending_deletions() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::uint32_t> names;
    for (const queued_name& queued : delete_list_)
        names.push_back(queued.name);
    return names;
}

}  // namespace kelo::gl
