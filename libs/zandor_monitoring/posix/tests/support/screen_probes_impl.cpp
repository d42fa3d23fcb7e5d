/*
 * Turns screenshots into pixel counts, colour verdicts and a title bar's rectangle. The area
 * probes read through pixel(), which checks no bounds; changed_pixels clips its rectangle to both
 * pictures, while the others need one that lies inside the shot. The colour tests are thresholds
 * on channels from 0 to 255.
 */
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"

#include "kelo/gl/ui/wixel/widget_look.h"

#include <algorithm>
#include <cstdlib>

namespace kelo::test {

rgb pixel(const picture<4>& shot, int x, int y)
{
    // The cast widens the index before it is multiplied. In a shot 100 wide, (5, 2) starts at byte
    // (200 + 5) * 4 = 820.
    const std::uint8_t* p = shot.get_pixels() + (static_cast<std::size_t>(y) * shot.get_width() + x) * 4;
    return {p[0], p[1], p[2]};
}

int changed_pixels(const picture<4>& a, const picture<4>& b, int x, int y, int width, int height)
{
    // Only what both show: a window may reach past the screen's edge.
    const int right = std::min({x + width, static_cast<int>(a.get_width()), static_cast<int>(b.get_width())});
    const int bottom = std::min({y + height, static_cast<int>(a.get_height()), static_cast<int>(b.get_height())});
    int count = 0;
    for (int row = std::max(y, 0); row < bottom; ++row)
        for (int column = std::max(x, 0); column < right; ++column) {
            const rgb p = pixel(a, column, row);
            const rgb q = pixel(b, column, row);
            // The channel differences are summed: 10 in each makes 30 and still counts as equal.
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30)
                ++count;
        }
    return count;
}

bool is_accent_red(const rgb& c)
{
    return c.r > 150 && c.g < 100 && c.b < 100;
}

int title_text_pixels(const picture<4>& shot, int x, int y, int width)
{
    int count = 0;
    // With width 200 this reads columns x + 1 to x + 159 of 19 rows.
    for (int row = y + 1; row < y + 20; ++row)
        for (int column = x + 1; column < x + width - 40; ++column) {
            const rgb c = pixel(shot, column, row);
            if (c.r > 190 && c.g > 190 && c.b > 190)
                ++count;
        }
    return count;
}

int drawn_pixels(const picture<4>& shot, int x, int y, int width, int height)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const rgb c = pixel(shot, column, row);
            if (c.r + c.g + c.b > 200)
                ++count;
        }
    return count;
}

int coloured_pixels(const picture<4>& shot, int x, int y, int width, int height)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const rgb c = pixel(shot, column, row);
            // A grey of any brightness has no spread between its channels; (120, 110, 100) has 20
            // and counts.
            if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 15)
                ++count;
        }
    return count;
}

bool is_bar_colour(const rgb& c)
{
    return c.r > 150 && c.g < 130 && c.b < 80 && c.r - c.g > 80;
}

std::optional<bar_rect> box_title_bar(const picture<4>& shot, int x, int y, int width, int height)
{
    std::optional<bar_rect> best;
    std::optional<bar_rect> band;
    // One extra row is visited without reading pixels: its count of 0 closes a band that reaches
    // the rectangle's last row.
    for (int row = y; row <= y + height; ++row) {
        int count = 0, left = x + width, right = x;
        for (int column = x; row < y + height && column < x + width; ++column)
            if (is_bar_colour(pixel(shot, column, row))) {
                ++count;
                left = std::min(left, column);
                right = column + 1;
            }
        if (count >= 16) {
            if (!band)
                band = bar_rect{left, row, right, row + 1};
            // The band grows to the outermost bar-coloured columns of its rows, so text inside a
            // row does not split it.
            band->left = std::min(band->left, left);
            band->right = std::max(band->right, right);
            band->bottom = row + 1;
            continue;
        }
        const bool window_bar = band && band->top <= y + 2 && band->width() >= width - 4;
        // The strict comparison keeps the upper of two equally tall bands.
        if (band && !window_bar && band->height() >= 8 && (!best || band->height() > best->height()))
            best = band;
        band.reset();
    }
    return best;
}

bool is_selection_red(const rgb& c)
{
    const auto& red = wixel::widget_look::selection_red;
    const auto near = [](int drawn, double channel) {
        // Adding 0.5 rounds the scaled channel: 0.5 becomes 128, which accepts 117 to 139.
        return std::abs(drawn - static_cast<int>(channel * 255.0 + 0.5)) < 12;
    };
    return near(c.r, red[0]) && near(c.g, red[1]) && near(c.b, red[2]);
}

}  // namespace kelo::test
