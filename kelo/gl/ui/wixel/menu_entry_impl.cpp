/*
 * Works out how wide an entry is and how much of its label fits, then draws label and shortcut.
 * Setting a shortcut measures it and calls compute_size, through which menu_button reaches
 * fit_entry; that leaves displayed_label_ for draw_texts, which measures nothing itself.
 */
#include "kelo/gl/ui/wixel/menu_entry.h"

#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

constexpr std::int32_t default_entry_width = 120;

// Gives 0 without an interface or without metrics for the font, so such a label is not cut while
// there is room at all.
std::int32_t text_width(const std::string& text, const font_desc& font)
{
    wixel_interface* ui = wixel_interface::current();
    return ui && ui->metrics().has_font(font) ? ui->metrics().text_width(text, font) : 0;
}

}  // namespace

// A text of 60 with a shortcut of 30 needs 60 + 8 + 30 + 32 = 130. Without the shortcut it needs
// 68, raised to 120 for a button.
std::int32_t menu_entry_width(std::int32_t text_width, std::int32_t shortcut_width, bool has_shortcut,
                              bool at_least_default)
{
    std::int32_t w = text_width + 8 + (has_shortcut ? shortcut_width + 32 : 0);
    return at_least_default ? std::max(w, default_entry_width) : w;
}

menu_entry::menu_entry(const std::string& name, std::int32_t id) : item(name, id)
{
    accept_focus_ = false;
}

menu_entry::menu_entry(const menu_entry& other)
    : item(other), highlighted_(other.highlighted_), shortcut_text_(other.shortcut_text_),
      shortcut_size_(other.shortcut_size_)
{
}

void menu_entry::show_registered_shortcut()
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    const std::vector<shortcut> keys = ui->get_shortcuts(id_);
    if (!keys.empty())
        set_shortcut({keys.front().key_code, keys.front().ctrl, keys.front().alt, keys.front().shift});
}

void menu_entry::set_shortcut(const key_utils::key_combination& key)
{
    shortcut_text_ = key_utils::to_string(key);
    shortcut_size_ = measure_label(shortcut_text_);
    compute_size();
}

void menu_entry::fit_entry(bool at_least_default)
{
    if (update_locked_)
        return;
    // The parent's compute_size below may size its entries again; the lock ends that round trip at
    // the check above.
    update_locked_ = true;
    displayed_label_ = label_;
    std::int32_t tw = text_width(label_, font_);
    if (auto_resize_) {
        const std::int32_t w =
            menu_entry_width(tw, shortcut_size_.width, !shortcut_text_.empty(), at_least_default);
        // The maximum is applied last, so it wins if the two limits conflict.
        size_.width = std::min(std::max(w, min_size_.width), max_size_.width);
    }
    const std::int32_t room = size_.width - 4;
    const std::int32_t dots = text_width("...", font_);
    if (tw >= room) {
        if (dots >= room) {
            displayed_label_.clear();
            tw = 0;
        } else {
            // Shortens from the end until text and dots stay below room: a width of 100 leaves 96,
            // so with dots of 9 the text must be under 87. An empty label ends the loop at the
            // latest.
            while (!displayed_label_.empty() && text_width(displayed_label_, font_) + dots >= room)
                displayed_label_.pop_back();
            tw = text_width(displayed_label_, font_) + dots;
            displayed_label_ += "...";
        }
    }
    label_size_ = {tw, measure_label(label_).height};
    if (parent_)
        parent_->compute_size();
    update_locked_ = false;
}

void menu_entry::draw_texts(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    const std::int32_t lh = ui->metrics().line_height(font_);
    const float y = static_cast<float>(origin.y + height() / 2 + lh / 2);
    if (!displayed_label_.empty())
        ui->draw_text(label_text_, static_cast<float>(origin.x + 4), y, displayed_label_, alpha, font_);
    if (!shortcut_text_.empty()) {
        static thread_local font_text shortcut_cache;
        // Aligned to the right end: at origin 10 with width 120 and a shortcut of 30, the text
        // starts at 96.
        ui->draw_text(shortcut_cache, static_cast<float>(origin.x + width() - shortcut_size_.width - 4), y,
                      shortcut_text_, alpha, font_);
    }
}

}  // namespace kelo::wixel
