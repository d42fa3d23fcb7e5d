// The icon's texture, its fitting and its block of a layout file.
#include "kelo/gl/ui/wixel/icon.h"

#include "kelo/gl/ui/wixel/layout_file.h"

#include <istream>
#include <ostream>

namespace kelo::wixel {

// Fits the texture's longer side to the rectangle first and turns to the other side when the
// result would stick out.
icon_fit fit_icon(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t tw, std::int32_t th,
                  bool keep_aspect)
{
    icon_fit fit{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    // A texture without area has no aspect to keep.
    if (!keep_aspect || tw <= 0 || th <= 0)
        return fit;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const float ftw = static_cast<float>(tw);
    const float fth = static_cast<float>(th);
    if (tw >= th) {
        // A 200 x 100 texture in a 100 x 100 rectangle becomes 100 x 50 and moves down by 25. In a
        // 100 x 30 rectangle the height of 50 is too much, so it becomes 60 x 30 and moves right
        // by 20, and the vertical shift below comes to 0.
        fit.height = (fth / ftw) * fw;
        if (fit.height > fh) {
            fit.height = fh;
            fit.width = (ftw / fth) * fh;
            fit.x += (fw - fit.width) / 2.0f;
        }
        fit.y += (fh - fit.height) / 2.0f;
    } else {
        fit.width = (ftw / fth) * fh;
        if (fit.width > fw) {
            fit.width = fw;
            fit.height = (fth / ftw) * fw;
            fit.y += (fh - fit.height) / 2.0f;
        }
        fit.x += (fw - fit.width) / 2.0f;
    }
    return fit;
}

icon::icon(const std::string& name, std::int32_t id)
    : item(name, id), texture_(std::make_unique<gl::texture_2d>(true))
{
}

// The copy gets a new texture object, not a clone of the other's; a copied source can fill it at
// the next draw.
icon::icon(const icon& other)
    : item(other),
      texture_(std::make_unique<gl::texture_2d>(true)),
      source_(other.source_),
      vertices_(other.vertices_),
      flip_texture_(other.flip_texture_),
      keep_aspect_(other.keep_aspect_)
{
}

icon::~icon() = default;

void icon::take_clone(const gl::texture& t)
{
    // The clone is complete before the old texture is released, so t may be the icon's current
    // texture. A failed clone is replaced by a new texture object, because the other methods use
    // texture_ without a null check.
    std::unique_ptr<gl::texture> copy = t.clone();
    texture_ = copy ? std::move(copy) : std::make_unique<gl::texture_2d>(true);
}

void icon::set_texture(const gl::texture& t, bool resize)
{
    take_clone(t);
    if (!resize)
        return;
    // The size is read from the clone, since t may have been the texture just released.
    if (const auto* tiled = dynamic_cast<const gl::texture_tiled*>(texture_.get()); tiled && tiled->is_type(8))
        set_size(tiled->get_tile_width(), tiled->get_tile_height());
    else
        set_size(texture_->width(), texture_->height());
}

icon_fit icon::texture_rectangle(const point& origin) const
{
    std::int32_t tw = texture_->width();
    std::int32_t th = texture_->height();
    if (const auto* tiled = dynamic_cast<const gl::texture_tiled*>(texture_.get())) {
        tw = tiled->get_tile_width();
        th = tiled->get_tile_height();
    }
    return fit_icon(origin.x, origin.y, width(), height(), tw, th, keep_aspect_);
}

// Stores the item's part alone: the texture, its source and the flip and aspect settings have to
// be set again after loading.
void icon::save(std::ostream& stream)
{
    stream << "<icon>\n";
    stream << "<icon_item> ";
    item::save(stream);
    stream << " </icon_item> ";
    stream << "</icon>\n";
}

void icon::load(std::istream& stream)
{
    using namespace layout_file;
    // Without the opening tag the icon stays as it is. Tokens other than the item block are passed
    // over by the handler below.
    if (!open_block(stream, "<icon>"))
        return;
    read_block(stream, "<icon>", [&](const std::string& token) {
        if (token == "<icon_item>") {
            item::load(stream);
            expect(stream, "</icon_item>");
        }
    });
}

}  // namespace kelo::wixel
