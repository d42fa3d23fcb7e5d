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
                                                 std::uint32_t internal_format, std::uint32_t target)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = free_list_.begin(); it != free_list_.end(); ++it) {
        if (it->width == width && it->height == height && it->depth == depth &&
            it->internal_format == internal_format && it->target == target) {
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
    while (kept_bytes_.load() > memory_limit_ && !free_list_.empty()) {
        INFO << "Tex manager full, releasing textures : " << static_cast<double>(kept_bytes_.load()) / 1073741824.0
             << " GB";
        const pooled_texture oldest = free_list_.front();
        free_list_.pop_front();
        kept_bytes_ -= bytes_of(oldest);
        if (std::find(delete_list_.begin(), delete_list_.end(), oldest.name) == delete_list_.end())
            delete_list_.push_back(oldest.name);
    }
}

void texture_pool::queue_delete(std::uint32_t name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(delete_list_.begin(), delete_list_.end(), name) == delete_list_.end())
        delete_list_.push_back(name);
}

void texture_pool::update(const deleter& delete_names)
{
    std::vector<std::uint32_t> names;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        names.swap(delete_list_);
    }
    if (!names.empty() && delete_names)
        delete_names(names);
}

void texture_pool::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const pooled_texture& texture : free_list_)
        if (std::find(delete_list_.begin(), delete_list_.end(), texture.name) == delete_list_.end())
            delete_list_.push_back(texture.name);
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
    return delete_list_;
}

}  // namespace kelo::gl
