/*
 * Shows one of several pages below a header of tabs and a combo. An index means a position in
 * pages_; rows and combo entries carry it as their id, because disabled pages get neither and row
 * numbers can differ from it. Choices in the header arrive as events, change the selection or the
 * attachment, and are posted on under this widget's id. compute_viewport creates the header on its
 * first run and matches it to pages_ on every run. Attached pages are children of this widget,
 * while detached ones stay in pages_ but belong to the interface.
 */
#include "kelo/gl/ui/wixel/tab_widget.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/combo.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/mouse_state.h"
#include "kelo/gl/ui/wixel/tab_header_events.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/kelo_assert.h"

#include <algorithm>
#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <vector>

namespace kelo::wixel {

namespace {

constexpr std::int32_t attached_skin = 101;
constexpr std::int32_t detached_skin = 102;
constexpr std::int32_t tab_skin = 78;

// Makes a label usable as part of a screenshot path: "a/b c" becomes "a_b_c", so a slash can't be
// taken for a folder.
std::string clean(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

button* skin_button(std::int32_t skin)
{
    auto* b = new button("default button", invalid_id);
    b->set_appearance(skin);
    b->set_visible(false);
    return b;
}

widget* bare_row()
{
    auto* w = new widget("", invalid_id, true, false, true, point{0, 0});
    w->set_edge_margin(0);
    w->set_inner_spacing(0);
    w->set_items_layout(1);
    w->set_scroll_modes(container::scroll_never, container::scroll_never);
    return w;
}

}  // namespace

tab_widget::tab_widget(const std::string& name, std::int32_t id, bool visible, bool title_bar, bool fixed,
                       const point& position, bool reorderable)
    : container(name, id, visible, title_bar, fixed, position), reorderable_(reorderable)
{
    set_edge_margin(0);
    set_inner_spacing(0);
}

tab_widget::~tab_widget()
{
    // Detached pages are top containers: the interface owns them.
    pages_.clear();
}

// Attachment is read from the parent pointer and kept in no flag of its own, so it follows each
// insertion and removal. A null page counts as not attached.
bool tab_widget::is_attached(const widget* page) const
{
    return page && page->get_parent() == this;
}

void tab_widget::insert_item(item* child)
{
    if (child && child->type() == widget::type_code)
        add_tab(static_cast<widget*>(child));
}

void tab_widget::insert_items(std::vector<item*> children)
{
    for (item* child : children)
        insert_item(child);
}

void tab_widget::add_tab(widget* page)
{
    if (!can_adopt(page))
        return;
    page->set_bar_visible(false);
    page->set_fixed(true);
    page->compute_size();
    page->set_visible(false);
    pages_.push_back(page);
    // The page has to be in pages_ and be a child before select_tab runs, which looks it up by
    // index and asks whether it is attached. As a non-child it would be brought to the front like
    // a detached window.
    container::insert_item(static_cast<item*>(page));
    if (!current_page_)
        select_tab(0);
    compute_size();
}

void tab_widget::clear(bool relayout)
{
    current_index_ = -1;
    current_page_ = nullptr;
    // The list is emptied and the current page forgotten before the first deletion, so a call that
    // comes back into this widget meanwhile finds no deleted page.
    const std::vector<widget*> doomed = std::move(pages_);
    pages_.clear();
    wixel_interface* ui = wixel_interface::current();
    for (widget* page : doomed) {
        if (is_attached(page)) {
            delete page;
        } else if (ui) {
            ui->remove_container(page, true);
        }
    }
    if (relayout)
        compute_size();
}

void tab_widget::select_tab(std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(pages_.size()))
        return;
    widget* page = pages_[static_cast<std::size_t>(index)];
    wixel_interface* ui = wixel_interface::current();
    // Choosing the current tab again does nothing for an attached page, but shows a detached one
    // and brings its window to the front.
    if (index == current_index_) {
        if (!is_attached(page)) {
            page->set_visible(true);
            page->set_fade(1.0f);
            if (ui)
                ui->set_foreground_container(page);
        }
        return;
    }
    // Attached pages share one area, so they are all hidden before the new one is shown. Detached
    // pages have their own windows and stay as they are.
    for (widget* p : pages_)
        if (is_attached(p)) {
            p->set_visible(false);
            p->set_fade(0.0f);
        }
    current_index_ = index;
    current_page_ = page;
    page->set_visible(true);
    page->set_fade(1.0f);
    if (!is_attached(page) && ui)
        ui->set_foreground_container(page);
    // The header doesn't exist before the first compute_viewport, which then sets the combo from
    // current_index_ itself.
    if (header_) {
        select_current_row();
        tab_combo_->set_selected_id(index);
    }
    compute_size();
}

void tab_widget::select_current_row()
{
    if (!tab_list_)
        return;
    // Looked up by page index, not by row number: with page 1 of three disabled, page 2 sits in
    // row 1. A current page without a row clears the selection.
    list_item* row = tab_list_->get_item_by_custom_id(current_index_);
    tab_list_->set_selected(row ? row->get_row_index() : -1);
}

bool tab_widget::chosen_by_other_button()
{
    const wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return false;
    // Only a press chooses with a button: a selection made with the keys
    // after a right click still counts.
    const mouse_state& pointer = ui->get_pointer();
    const bool pressing = pointer.state == mouse_state::pressed || pointer.state == mouse_state::double_click;
    return pressing && pointer.button != mouse_state::left_button && pointer.button != mouse_state::middle_button;
}

void tab_widget::build_tab_header()
{
    if (!header_) {
        header_ = bare_row();
        header_->set_position(0, bar_size().height + 2);
        header_->set_draw_background(true);
        scroll_left_ = skin_button(75);
        scroll_right_ = skin_button(76);
        scroll_left_->set_callback([this](event& e) {
            if (e.event_type == event_kind::activation)
                scroll_tabs_left();
        });
        scroll_right_->set_callback([this](event& e) {
            if (e.event_type == event_kind::activation)
                scroll_tabs_right();
        });
        list_button_ = skin_button(77);
        strip_ = bare_row();
        tab_list_ = new list("", invalid_id, true, false, true, point{0, 0});
        tab_list_->set_edge_margin(0);
        tab_list_->set_inner_spacing(0);
        tab_list_->set_items_layout(1);
        if (reorderable_) {
            tab_list_->set_items_draggable(true);
            tab_list_->set_allow_internal_drops(true);
            tab_list_->set_drop_on_item(true);
        }
        tab_list_->set_callback([this](event& e) { on_tab_list_event(e); });
        strip_->insert_item(static_cast<item*>(tab_list_));
        tab_combo_ = new combo("", invalid_id);
        tab_combo_->set_skin_type(74);
        if (wixel_interface* ui = wixel_interface::current())
            if (const auto tile = ui->get_skin_tile_size(74, 1); tile && tile->width > 0 && tile->height > 0)
                tab_combo_->set_size(tile->width, tile->height);
        tab_combo_->set_callback([this](event& e) { on_tab_combo_event(e); });
        header_->insert_items({scroll_left_, strip_, scroll_right_, list_button_, tab_combo_});
        // Attached directly, because this class's insert_item would take the header, itself a
        // widget, for a page.
        attach_child(-1, header_);
    }
    // The rows are taken once: asking the list for a row while new ones
    // wait would place and renumber all of them for every page.
    const std::vector<list_item*> rows = tab_list_->get_list_items();
    // Counts the rows in use. Existing rows are relabelled in order, missing ones are created and
    // the surplus is removed below: three enabled pages over four old rows leave k at 3, and the
    // fourth row goes.
    std::size_t k = 0;
    tab_list_->lock_update();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        widget* page = pages_[i];
        if (!page->enabled())
            continue;
        list_item* row = k < rows.size() ? rows[k] : nullptr;
        if (!row) {
            row = new list_item(page->get_name(), static_cast<std::int32_t>(i));
            row->set_look(tab_skin);
            row->set_min_size(tab_width, row->min_size().height);
            tab_list_->insert_item(row);
        }
        row->set_tooltip(page->tooltip());
        row->set_label(page->get_name());
        row->set_custom_id(static_cast<std::int32_t>(i));
        row->set_string_id(std::to_string(i));
        // The icon shows whether the page is attached; a press on the row that arrives as event 0
        // toggles that state.
        row->set_extra_icon(true, is_attached(page) ? attached_skin : detached_skin);
        ++k;
    }
    if (k < rows.size())
        tab_list_->remove_items(std::vector<list_item*>(rows.begin() + static_cast<std::ptrdiff_t>(k), rows.end()));
    tab_list_->unlock_update(true);
    tab_combo_->clear();
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->enabled())
            tab_combo_->entries().push_back({pages_[i]->get_name(), static_cast<std::int32_t>(i)});
    if (tab_combo_->get_selected_index() < 0)
        tab_combo_->set_selected(0);
    tab_combo_->set_selected_id(current_index_);
    tab_combo_->set_visible(true);
    list_button_->set_visible(false);
    // The widget must hold all tabs and the combo: a list 360 wide and a combo 20 wide need 380.
    // The maximum is raised along with the minimum, since compute_viewport applies the maximum
    // last and would otherwise cut the width below the minimum.
    const std::int32_t min_w = tab_list_->width() + tab_combo_->width();
    if (min_size_.width != min_w) {
        min_size_.width = min_w;
        max_size_.width = std::max(max_size_.width, min_w);
        size_.width = std::max(size_.width, min_w);
    }
}

