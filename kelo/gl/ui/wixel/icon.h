#pragma once

#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/item.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

namespace kelo::wixel {

class wixel_interface;

// Where a texture of tw x th lands in a w x h rectangle at (x, y).
struct icon_fit {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Without keep_aspect the whole rectangle; with it the largest rectangle of
// the texture's aspect inside, centred. Single precision, as drawn.
icon_fit fit_icon(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t tw, std::int32_t th,
                  bool keep_aspect);

// A picture item: a private copy of a texture (or the texture a source gives
// on every draw), stretched or fitted; a two-colour box with the label while
// there is no texture data. Main thread only.
class icon : public item {
public:
    static constexpr std::int32_t type_code = 29;
    using texture_source = std::function<const gl::texture*()>;

    icon(const std::string& name, std::int32_t id);
    icon(const icon& other);
    ~icon() override;

    std::int32_t type() const override { return type_code; }
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;

    // A clone of the texture replaces the current one; with resize the item
    // takes the size of one tile (tiled textures) or of the whole texture.
    void set_texture(const gl::texture& t, bool resize);
    const gl::texture& get_texture() const { return *texture_; }
    // Called at the start of every draw; a null result keeps the texture.
    void set_texture_source(texture_source source) { source_ = std::move(source); }
    void maintain_aspect_ratio(bool keep) { keep_aspect_ = keep; }
    bool keeps_aspect_ratio() const { return keep_aspect_; }
    void set_flip_texture(bool flip) { flip_texture_ = flip; }

    // The rectangle the texture is drawn over at an origin.
    icon_fit texture_rectangle(const point& origin) const;
    // The placeholder's two boxes, written by internal_update.
    const gl::gl_vertex_array<gl::vertex_v2f>& placeholder_vertices() const { return vertices_; }
    // Where the placeholder's centred label text starts (its baseline);
    // nothing without a font.
    std::optional<point> label_position(const point& origin) const;

private:
    void take_clone(const gl::texture& t);
    void draw_texture(const point& origin, float alpha);
    void draw_placeholder(const point& origin, float alpha);
    void draw_centred_label(wixel_interface& ui, const point& origin, float alpha);

    std::unique_ptr<gl::texture> texture_;
    texture_source source_;
    gl::gl_vertex_array<gl::vertex_v2f> vertices_;
    bool flip_texture_ = false;
    bool keep_aspect_ = false;
};

}  // namespace kelo::wixel
