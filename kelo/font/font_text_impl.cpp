#include "kelo/font/font_text.h"

#include "kelo/font/font.h"
#include "kelo/font/text_quads.h"
#include "kelo/gl/gl.h"

namespace kelo {

font_text::font_text(const font& f, const std::string& text)
{
    if (text.empty())
        return;
    auto quads = std::make_shared<quad_array>(false);
    quads->init(static_cast<std::uint32_t>(text.size() * 6), GL_STREAM_DRAW);
    if (gl::vertex_t2f_v2f* vertices = quads->map_buffer())
        write_text_quads(f, text, vertices);
    quads->unmap_buffer();

    text_ = text;
    atlas_ = f.get_atlas();
    quads_ = std::move(quads);
    scale_ = f.get_scale();
    distance_field_ = f.is_distance_field();
}

}  // namespace kelo
