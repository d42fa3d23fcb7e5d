/*
 * Builds the tooltip window from a block of text lines and a picture, placed side by side. Setting
 * the text splits it into lines, and setting the texture fixes the picture's size; compute_size()
 * then measures both, positions them and fits the window around them. Drawing uses the stored
 * lines and size, so a change of content needs a new layout before the window fits again.
 */
#include "kelo/gl/ui/wixel/tooltip_widget.h"

#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

// Splits at line breaks and trims blank lines at both ends, keeping those in between: "\na\n\nb\n"
// gives "a", "" and "b". Empty text gives no lines at all.
std::vector<std::string> tooltip_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        // After a trailing break start equals the text's length, which substr() accepts; it yields
        // an empty last line that the trimming removes.
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
    lines.erase(lines.begin(), first);
    return lines;
}

}  // namespace

tooltip_text::tooltip_text() : item("tooltip label", invalid_id)
{
    accept_focus_ = false;
}

std::int32_t tooltip_text::type() const
{
    // The class derives from item and not from label, so this code alone does not justify a cast
    // to label.
    return item_type::label;
}

void tooltip_text::on_draw(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    line_texts_.resize(lines_.size());
    // Each line is placed by its bottom edge: with origin.y 10 and a line height of 16, the first
    // two lines are drawn at 26 and 42.
    const std::int32_t line_height = ui->metrics().line_height(font_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // The font layer's y is the bottom of the line.
        const auto bottom = origin.y + static_cast<std::int32_t>(i + 1) * line_height;
        ui->draw_text(line_texts_[i], static_cast<float>(origin.x), static_cast<float>(bottom), lines_[i], alpha, font_);
    }
}

void tooltip_text::set_text(const std::string& text)
{
    // The lines serve measuring and drawing; the item's label keeps the text unsplit.
    lines_ = tooltip_lines(text);
    set_label(text);
}

tooltip_picture::tooltip_picture() : item("tooltip icon", invalid_id)
{
    accept_focus_ = false;
    size_ = {0, 0};
}

std::int32_t tooltip_picture::type() const
{
    return item_type::icon;
}

// The size is taken once, here. A null or invalid texture gives a zero size, so the layout
// reserves no room for it.
void tooltip_picture::set_texture(std::shared_ptr<gl::texture> texture)
{
    texture_ = std::move(texture);
    if (texture_ && texture_->is_valid())
        size_ = {texture_->width(), texture_->height()};
    else
        size_ = {0, 0};
}

void tooltip_picture::on_draw(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui || !texture_ || !texture_->is_valid())
        return;
    // Drawing the texture switches the interface's fragment program, so the mode found here is put
    // back afterwards for the items drawn next.
    const int saved_mode = ui->get_fragment_mode();
    ui->enable_fragment_program(texture_.get());
    ui->set_colors_gl(0, alpha, 1.0f, false);
    texture_->draw(static_cast<float>(origin.x), static_cast<float>(origin.y), static_cast<float>(size_.width),
                   static_cast<float>(size_.height));
    ui->enable_fragment_program(saved_mode);
}

tooltip_widget::tooltip_widget() : container(" ", invalid_id, false, false, true, {0, 0})
{
    edge_margin_ = 0;
    inner_spacing_ = 0;
    draw_background_ = true;
    closable_ = false;
    minimizable_ = false;
    accept_focus_ = false;
    auto label = std::make_unique<tooltip_text>();
    auto icon = std::make_unique<tooltip_picture>();
    // Both pointers are set before the first insertion, so a layout started by it finds the pair
    // complete. The container takes over the released items; these pointers only refer to them.
    label_ = label.get();
    icon_ = icon.get();
    insert_item(label.release());
    insert_item(icon.release());
}

std::int32_t tooltip_widget::type() const
{
    return item_type::widget;
}

void tooltip_widget::compute_size()
{
    if (!label_ || !icon_ || update_locked_)
        return;
    // Moving or sizing the children may ask for a layout again; while the lock is set, such a
    // nested call returns at once.
    update_locked_ = true;
    extent text;
    if (label_->visible()) {
        for (const std::string& line : label_->get_lines()) {
            const extent measured = measure_label(line);
            text.width = std::max(text.width, measured.width);
            text.height += measured.height;
        }
    }
    const extent picture = icon_->visible() ? icon_->size() : extent{};
    label_->set_placement(0);
    icon_->set_placement(0);
    label_->set_size(text.width, text.height);
    label_->set_position(margin, margin);
    // The gap between the two exists only when there is text. Text of 50 by 16 and a picture of 32
    // by 32 put the icon at x 58 and make the window 94 by 40; without text the icon sits at 4 and
    // the window is 40 by 40.
    icon_->set_position(margin + text.width + (text.width > 0 ? margin : 0), margin);
    const std::int32_t inner_width = text.width + picture.width + (text.width > 0 && picture.width > 0 ? margin : 0);
    size_ = {inner_width + 2 * margin, std::max(text.height, picture.height) + 2 * margin};
    update_locked_ = false;
}

}  // namespace kelo::wixel
