/*
 * Paints the skin's images on canvases and saves them as PNG files. write_skin takes the distinct
 * file names of skin_table, has paint_skin_image paint one after the other and saves each before
 * going on, then does the same with the logo. The file's name settles the rest: its size comes
 * from skin_sizes, its tint from the lowest state among its rows, its painter from the list of
 * surfaces and the start of the name. Nothing is kept between images.
 */
#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"

#include "kelo/gl/ui/wixel/skin_generator/skin_sizes.h"
#include "kelo/gl/ui/wixel/skin_table.h"
#include "kelo/string_utils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kelo::wixel {

namespace {

// The shapes paint_glyph can draw. Its switch has no default, so a new value needs a case there,
// or icons that choose it come out blank; ring is what choose_glyph falls back to.
enum class glyph {
    ring,
    disc,
    block,
    square,
    cross,
    plus,
    minus,
    check,
    bars,
    lines,
    grid,
    padlock,
    eye,
    page,
    warning,
    grip,
    up,
    down,
    left,
    right,
};

struct glyph_rule {
    std::string_view token;
    glyph shape;
};

// The first rule whose word appears in the file's name gives its shape;
// the order settles names with several words ("go_to_top" points up).
constexpr glyph_rule glyph_rules[] = {
    {"pause", glyph::bars},       {"record", glyph::disc},      {"stopcancel", glyph::cross},
    {"stop", glyph::block},       {"close", glyph::cross},      {"cancel", glyph::cross},
    {"cancelbig", glyph::cross},  {"cancelsmall", glyph::cross}, {"delete", glyph::cross},
    {"not", glyph::cross},        {"error", glyph::cross},      {"unlink", glyph::cross},
    {"cut", glyph::cross},        {"valid", glyph::check},      {"check", glyph::check},
    {"warning", glyph::warning},  {"help", glyph::warning},     {"info", glyph::warning},
    {"resize", glyph::grip},      {"plus", glyph::plus},        {"new", glyph::plus},
    {"create", glyph::plus},      {"duplicate", glyph::plus},   {"minus", glyph::minus},
    {"minimize", glyph::minus},   {"up", glyph::up},            {"top", glyph::up},
    {"down", glyph::down},        {"download", glyph::down},    {"bottom", glyph::down},
    {"opened", glyph::down},      {"unfold", glyph::down},      {"left", glyph::left},
    {"previous", glyph::left},    {"back", glyph::left},        {"right", glyph::right},
    {"next", glyph::right},       {"play", glyph::right},       {"go", glyph::right},
    {"closed", glyph::right},     {"playonce", glyph::right},   {"freerun", glyph::right},
    {"maximize", glyph::square},  {"fit", glyph::square},       {"crop", glyph::square},
    {"thumbnail", glyph::square}, {"lock", glyph::padlock},     {"locked", glyph::padlock},
    {"unlocked", glyph::padlock}, {"eye", glyph::eye},          {"preview", glyph::eye},
    {"camera", glyph::eye},       {"snapshot", glyph::eye},     {"show", glyph::eye},
    {"hide", glyph::eye},         {"menu", glyph::lines},       {"bars", glyph::lines},
    {"lines", glyph::lines},      {"row", glyph::lines},        {"col", glyph::lines},
    {"align", glyph::lines},      {"sort", glyph::lines},       {"grid", glyph::grid},
    {"matrix", glyph::grid},      {"display", glyph::grid},     {"file", glyph::page},
    {"folder", glyph::page},      {"save", glyph::page},        {"export", glyph::page},
    {"import", glyph::page},      {"single", glyph::page},      {"multiple", glyph::page},
    {"mediaicon", glyph::page},   {"pin", glyph::disc},
};

std::vector<std::string_view> name_words(std::string_view file)
{
    std::vector<std::string_view> words;
    const std::string_view stem = file.substr(0, file.rfind('.'));
    std::size_t start = 0;
    // With <= a start equal to the size still runs once, so an empty name or a trailing underscore
    // adds an empty word; substr allows that position, and end + 1 then ends the loop.
    while (start <= stem.size()) {
        const std::size_t end = std::min(stem.find('_', start), stem.size());
        words.push_back(stem.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Goes through the rules first and the words second, so the table's order decides and not the
// order in the name: "stop_record_or_render_on.png" gets the disc of "record", whose rule stands
// before "stop".
glyph choose_glyph(std::string_view file)
{
    const std::vector<std::string_view> words = name_words(file);
    for (const glyph_rule& rule : glyph_rules)
        if (std::find(words.begin(), words.end(), rule.token) != words.end())
            return rule.shape;
    return glyph::ring;
}

// Darkens for f below 1, truncating each channel: 84 at 0.55 is 46.2 and gives 46. Alpha is left
// alone, so an opaque tint stays opaque.
skin_colour scale(skin_colour c, double f)
{
    const auto channel = [f](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v * f), 0, 255));
    };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

// Moves each channel the fraction f of its way to white: 52 at 0.25 gains 50 of the 203 left and
// gives 102. With f from 0 to 1 the result cannot pass 255, so no clamp is needed.
skin_colour lighten(skin_colour c, double f)
{
    const auto channel = [f](std::uint8_t v) { return static_cast<std::uint8_t>(v + static_cast<int>((255 - v) * f)); };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

// The shape in the square (x, y, s) with strokes of thickness t, in ink; a
// mark cut into it (the warning's) shows the ground colour.
void paint_glyph(skin_canvas& canvas, glyph shape, double x, double y, double s, double t, skin_colour ink,
                 skin_colour ground)
{
    const double cx = x + s / 2.0;
    const double cy = y + s / 2.0;
    // Rectangles take whole pixels, so their place and size are truncated here, while lines, rings
    // and triangles keep the fractions. The thickness stays at least 1, or a thin stroke would
    // vanish.
    const auto ix = static_cast<int>(x);
    const auto iy = static_cast<int>(y);
    const auto is = static_cast<int>(s);
    const auto it = std::max(1, static_cast<int>(t));
    switch (shape) {
    case glyph::ring: canvas.fill_ring({cx, cy}, s / 2.0, s / 2.0 - t, ink); break;
    case glyph::disc: canvas.fill_disc({cx, cy}, s / 2.0, ink); break;
    case glyph::block: canvas.fill_rect(ix, iy, is, is, ink); break;
    case glyph::square: canvas.frame_rect(ix, iy, is, is, it, ink); break;
    case glyph::cross:
        canvas.draw_line({x, y}, {x + s, y + s}, t, ink);
        canvas.draw_line({x + s, y}, {x, y + s}, t, ink);
        break;
    case glyph::plus:
        canvas.fill_rect(ix, static_cast<int>(cy - t / 2.0), is, it, ink);
        canvas.fill_rect(static_cast<int>(cx - t / 2.0), iy, it, is, ink);
        break;
    case glyph::minus: canvas.fill_rect(ix, static_cast<int>(cy - t / 2.0), is, it, ink); break;
    case glyph::check:
        canvas.draw_line({x, y + s * 0.55}, {x + s * 0.4, y + s}, t, ink);
        canvas.draw_line({x + s * 0.4, y + s}, {x + s, y}, t, ink);
        break;
    case glyph::bars:
        canvas.fill_rect(ix, iy, is / 3, is, ink);
        canvas.fill_rect(ix + is - is / 3, iy, is / 3, is, ink);
        break;
    case glyph::lines:
        canvas.fill_rect(ix, iy, is, it, ink);
        canvas.fill_rect(ix, static_cast<int>(cy - t / 2.0), is, it, ink);
        canvas.fill_rect(ix, iy + is - it, is, it, ink);
        break;
    case glyph::grid:
        canvas.frame_rect(ix, iy, is, is, it, ink);
        canvas.fill_rect(ix, static_cast<int>(cy - t / 2.0), is, it, ink);
        canvas.fill_rect(static_cast<int>(cx - t / 2.0), iy, it, is, ink);
        break;
    // The body is painted after the ring and covers its lower part, which leaves the shackle; is -
    // is / 2 gives it the odd row.
    case glyph::padlock:
        canvas.fill_ring({cx, y + s * 0.35}, s * 0.3, s * 0.3 - t, ink);
        canvas.fill_rect(ix, iy + is / 2, is, is - is / 2, ink);
        break;
    case glyph::eye:
        canvas.fill_ring({cx, cy}, s / 2.0, s / 2.0 - t, ink);
        canvas.fill_disc({cx, cy}, s / 6.0, ink);
        break;
    case glyph::page:
        canvas.frame_rect(ix + is / 8, iy, is - is / 4, is, it, ink);
        canvas.fill_rect(ix + is / 4, static_cast<int>(cy - t / 2.0), is / 2, it, ink);
        break;
    case glyph::warning:
        canvas.fill_triangle({cx, y}, {x + s, y + s}, {x, y + s}, ink);
        // The mark is a bar and a dot in the ground colour. For a 64 pixel icon the box is 48 at 8
        // and t is 6.4, so the bar covers columns 30 to 32 and rows 26 to 43, and the dot rows 47
        // to 49.
        canvas.fill_rect(static_cast<int>(cx - t / 4.0), iy + is * 3 / 8, std::max(1, it / 2), is * 3 / 8, ground);
        canvas.fill_rect(static_cast<int>(cx - t / 4.0), iy + is * 7 / 8 - std::max(1, it / 2), std::max(1, it / 2),
                         std::max(1, it / 2), ground);
        break;
    case glyph::grip:
        for (int k = 0; k < 3; ++k)
            canvas.draw_line({x + s * k / 3.0, y + s}, {x + s, y + s * k / 3.0}, t / 2.0, ink);
        break;
    case glyph::up: canvas.fill_triangle({cx, y}, {x + s, y + s}, {x, y + s}, ink); break;
    case glyph::down: canvas.fill_triangle({x, y}, {x + s, y}, {cx, y + s}, ink); break;
    case glyph::left: canvas.fill_triangle({x + s, y}, {x + s, y + s}, {x, cy}, ink); break;
    case glyph::right: canvas.fill_triangle({x, y}, {x + s, cy}, {x, y + s}, ink); break;
    }
}

// The edge all images share: one shown pixel, a tile's quarter of a quarter.
int edge_of(int height)
{
    return std::max(1, height / 16);
}

// An icon is its shape alone, in the state's tint on a clear ground, so
// that it sits on whatever item shows it.
void paint_icon(skin_canvas& canvas, std::string_view file, skin_colour tint)
{
    if (file == "transparent.png")
        return;
    const int size = std::min(canvas.width(), canvas.height());
    // Three quarters of the shorter side, centred: 64 pixels give a box of 48 with a clear margin
    // of 8 and a stroke of 6.4. The minimum stroke of 2 counts only below 20 pixels.
    const double box = size * 0.75;
    const double stroke = std::max(2.0, size / 10.0);
    paint_glyph(canvas, choose_glyph(file), (canvas.width() - box) / 2.0, (canvas.height() - box) / 2.0, box, stroke,
                tint, skin_clear);
}

// The button's left and right ends are shown unstretched: a raised band and a frame.
void paint_button(skin_canvas& canvas, skin_colour tint)
{
    const int w = canvas.width();
    const int h = canvas.height();
    canvas.fill_rect(0, 0, w, h / 3, lighten(tint, 0.25));
    // The frame goes on after the band, which would otherwise cover its upper part.
    canvas.frame_rect(0, 0, w, h, edge_of(h), lighten(tint, 0.6));
}

void paint_combo(skin_canvas& canvas, skin_colour tint)
{
    const int w = canvas.width();
    const int h = canvas.height();
    canvas.frame_rect(0, 0, w, h, edge_of(h), lighten(tint, 0.6));
    const double box = h / 2.0;
    // The arrow sits in the square at the right end: on 256 by 64 pixels its box is 32 wide and
    // starts at 208, 16.
    paint_glyph(canvas, glyph::down, w - h + box / 2.0, box / 2.0, box, 1.0, get_skin_ink(), tint);
}

void paint_scroll(skin_canvas& canvas, skin_colour tint)
{
    const int h = canvas.height();
    canvas.frame_rect(0, 0, canvas.width(), h, edge_of(h), scale(tint, 0.55));
    canvas.fill_rect(0, h / 2 - edge_of(h) / 2, canvas.width(), edge_of(h), lighten(tint, 0.4));
}

void paint_bar(skin_canvas& canvas, std::string_view file, skin_colour tint)
{
    const int w = canvas.width();
    const int h = canvas.height();
    canvas.fill_rect(0, 0, w, h / 2, lighten(tint, 0.15));
    canvas.fill_rect(0, h - edge_of(h), w, edge_of(h), scale(tint, 0.45));
    if (file.find("invalid") != std::string_view::npos) {
        // The stripes lean at 45 degrees, half a height apart. They start one height left of the
        // image so that its left end is striped too. The height must be at least 2, as a step of 0
        // would never end the loop.
        for (int x = -h; x < w; x += h / 2)
            canvas.draw_line({static_cast<double>(x), static_cast<double>(h)}, {static_cast<double>(x + h), 0.0},
                             edge_of(h) * 1.5, scale(tint, 0.6));
    }
    // The corners are cut last, so that no ground, edge or stripe is painted back into them.
    if (file.find("round") != std::string_view::npos) {
        // Corners outside a quarter-height radius are clear: the ends are round.
        const double r = h / 4.0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double px = x + 0.5;
                const double py = y + 0.5;
                // The nearest point of the bar shrunk by r on each side; a pixel further from it
                // than r is cleared. With h 80, r is 20: pixel (0, 0) has 760.5 against 400 and
                // goes, pixel (0, 60) has 380.5 and stays. clamp needs a width of at least 2 * r.
                const double cx = std::clamp(px, r, w - r);
                const double cy = std::clamp(py, r, h - r);
                if ((px - cx) * (px - cx) + (py - cy) * (py - cy) > r * r)
                    canvas.set(x, y, skin_clear);
            }
        }
    }
}

// Eight by eight swatches: red grows to the right, green downwards.
void paint_grid_color(skin_canvas& canvas)
{
    // 255 * i / 7 makes the last swatch reach the full 255: 0, 36, 72, 109 and so on. Both sides
    // should be multiples of 8, since a remainder would keep the canvas's tint.
    const int cells = 8;
    const int cw = canvas.width() / cells;
    const int ch = canvas.height() / cells;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
            canvas.fill_rect(i * cw, j * ch, cw, ch,
                             {static_cast<std::uint8_t>(255 * i / (cells - 1)),
                              static_cast<std::uint8_t>(255 * j / (cells - 1)), 128});
}

}  // namespace

