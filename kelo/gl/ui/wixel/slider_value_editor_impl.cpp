/*
 * Lets a slider's value be typed as text. Opening puts an editable label into a pop-up, makes that
 * the active pop-up and turns editing on; the caller then asks for the finished text and closes
 * the editor. The pop-up owns the label, so the raw label pointer is valid just as long as the
 * pop-up. Numbers are written and read in the classic locale, so the decimal point is the same
 * under any global locale.
 */
#include "kelo/gl/ui/wixel/slider_value_editor.h"

#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/cursor_ids.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace kelo::wixel {

namespace {

constexpr std::int32_t label_placement = 6;

}  // namespace

std::string format_editor_number(double value, std::int32_t decimals)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(decimals < 0 ? 6 : decimals);
    out << (std::isfinite(value) ? value : 0.0);
    return out.str();
}

double read_typed_number(const std::string& text, double current)
{
    if (text.find_first_not_of(" \t\r\n\v\f") == std::string::npos)
        return current;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = current;
    // Reading stops where the number ends, so "12 px" gives 12; "px" fails and gives 0, as does a
    // number too large for a double.
    if (!(in >> v))
        return 0.0;
    return v;
}

slider_value_editor::~slider_value_editor()
{
    if (!popup_)
        return;
    // This body runs before popup_ is destroyed, so the interface drops its pointer while the
    // pop-up still exists.
    if (wixel_interface* ui = wixel_interface::current(); ui && ui->get_active_popup() == popup_.get())
        ui->set_popup(nullptr);
}

bool slider_value_editor::open(item& owner, const settings& how, const placer& place,
                               std::function<void(event&)> on_event)
{
    wixel_interface* ui = wixel_interface::current();
    if (popup_ || !ui)
        return false;
    start_text_ = how.start_text;
    auto text = std::make_unique<label>(how.font ? "" : how.start_text, invalid_id);
    text->set_editable(true);
    text->set_cursor(cursor_id::text_beam);
    if (how.font) {
        text->set_font(*how.font);
        text->set_label(how.start_text);
        text->set_auto_resize(false);
    } else {
        text->set_auto_resize(true);
        text->set_auto_resize(false);
    }
    text->set_label_mode(how.text_mode);
    if (how.min_width)
        text->set_placement(label_placement);
    text->set_callback(on_event);

    auto box = std::make_unique<pop_up>(&owner);
    box->set_field_editor(true);
    box->set_callback(on_event);
    box->set_edge_margin(0);
    if (how.min_width)
        box->set_min_size(*how.min_width, box->min_size().height);
    // The placer needs the label's size, so font, text and sizing must be settled before this
    // call.
    const point p = place(text->size());
    box->set_position(p.x, p.y);
    box->set_placement(0);
    // Taken before release() empties the smart pointer and hands the label to the pop-up.
    label_ = text.get();
    box->insert_item(text.release());
    popup_ = std::move(box);

    ui->set_popup(popup_.get());
    if (ui->get_focus_item() != label_)
        ui->set_focus(label_);
    label_->set_edit_enable(true);
    return true;
}

std::optional<std::string> slider_value_editor::finished_text() const
{
    if (!label_ || label_->is_editing())
        return std::nullopt;
    return label_->get_name();
}

void slider_value_editor::close(item& owner)
{
    wixel_interface* ui = wixel_interface::current();
    if (ui && popup_ && ui->get_active_popup() == popup_.get())
        ui->set_popup(nullptr);
    popup_.reset();
    label_ = nullptr;
    // Tested after the pop-up is gone; focus that has already moved to another item stays there.
    if (ui && !ui->get_focus_item())
        ui->set_focus(&owner);
}

}  // namespace kelo::wixel
