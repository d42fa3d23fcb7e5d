#pragma once

#include "kelo/font/glyph_atlas.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kelo {

// Renders characters of an atlas ahead of need on a thread of its own, from
// its own opening of the font file, so that text laid out later finds them
// ready: distance fields cost milliseconds each, and a program starts long
// before its first frame needs them. The atlas takes what is done and
// renders anything else itself.
class glyph_prerenderer {
public:
    // Renders the characters in the order given, then ends.
    glyph_prerenderer(std::unique_ptr<glyph_source> source, std::vector<char32_t> order);
    // Stops after the character in hand.
    ~glyph_prerenderer();
    glyph_prerenderer(const glyph_prerenderer&) = delete;
    glyph_prerenderer& operator=(const glyph_prerenderer&) = delete;

    // Hands the character's bitmap over once it is rendered; false when it
    // is not (yet), when it has none, or when it was handed over already.
    bool take(char32_t code_point, glyph_bitmap& out);
    // Waits until every character is done.
    void wait();

private:
    void run(std::stop_token stop);

    std::unique_ptr<glyph_source> source_;
    std::vector<char32_t> order_;
    std::mutex mutex_;
    std::condition_variable finished_changed_;
    std::unordered_map<char32_t, glyph_bitmap> ready_;
    bool finished_ = false;
    std::jthread thread_;  // last: started once the rest is built, stopped first
};

}  // namespace kelo