skin_colour get_skin_state_tint(int state)
{
    switch (state) {
    case skin_state_hover: return {204, 132, 20};
    case skin_state_selected: return {44, 150, 72};
    default: return {52, 84, 132};
    }
}

skin_colour get_skin_ink()
{
    return {240, 240, 240};
}

int get_skin_file_state(std::string_view file)
{
    // 0 means no row has been seen yet, so a state in the table must not be 0. A file no row names
    // counts as free.
    int state = 0;
    for (const skin_row& row : skin_table)
        if (file == row.file && (state == 0 || row.state < state))
            state = row.state;
    return state == 0 ? skin_state_free : state;
}

std::vector<std::string_view> get_skin_files()
{
    std::vector<std::string_view> files;
    for (const skin_row& row : skin_table)
        if (std::find(files.begin(), files.end(), row.file) == files.end())
            files.emplace_back(row.file);
    return files;
}

skin_canvas paint_skin_image(std::string_view file)
{
    const skin_image_size size = get_skin_image_size(file);
    const skin_colour tint = get_skin_state_tint(get_skin_file_state(file));
    // A file that is no surface is an icon; this decides both the ground and the painter. The last
    // branch takes the surfaces no earlier test matched, so a surface with a new kind of name is
    // painted as a bar.
    const bool icon = find_skin_surface(file) == nullptr;
    skin_canvas canvas(size.width, size.height, icon ? skin_clear : tint);
    if (icon)
        paint_icon(canvas, file, tint);
    else if (file == skin_grid_color_file)
        paint_grid_color(canvas);
    else if (file.starts_with("button_"))
        paint_button(canvas, tint);
    else if (file.starts_with("combo_"))
        paint_combo(canvas, tint);
    else if (file.starts_with("widget_scroll"))
        paint_scroll(canvas, tint);
    else
        paint_bar(canvas, file, tint);
    return canvas;
}

