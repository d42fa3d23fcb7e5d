#pragma once

#include "kelo/font/glyph_atlas.h"
#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelo {

class font;

// A text laid out once with one font, to be drawn as often as it stays the
// same: its glyph quads (client memory) and the atlas they sample. Copies
// share the quads. A default one is empty and draws nothing.
class font_text {
public:
    using quad_array = gl::gl_vertex_array<gl::vertex_t2f_v2f>;
    // The quads drawn from one page of the atlas: vertices [first, first + count).
    struct page_run {
        std::int32_t page = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    font_text() = default;
    // Lays the text out with the font, rendering the glyphs it is the first
    // to use; empty for an empty text.
    font_text(const font& f, const std::string& text);

    const std::string& get_text() const { return text_; }
    bool empty() const { return text_.empty(); }
    float get_scale() const { return scale_; }
    bool is_distance_field() const { return distance_field_; }
    const std::shared_ptr<glyph_atlas>& get_atlas() const { return atlas_; }
    const std::shared_ptr<quad_array>& get_quads() const { return quads_; }
    // In drawing order; one run for text whose glyphs share a page.
    const std::vector<page_run>& get_runs() const { return runs_; }

private:
    std::string text_;
    std::shared_ptr<glyph_atlas> atlas_;
    std::shared_ptr<quad_array> quads_;
    std::vector<page_run> runs_;
    float scale_ = 1.0f;
    bool distance_field_ = false;
};

}  // namespace kelo
