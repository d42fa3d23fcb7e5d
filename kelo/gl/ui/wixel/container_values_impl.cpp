// Reading and writing widget values by id, without events.
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/value_access.h"

namespace kelo::wixel {

namespace {

// The first item with the id whose type is one of the types and that has
// the value access.
template <class Access>
Access* first_value(std::vector<item*> found, std::initializer_list<std::int32_t> types)
{
    // The order of the found items decides, not the order of the types. An item of a fitting type
    // that lacks the access is passed over and the search goes on.
    for (item* it : found)
        for (const std::int32_t type : types)
            if (it->type() == type)
                if (auto* access = dynamic_cast<Access*>(it))
                    return access;
    return nullptr;
}

}  // namespace

// Finds the targets as the value setters do and applies the value to each
// target of the type; the result says whether a target was found.
template <class Access, class Apply>
bool container::set_values(std::int32_t id, std::int32_t type, bool children_only, Apply&& apply)
{
    const auto apply_to = [&](item* target) {
        // Tested again here because get_items adds the container itself by id alone, and the
        // search among direct children looks only at the id.
        if (type != item_type::any && target->type() != type)
            return;
        // With item as the access no cast is needed; otherwise a target without the access is
        // silently left as it is.
        if constexpr (std::is_same_v<Access, item>) {
            apply(*target);
        } else if (auto* access = dynamic_cast<Access*>(target)) {
            apply(*access);
        }
    };
    if (children_only) {
        for (item* child : children_) {
            // Only the first direct child with the id is taken, and it counts as found by its id,
            // before its type is considered.
            if (child->get_id() == id) {
                apply_to(child);
                return true;
            }
        }
        return false;
    }
    // Unlike the search among direct children, this one reaches all the items filed under the id,
    // so several widgets sharing it are set together.
    const std::vector<item*> targets = get_items(id, type);
    for (item* target : targets)
        apply_to(target);
    return !targets.empty();
}

double container::get_slider_value(std::int32_t id)
{
    // Asks for any type because two slider types will do, and leaves the choice to first_value. A
    // missing slider reads as -1.0.
    const auto* slider = first_value<double_value_access>(get_items(id, item_type::any),
                                                          {item_type::slider, item_type::slider_ltc});
    return slider ? slider->get_value() : -1.0;
}

std::pair<double, double> container::get_slider_2d_value(std::int32_t id)
{
    // A missing slider reads as -1.0 in both parts, so a caller whose range includes that pair
    // cannot tell the two cases apart.
    const auto* slider = first_value<pair_value_access>(get_items(id, item_type::slider_2d), {item_type::slider_2d});
    return slider ? slider->get_value_pair() : std::pair{-1.0, -1.0};
}

bool container::get_toggle_value(std::int32_t id)
{
    const auto* toggle = first_value<bool_value_access>(get_items(id, item_type::toggle), {item_type::toggle});
    // A missing toggle reads the same as one that is off.
    return toggle && toggle->get_state();
}

std::int32_t container::get_combo_value(std::int32_t id)
{
    const auto* combo = first_value<selection_access>(get_items(id, item_type::combo), {item_type::combo});
    // Here a missing combo gives 0, while a combo whose selection is out of range gives -1: with
    // three entries, index 2 is returned as it is and index 3 becomes -1.
    if (!combo)
        return 0;
    const std::int32_t index = combo->get_selected_index();
    return index >= 0 && index < combo->get_entry_count() ? index : -1;
}

namespace {

void set_double_if_changed(double_value_access& target, double value)
{
    // An equal value leaves the field and the text untouched. NaN equals nothing, so it is written
    // each time.
    if (target.get_value() == value)
        return;
    // The field is written before the text is updated, so that the text can follow the new value.
    target.set_value_field(value);
    target.update_value_text();
}

}  // namespace

bool container::set_slider_value(std::int32_t id, double value, bool children_only)
{
    const bool found = set_values<double_value_access>(
        id, item_type::slider, children_only, [value](double_value_access& s) { set_double_if_changed(s, value); });
    // Searching the whole tree, this setter reports success even when nothing has the id.
    return children_only ? found : true;
}

// Handles the second slider type, which set_slider_value does not touch although get_slider_value
// reads both. Its result tells whether a target was found in either search.
bool container::set_slider_ltc_value(std::int32_t id, double value, bool children_only)
{
    return set_values<double_value_access>(id, item_type::slider_ltc, children_only,
                                           [value](double_value_access& s) { set_double_if_changed(s, value); });
}

bool container::set_slider_2d_value(std::int32_t id, const std::pair<double, double>& value, bool children_only)
{
    // There is no test for an equal value here, so the text is updated on each call. Capturing the
    // value by reference is enough because set_values runs the function before it returns.
    return set_values<pair_value_access>(id, item_type::slider_2d, children_only, [&value](pair_value_access& s) {
        s.set_value_pair_field(value);
        s.update_value_text();
    });
}

bool container::set_toggle_value(std::int32_t id, bool value, bool children_only)
{
    return set_values<bool_value_access>(id, item_type::toggle, children_only,
                                         [value](bool_value_access& t) { t.set_state_field(value); });
}

bool container::set_checked(std::int32_t id, bool value, bool children_only)
{
    // Uses the same access as the toggle setter; only the item type keeps the two apart, so
    // neither setter changes the other's widgets.
    return set_values<bool_value_access>(id, item_type::checkable, children_only,
                                         [value](bool_value_access& t) { t.set_state_field(value); });
}

bool container::set_combo_selected(std::int32_t id, std::int32_t index, bool children_only)
{
    // The index is handed on without a range check here; get_combo_value makes its own check when
    // reading.
    return set_values<selection_access>(id, item_type::combo, children_only,
                                        [index](selection_access& c) { c.set_selected(index); });
}

bool container::set_combo_selected_id(std::int32_t id, std::int32_t entry_id, bool children_only)
{
    // Selects by the id of an entry rather than by its position in the list.
    return set_values<selection_access>(id, item_type::combo, children_only,
                                        [entry_id](selection_access& c) { c.set_selected_id(entry_id); });
}

bool container::set_label_text(std::int32_t id, const std::string& text, bool children_only)
{
    // Any type will do, since a label is set through item itself. In the full search this includes
    // the container, if the id is its own.
    return set_values<item>(id, item_type::any, children_only, [&text](item& target) { target.set_label(text); });
}

}  // namespace kelo::wixel