skin_canvas paint_skin_logo()
{
    const skin_colour ink = get_skin_ink();
    // Light letters on a clear ground, for the About box's own background.
    skin_canvas canvas(skin_logo_size.width, skin_logo_size.height, skin_clear);
    // Three letters in plain strokes: Q, O, R.
    canvas.fill_ring({22.0, 22.0}, 14.0, 10.0, ink);
    canvas.draw_line({26.0, 26.0}, {36.0, 36.0}, 4.0, ink);
    canvas.fill_ring({54.0, 22.0}, 14.0, 10.0, ink);
    // The R: a stem, a small ring against its upper half as the bowl, and a leg. The positions are
    // fixed pixels and do not follow skin_logo_size.
    canvas.fill_rect(72, 8, 4, 28, ink);
    canvas.fill_ring({80.0, 15.0}, 7.0, 3.0, ink);
    canvas.draw_line({80.0, 22.0}, {88.0, 35.0}, 4.0, ink);
    return canvas;
}

bool write_skin(const std::string& folder, std::string& error)
{
    std::error_code made;
    // An existing folder is no error: the call then returns false but leaves the code clear, so
    // the code is tested and not the result.
    std::filesystem::create_directories(folder, made);
    if (made) {
        error = "cannot make the folder " + folder + ": " + made.message();
        return false;
    }
    const auto write = [&](std::string_view file, const skin_canvas& canvas) {
        const std::string path = make_path(folder, std::string(file), std::string());
        // Images with clear parts keep their alpha; the others stay RGB.
        const bool saved = canvas.is_opaque() ? picture_rgb::save_png(path, canvas.to_picture<3>())
                                              : picture_rgba::save_png(path, canvas.to_picture<4>());
        if (saved)
            return true;
        error = "cannot write " + path;
        return false;
    };
    // Stops at the first file that fails; the images written before it stay in the folder.
    for (const std::string_view file : get_skin_files())
        if (!write(file, paint_skin_image(file)))
            return false;
    return write(skin_logo_file, paint_skin_logo());
}

}  // namespace kelo::wixel
