/*
 * Renders a list of characters on a background thread and holds the bitmaps in ready_ until take
 * moves them out; mutex_ guards ready_ and finished_, which both threads use.
 */
#include "kelo/font/glyph_prerenderer.h"

namespace kelo {

glyph_prerenderer::glyph_prerenderer(std::unique_ptr<glyph_source> source, std::vector<char32_t> order)
    : source_(std::move(source)), order_(std::move(order)), thread_([this](std::stop_token stop) { run(stop); })
{
}

glyph_prerenderer::~glyph_prerenderer()
{
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

void glyph_prerenderer::run(std::stop_token stop)
{
    for (char32_t code_point : order_) {
        if (stop.stop_requested())
            break;
        glyph_bitmap bitmap;
        // Rendering happens outside the lock, so take does not wait for a slow character. One that
        // fails is left out, and take answers false for it.
        if (!source_->render(code_point, bitmap))
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.emplace(code_point, std::move(bitmap));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Also reached after a stop request, so wait cannot hang.
    finished_ = true;
    finished_changed_.notify_all();
}

bool glyph_prerenderer::take(char32_t code_point, glyph_bitmap& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = ready_.find(code_point);
    if (found == ready_.end())
        return false;
    out = std::move(found->second);
    ready_.erase(found);
    return true;
}

void glyph_prerenderer::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    finished_changed_.wait(lock, [this] { return finished_; });
}

}  // namespace kelo
