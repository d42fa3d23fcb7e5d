#pragma once

#include "kelo/picture.h"

#include <optional>

namespace kelo::test {

struct rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

rgb pixel(const picture<4>& shot, int x, int y);

// Pixels where two screenshots differ.
int changed_pixels(const picture<4>& a, const picture<4>& b, int x, int y, int width, int height);

// The interface's first accent colour, the left end of the title bar.
bool is_accent_red(const rgb& c);

// Light pixels of the title's text inside the bar, left of its two buttons.
int title_text_pixels(const picture<4>& shot, int x, int y, int width);

// Pixels of the rectangle that are neither the background nor black: text,
// frames and coloured cells drawn there.
int drawn_pixels(const picture<4>& shot, int x, int y, int width, int height);

// Pixels of a clear hue (not grey): the cells coloured by their values.
int coloured_pixels(const picture<4>& shot, int x, int y, int width, int height);

// A box's title bar: red turning to orange, as the window's own.
bool is_bar_colour(const rgb& c);

struct bar_rect {
    int left = 0;
    int top = 0;
    int right = 0;  // past the last column
    int bottom = 0;  // past the last row
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The title bar of a box in the window: the tallest band of rows that each
// hold 16 pixels of bar colour (a frame's line is one row), which is not the
// window's own bar (at its top, as wide as the window; it is dark while a
// box has the keyboard). Empty when none is 8 rows tall.
std::optional<bar_rect> box_title_bar(const picture<4>& shot, int x, int y, int width, int height);

// The dark red of a selected row: the toolkit's selection colour.
bool is_selection_red(const rgb& c);

}  // namespace kelo::test
