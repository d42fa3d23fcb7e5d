#pragma once

namespace kelo {

// How text drawing selects the UI toolkit's fragment programs: the toolkit,
// a layer above the fonts, implements it and registers with the font
// manager. Modes as the toolkit numbers them.
class text_program_switch {
public:
    // The distance-field text mode of the 2D program.
    static constexpr int distance_field_mode = 3;

    virtual ~text_program_switch() = default;
    virtual int get_fragment_mode() const = 0;
    virtual void enable_fragment_program(int mode) = 0;
};

}  // namespace kelo
