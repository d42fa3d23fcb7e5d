// Drawing the combo and its block in the layout files.
#include "kelo/gl/ui/wixel/combo.h"

#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/program_scope.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <istream>
#include <ostream>

namespace kelo::wixel {

namespace {

using widget_look::stream_draw;
// Must equal the default icon type that combo.h sets. With any other icon, on_draw stretches the
// icon over the whole combo and leaves out the text.
constexpr std::int32_t combo_arrow_skin = 74;

}  // namespace

bool combo::init_buffers()
{
    // Two strips of four vertices each: internal_update fills them, and on_draw draws the one at 0
    // first and the one at 4 over it.
    return vertices_.init(8, stream_draw);
}

void combo::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    // Eight vertices are written below, so a buffer that holds fewer is left alone instead of
    // being overrun.
    if (vertices_.get_count() < 8)
        return;
    if (gl::vertex_v2f* v = vertices_.map_buffer()) {
        widget_look::write_rectangle(v, origin.x, origin.y, width(), height());
        widget_look::write_rectangle(v + 4, origin.x, origin.y, width(), height(), 1);
        vertices_.unmap_buffer();
    }
}

void combo::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("combo::on_draw()", 0);
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    const program_scope restore(*ui);
    // Repeated on each draw so that an open drop-down follows the combo when it moves; it does
    // nothing while closed.
    set_pop_up_position();
    ui->set_colors_gl(3, alpha, hover_ ? 2.0f : 0.7f, false);
    vertices_.draw_arrays(widget_look::triangle_strip, 0, 4);
    // Hover brightens only the first strip, from 0.7 to 2.0; this second one keeps a constant
    // factor and takes the item's own colour when the automatic one is off.
    if (automatic_color_)
        ui->set_colors_gl(3, alpha, 0.35f, false);
    else
        ui->set_colors_gl(colors_[0], 4, alpha, 1.0f, false);
    vertices_.draw_arrays(widget_look::triangle_strip, 4, 4);

    const std::int32_t w = width();
    const std::int32_t h = height();
    if (gl::texture* icon = ui->get_skin().get_texture(icon_skin_type_, 1)) {
        ui->enable_fragment_program(icon);
        const std::optional<extent> tile = ui->get_skin_tile_size(icon_skin_type_, 1);
        if (icon_skin_type_ == combo_arrow_skin) {
            ui->set_colors_gl(5, alpha, hover_ ? 2.0f : 0.7f, false);
            // Without a tile size in the skin the texture's own size is used. For w = 120, h = 20
            // and a 16 x 16 tile the arrow starts at x + 104 and y + 2: flush right, centred
            // vertically.
            const extent t = tile.value_or(extent{icon->width(), icon->height()});
            icon->draw(static_cast<float>(origin.x + w - t.width), static_cast<float>(origin.y + h / 2 - t.height / 2),
                       static_cast<float>(t.width), static_cast<float>(t.height));
        } else {
            ui->set_colors_gl(1, 1.0f, 1.0f, false);
            icon->draw(static_cast<float>(origin.x), static_cast<float>(origin.y), static_cast<float>(w),
                       static_cast<float>(h));
        }
    }
    // An icon other than the arrow already covers the whole combo, so text is drawn only beside
    // the arrow.
    if (skin_type_ != 3 || displayed_label_.empty() || icon_skin_type_ != combo_arrow_skin)
        return;
    const std::int32_t tw = label_size_.width;
    const std::int32_t th = label_size_.height;
    std::int32_t ox = 0;
    std::int32_t oy = 0;
    switch (text_alignment_.horizontal) {
    // With w = 100 and a text 40 wide, centring gives 50 - 20 = 30, and case 2 gives 100 - 40 - 4
    // = 56, which keeps the same margin of 4 as case 1.
    case 0: ox = w / 2 - tw / 2; break;
    case 1: ox = 4; break;
    case 2: ox = w - tw - 4; break;
    default: break;
    }
    switch (text_alignment_.vertical) {
    // Half a line below the middle: a line height of 12 in a combo 20 high gives 6 + 10 = 16.
    case 0: oy = ui->metrics().line_height(font_) / 2 + h / 2; break;
    case 1: oy = h - th - 4; break;
    case 2: oy = 4; break;
    default: break;
    }
    ui->draw_text(label_text_, static_cast<float>(origin.x + ox), static_cast<float>(origin.y + oy), displayed_label_,
                  alpha, font_);
}

void combo::save(std::ostream& stream)
{
    stream << "<combo>\n<combo_item> ";
    save_item_block(stream);
    stream << " </combo_item> ";
    for (const combo_entry& entry : entries_)
        stream << "<ci> <name>\n" << entry.name << "\n</name>\n<id> " << entry.id << " </id> </ci> ";
    stream << "<selected> " << selected_ << " </selected> ";
    stream << "<highlighted> " << highlighted_ << " </highlighted> ";
    stream << "</combo>\n";
}

void combo::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<combo>"))
        return;
    // Cleared only once the block has opened, so a stream that holds no combo leaves the present
    // entries as they are.
    entries_.clear();
    // The indices are only stored here and checked after the whole block, when the number of
    // entries is known, so their place in the block does not matter.
    read_block(stream, "<combo>", [&](const std::string& token) {
        if (token == "<combo_item>") {
            load_item_block(stream);
            expect(stream, "</combo_item>");
        } else if (token == "<ci>") {
            load_entry(stream);
        } else if (token == "<selected>") {
            read_value(stream, token, selected_);
        } else if (token == "<highlighted>") {
            read_value(stream, token, highlighted_);
        }
    });
    // An index of no entry selects nothing.
    for (std::int32_t* index : {&selected_, &highlighted_})
        if (*index < -1 || *index >= get_entry_count())
            *index = -1;
}

void combo::load_entry(std::istream& stream)
{
    using namespace layout_file;
    combo_entry entry;
    std::string token;
    stream >> token;  // "<name>"
    std::string line;
    bool got = false;
    // Reading "<name>" as a word leaves its line break behind, so the first line read is empty.
    // For "<name>", "Red", "</name>" the loop drops that rest and stops at "Red".
    while ((got = read_line(stream, line)) && line.empty()) {
    }
    if (!got) {
        stop(stream, "<name>");
        return;
    }
    // An empty name was saved as an empty line, which the loop above skipped, so the closing word
    // is what arrives here. It is then already consumed and must not be expected again.
    if (line != "</name>") {
        entry.name = line;
        expect(stream, "</name>");
    }
    // The id may be absent; the entry then keeps -1.
    if (peek_word(stream) == "<id>") {
        stream >> token;
        read_value(stream, token, entry.id);
    }
    expect(stream, "</ci>");
    // An entry is added only when it was read to its end, so a broken block leaves no half-filled
    // one.
    if (!stream) {
        stop(stream, "<ci>");
        return;
    }
    entries_.push_back(entry);
}

}  // namespace kelo::wixel