void tab_widget::layout_tab_header()
{
    const std::int32_t w = size_.width;
    header_->set_position(0, bar_size().height + 2);
    header_->set_min_size(w, header_->min_size().height);
    header_->set_max_size(w, header_->max_size().height);
    tab_combo_->set_position(w - tab_combo_->width(), 0);
    const std::int32_t lw = tab_list_->width();
    const std::int32_t needed = lw + tab_combo_->width();
    if (w < needed) {
        scroll_left_->set_visible(true);
        scroll_right_->set_visible(true);
        // What remains for the tabs between the buttons: a width of 300 with two buttons of 16 and
        // a combo of 20 leaves 248.
        const std::int32_t available = w - scroll_left_->width() - scroll_right_->width() - tab_combo_->width();
        strip_->set_min_size(available, strip_->min_size().height);
        strip_->set_max_size(available, strip_->max_size().height);
        std::int32_t s = scroll_offset_;
        // Keeps the end of the list from leaving a gap: with a list of 360, a strip of 248 and an
        // offset of 240, only 120 would be filled, so s becomes 112. The clamp works on a local
        // copy.
        if (lw - s < strip_->width())
            s = std::max(0, lw - strip_->width());
        tab_list_->set_position(-s, 0);
    } else {
        scroll_left_->set_visible(false);
        scroll_right_->set_visible(false);
        strip_->set_min_size(lw, strip_->min_size().height);
        strip_->set_max_size(lw, strip_->max_size().height);
        tab_list_->set_position(0, 0);
    }
}

