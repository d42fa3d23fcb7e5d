#pragma once

#include "kelo/font/font_desc.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelo::wixel {

class item;
class label;

// The value in fixed notation with that many decimals (6 when negative); a
// value that is not a finite number is written as 0.
std::string format_editor_number(double value, std::int32_t decimals);
// Reads a typed number the way a stream reads a double: an empty or blank
// text keeps current, a text that does not start with a number gives 0.
double read_typed_number(const std::string& text, double current);

// The floating editor of the value sliders: an editable label inside a
// pop-up the slider owns. Both post their events to one callback, which
// reaches the slider only while it lives.
class slider_value_editor {
public:
    struct settings {
        std::string start_text;
        std::int32_t text_mode = 3;
        // The label's font; the label's own default when none.
        std::optional<font_desc> font;
        // Position mode 6 for the label, and a pop-up at least this wide.
        std::optional<std::int32_t> min_width;
    };
    // The pop-up's position from the label's size.
    using placer = std::function<point(const extent& label_size)>;

    slider_value_editor() = default;
    slider_value_editor(const slider_value_editor&) = delete;
    slider_value_editor& operator=(const slider_value_editor&) = delete;
    ~slider_value_editor();

    // Builds, shows and focuses the editor, all of its text selected. False,
    // and nothing built, when one is open already.
    bool open(item& owner, const settings& how, const placer& place, std::function<void(event&)> on_event);
    // Clears the active pop-up only when it is this editor's, deletes it with
    // the label, and gives the slider the focus when nothing else has it.
    void close(item& owner);

    bool is_open() const { return popup_ != nullptr; }
    container* get_popup() const { return popup_.get(); }
    label* get_label() const { return label_; }
    // The label's text once it has left edit mode while still open.
    std::optional<std::string> finished_text() const;
    // The text the last opening started with.
    const std::string& start_text() const { return start_text_; }

private:
    std::unique_ptr<container> popup_;
    label* label_ = nullptr;
    std::string start_text_;
};

}  // namespace kelo::wixel
