#pragma once

#include "kelo/gl/ui/wixel/attached_item.h"
#include "kelo/gl/ui/wixel/container.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kelo::wixel {

class label;
class line;
class toggle;

// The title bar's width for a title of that measured size: the text and 40
// pixels (never negative), plus the text height and 5 with a title icon.
std::int32_t title_bar_width(std::int32_t text_width, std::int32_t text_height, bool has_icon);

// The window-like container of the toolkit: panels, dialogs, rows of
// controls and pages. Its minimum size follows from its title bar; it can
// insert copies of labels, lines and toggles that the caller keeps.
class widget : public container, public attached_item {
public:
    static constexpr std::int32_t type_code = 9;

    widget(std::string name, std::int32_t id, bool visible, bool title_bar, bool fixed, point position);
    ~widget() override;

    std::int32_t type() const override { return type_code; }
    void render_screenshot(std::string path) override;
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    void clear(bool relayout) override;
    using container::insert_item;
    // A null item is ignored.
    void insert_item(item* child) override;
    // Null elements are skipped; one size computation at the end.
    void insert_items(std::vector<item*> children) override;
    void remove_item(item* child, bool destroy) override;
    void set_menu(std::shared_ptr<container> menu) override;

    // Inserts a heap copy (own GL buffers, same state and id); the caller
    // keeps its item and the widget owns the copy.
    void insert_item(const label& original);
    void insert_item(const line& original);
    void insert_item(const toggle& original);

    // Only with the title bar shown: the bar width from the measured title.
    void compute_title_bar_width();

    // A widget without parent hands the keys it leaves unused to this item
    // (not owned; forgotten once it is gone).
    void attach_to(item* target);
    item* get_attached_item() const override;

private:
    void insert_copy(item* copy);

    item* attached_ = nullptr;
    std::weak_ptr<const void> attached_alive_;
};

// A widget that belongs to another item, its owner (not owned; may be null):
// editors, drop-down lists and menus. A loss of focus is passed to the owner
// so that it can close its editor.
class pop_up : public widget {
public:
    static constexpr std::int32_t type_code = 39;

    explicit pop_up(item* owner);
    ~pop_up() override;

    std::int32_t type() const override { return type_code; }
    void focus_out(item* new_focus) override;

    // Null once the owner is gone.
    item* get_owner() const { return owner_alive_.expired() ? nullptr : owner_; }
    void set_owner(item* owner);
    // The owner takes the keys the pop-up leaves unused.
    item* get_attached_item() const override { return get_owner(); }

    // A pop-up that holds a field for its owner (a slider's value editor):
    // a menu or a box that opens while the field is being edited leaves it
    // standing, and the field waits for the keyboard as one in a window does.
    void set_field_editor(bool value) { field_editor_ = value; }
    bool is_field_editor() const { return field_editor_; }

private:
    item* owner_ = nullptr;
    std::weak_ptr<const void> owner_alive_;
    bool field_editor_ = false;
};

}  // namespace kelo::wixel