void tab_widget::compute_viewport()
{
    if (bar_visible_)
        bar_size_.width = title_bar_width(label_size_.width, label_size_.height, title_icon_ && title_icon_->is_valid());
    // Has to come first, as it can raise the minimum width used below. The width must then be
    // final before layout_tab_header reads it, and the header laid out before its height places
    // the pages.
    build_tab_header();
    extent content{0, 0};
    // A detached current page adds no width or height here, so the widget falls back to its
    // minimum size and the header.
    if (is_attached(current_page_))
        content.width = current_page_->width();
    if (auto_resize_)
        size_.width = std::min(std::max(content.width, min_size_.width), max_size_.width);
    bar_size_.width = size_.width;
    layout_tab_header();
    // Pages start below the title bar, a gap of 2 and the header: a bar of 20 and a header of 24
    // give 46. The content is at least 10 more, 56, and a visible page 300 high makes it 346.
    const std::int32_t top = bar_size().height + 2 + header_->height();
    content.height = static_cast<std::int32_t>(top + 10.0);
    for (widget* page : pages_)
        if (is_attached(page))
            place(*page, {0, top});
    if (is_attached(current_page_) && current_page_->visible())
        content.height = std::max(content.height, current_page_->position().y + current_page_->height());
    if (auto_resize_)
        size_.height = std::min(std::max(content.height, min_size_.height), max_size_.height);
    content_size_ = content;
}

