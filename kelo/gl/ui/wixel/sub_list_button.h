#pragma once

#include "kelo/gl/ui/wixel/button.h"

#include <cstdint>

namespace kelo::wixel {

// The expand and collapse arrow at the start of a list's tree row: a hidden
// button until the list shows it, with the row's index and a mirror of its
// collapsed state; its click reports both. Built only by the list.
class sub_list_button : public button {
public:
    sub_list_button();
    ~sub_list_button() override;

    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;
    void select() override;

    std::int32_t get_row_index() const { return row_index_; }
    void set_row_index(std::int32_t index) { row_index_ = index; }
    bool is_collapsed() const { return collapsed_; }
    void set_collapsed(bool value) { collapsed_ = value; }

    // The triangles' divisor: 4 for a button under 16 pixels either way, else 5.
    static std::int32_t divisor(const extent& size);

private:
    std::int32_t row_index_ = -1;
    bool collapsed_ = false;
};

}  // namespace kelo::wixel