void tab_widget::scroll_tabs_left()
{
    if (!header_)
        return;
    // One tab width per click, stopping at 0, so an offset of 112 goes straight to 0.
    scroll_offset_ = std::max(scroll_offset_ - tab_width, 0);
    tab_list_->set_position(-scroll_offset_, 0);
}

void tab_widget::scroll_tabs_right()
{
    if (!header_)
        return;
    scroll_offset_ += tab_width;
    // Stops when the last tab meets the strip's right edge: with a list of 360 and a strip of 248,
    // the first click goes to 112 instead of 120. A list narrower than the strip stays at 0.
    if (tab_list_->width() - scroll_offset_ < strip_->width())
        scroll_offset_ = std::max(0, tab_list_->width() - strip_->width());
    tab_list_->set_position(-scroll_offset_, 0);
}

void tab_widget::process_event(const event& e)
{
    if (e.id == id_)
        container::process_event(e);
    // Reached for events with any id. Kind 13 selects page i_value and kind 7 renames it; an index
    // outside pages_ is dropped before either uses it.
    const auto count = static_cast<std::int32_t>(pages_.size());
    if (e.i_value < 0 || e.i_value >= count)
        return;
    if (e.event_type == 13)
        select_tab(e.i_value);
    else if (e.event_type == 7)
        pages_[static_cast<std::size_t>(e.i_value)]->set_label(e.s_value);
}

void tab_widget::post(std::int32_t kind, std::int32_t value, std::int32_t caller_id,
                      const std::string& caller_string_id)
{
    event e;
    e.type = type_code;
    e.event_type = kind;
    e.id = id_;
    e.string_id = string_id_;
    e.i_value = value;
    e.caller_id = caller_id;
    e.caller_string_id = caller_string_id;
    throw_event(std::move(e));
}

void tab_widget::on_tab_combo_event(event& e)
{
    if (e.event_type != 13 || e.i_value < 0 || e.i_value >= static_cast<std::int32_t>(pages_.size()))
        return;
    select_tab(e.i_value);
    // Posted after the selection, so the value is the new current index. The caller id of -1 and
    // the empty string tell it apart from a choice made on the tabs.
    post(13, current_index_, -1, "");
}

void tab_widget::on_tab_list_event(event& e)
{
    // Read as a page index, the custom id that build_tab_header gives each row.
    const std::int32_t index = e.caller_id;
    const bool valid = index >= 0 && index < static_cast<std::int32_t>(pages_.size());
    widget* page = valid ? pages_[static_cast<std::size_t>(index)] : nullptr;
    switch (e.event_type) {
    case 13:
        if (page) {
            // The list has already moved its own selection, so it is put back on the current tab.
            // The event is still posted: its value is the tab that stays current, while
            // caller_string_id names the one pressed.
            if (chosen_by_other_button())
                select_current_row();
            else
                select_tab(index);
            post(13, current_index_, current_page_ ? current_page_->get_id() : -1, std::to_string(index));
        }
        break;
    case 7:
        if (page) {
            page->set_label(e.s_value);
            post(7, index, page->get_id(), std::to_string(index));
            select_current_row();
        }
        break;
    case 0:
        if (page) {
            // Passing the present state as the wish toggles it: an attached page is detached, a
            // detached one comes back.
            set_tab_detached(index, is_attached(page));
            post(0, index, page->get_id(), std::to_string(index));
        }
        break;
    case 14:
        // The move is only passed on to listeners; pages_ keeps its order here.
        if (std::optional<event> moved = tab_header_reorder_event(e, id_))
            throw_event(std::move(*moved));
        break;
    default:
        break;
    }
}

void tab_widget::set_tab_detached(std::int32_t index, bool detach)
{
    if (index < 0 || index >= static_cast<std::int32_t>(pages_.size()))
        return;
    widget* page = pages_[static_cast<std::size_t>(index)];
    wixel_interface* ui = wixel_interface::current();
    if (detach && is_attached(page)) {
        // The page is taken out of the children without being deleted, since it is used right
        // below. It also stays in pages_, so its index and its tab remain.
        container::remove_item(page, false);
        page->set_bar_visible(true);
        page->set_fixed(false);
        page->set_closable(true, 12);
        page->set_minimizable(true);
        page->set_visible(true);
        // The index travels as the page's string id; on_detached_tab_event reads it back when the
        // window asks to return.
        page->set_string_id(std::to_string(index));
        // A detached page belongs to the interface and may outlive us.
        page->set_callback([this, alive = lifetime()](event& ev) {
            if (!alive.expired())
                on_detached_tab_event(ev);
        });
        if (ui)
            ui->insert_container(page);
    } else if (!detach && !is_attached(page)) {
        // The interface gives the page up before it becomes a child here, so it never has two
        // owners.
        if (ui)
            ui->remove_container(page, false);
        page->set_fixed(true);
        page->set_bar_visible(false);
        page->set_closable(false, 12);
        page->set_minimizable(false);
        page->restore();
        page->set_visible(false);
        page->set_callback(nullptr);
        container::insert_item(static_cast<item*>(page));
        // If this page was the current one, select_tab would see the same index and return early,
        // leaving it hidden by the set_visible(false) above. With -1 it runs the full switch.
        current_index_ = -1;
        select_tab(index);
        show();
    }
    compute_size();
}

void tab_widget::on_detached_tab_event(event& e)
{
    // Kind 18 from a detached page's window attaches the page again and is then reported as this
    // widget's own event; other kinds are passed on unchanged.
    if (e.event_type != 18) {
        throw_event(e);
        return;
    }
    const std::int32_t index = std::atoi(e.string_id.c_str());
    set_tab_detached(index, false);
    post(18, index, e.id, e.string_id);
}

void tab_widget::render_screenshot(std::string path)
{
    path += "_" + clean(label_);
    const std::int32_t remembered = current_index_;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // Each page must be selected to be drawn, so the screenshots switch through all of them,
        // one file name per page: label "main view" and page "a/b" add "_main_view_a_b" to the
        // path.
        select_tab(static_cast<std::int32_t>(i));
        container::render_screenshot(path + "_" + clean(pages_[i]->get_name()));
    }
    // Brings back the earlier tab. With no pages the remembered index is -1, which select_tab
    // ignores.
    select_tab(remembered);
    compute_size();
}

void tab_widget::save(std::ostream& stream)
{
    stream << "<tab_widget>\n<container_widget> ";
    // The pages, attached or not, are the children written; not the header.
    const std::vector<item*> kept = std::move(children_);
    // container::save is given the pages as its children for this one call; the real list, header
    // included, must be put back right after it.
    children_.assign(pages_.begin(), pages_.end());
    container::save(stream);
    children_ = kept;
    // Written after the pages because load selects the tab as soon as it reads this index, and the
    // pages have to exist by then.
    stream << " </container_widget> <current_tab_id> " << current_index_ << " </current_tab_id> </tab_widget>\n";
}

void tab_widget::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<tab_widget>"))
        return;
    // Done only once the opening tag has been found, so a stream that holds no tab widget here
    // leaves the present pages untouched.
    clear(true);
    // The container reader hands each child to insert_item, which keeps
    // only widgets as pages; the reader deletes the others.
    read_block(stream, "<tab_widget>", [&](const std::string& token) {
        if (token == "<container_widget>") {
            container::load(stream);
            expect(stream, "</container_widget>");
        } else if (token == "<current_tab_id>") {
            std::int32_t index = -1;
            read_value(stream, token, index);
            // Inserting the first page has already selected it; this replaces it with the saved
            // tab. A failed read keeps the first one, and so does an index outside the loaded
            // pages.
            if (stream)
                select_tab(index);
        }
    });
}

}  // namespace kelo::wixel
