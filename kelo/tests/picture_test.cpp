/*
 * Writes small PNG files into a temporary folder, loads them as 8-bit RGBA pictures and checks the
 * pixels, sizes, buffers and logged messages. Fixtures come about in two ways: write_fixture has
 * libpng encode a png_fixture, while declared_size_png joins chunks by hand for a header that no
 * pixels back up. conversion_cases pairs fixtures with the pixels expected, and pixel() reads one
 * out of a loaded picture. The round trips depend on row order: saving writes the last row first,
 * and loading turns the rows round again only when asked to flip.
 */
#include "kelo/picture.h"
#include "kelo/outside_text.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using kelo::picture_rgb;
using kelo::picture_rgba;
using kelo::test::log_capture;
using kelo::test::read_text_file;
using kelo::test::write_text_file;

// What a fixture file holds; rows are packed as the PNG format stores them.
struct png_fixture {
    // The defaults describe one 8-bit RGB pixel, so a test sets just what differs from that; rows
    // starts empty and has to be filled.
    png_uint_32 width = 1;
    png_uint_32 height = 1;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_RGB;
    std::vector<png_color> palette;
    std::vector<png_byte> palette_alpha;  // tRNS of a palette image
    bool has_transparent_color = false;   // tRNS of a grey or RGB image
    png_color_16 transparent_color{};
    double gamma = 0.0;  // a gAMA chunk when above 0
    // Needs height entries, each long enough for width pixels at the depth and colour type:
    // png_write_image follows the row pointers without knowing the vectors' lengths. Ten 1-bit
    // grey pixels take 2 bytes, two RGB pixels 6.
    std::vector<std::vector<png_byte>> rows;
};

// Holds nothing with a destructor: libpng may longjmp back here.
bool write_fixture_rows(png_structp png, png_infop info, std::FILE* file, const png_fixture* fixture,
                        png_bytepp rows)
{
    // setjmp gives 0 on the first pass. An error in a libpng call below jumps back here with a
    // nonzero value, so the failure becomes a plain false and the caller still frees and closes.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, fixture->width, fixture->height, fixture->bit_depth, fixture->color_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!fixture->palette.empty())
        png_set_PLTE(png, info, fixture->palette.data(), static_cast<int>(fixture->palette.size()));
    // A palette image gives one alpha for each leading palette entry; entries past the end of the
    // list count as opaque.
    if (!fixture->palette_alpha.empty())
        png_set_tRNS(png, info, fixture->palette_alpha.data(), static_cast<int>(fixture->palette_alpha.size()),
                     nullptr);
    // Grey and RGB images have no list of alphas but one sample value that counts as transparent,
    // hence the null array and the count of 0.
    if (fixture->has_transparent_color)
        png_set_tRNS(png, info, nullptr, 0, &fixture->transparent_color);
    if (fixture->gamma > 0.0)
        png_set_gAMA(png, info, fixture->gamma);
    // Writes the header and the chunks set so far, so palette, transparency and gamma must be in
    // info before this call.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

bool write_fixture(const std::string& path, const png_fixture& fixture)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    // The pointers refer into fixture.rows, which outlives the call. The cast is there because
    // png_write_image takes pointers to non-const bytes.
    for (const auto& row : fixture.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    // The vector stays in this frame, so a jump inside write_fixture_rows skips no destructor, and
    // the cleanup below runs for success and failure alike.
    const bool written = write_fixture_rows(png, info, file, &fixture, rows.data());
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return written;
}

// PNG stores its integers with the highest byte first: 0x12345678 is appended as 12 34 56 78,
// whatever the byte order of the machine.
void put_u32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Appends length, type, data and checksum. The length counts the data alone, while the CRC covers
// type and data, so an empty chunk takes 12 bytes. type must have at least four characters, as
// exactly four are read.
void put_chunk(std::string& out, const char* type, const std::string& data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put_u32(out, static_cast<std::uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A well-formed header that declares a size and carries no pixels.
std::string declared_size_png(std::uint32_t width, std::uint32_t height)
{
    // The file adds up to 45 bytes: 8 of signature, 25 for IHDR (13 of data and 12 around it) and
    // 12 for IEND.
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put_u32(header, width);
    put_u32(header, height);
    // The explicit length keeps the zero bytes, at which a plain string literal would end. After
    // depth and colour type come compression, filter and interlace method, all 0.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IEND", "");
    return out;
}

// Rows lie back to back with 4 bytes a pixel: in a picture 3 wide, pixel (1, 1) starts at (1 * 3 +
// 1) * 4 = 16. Nothing checks x and y, so callers must know the size first. The values are
// returned as int so that a failure prints numbers, not characters.
std::array<int, 4> pixel(const picture_rgba& image, std::uint32_t x, std::uint32_t y)
{
    const std::uint8_t* p = image.get_pixels() + (static_cast<std::size_t>(y) * image.get_width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

class picture_test : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no case writes files relative
    // to an empty folder path.
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

    std::string path(const std::string& name) const { return folder_ / name; }

    // GoogleTest makes a new fixture object for each test, so file names can repeat between tests
    // without clashing.
    kelo::test::temp_folder folder_;
};

using rgba = std::array<int, 4>;

// A file of each kind and the RGBA pixels it loads as, in memory order.
struct conversion_case {
    // Streamed into the failure messages, as all the cases run inside one test.
    const char* what;
    png_fixture fixture;
    std::vector<rgba> pixels;
};

std::vector<conversion_case> conversion_cases()
{
    std::vector<conversion_case> cases;

    png_fixture palette_alpha;
    palette_alpha.width = 3;
    palette_alpha.color_type = PNG_COLOR_TYPE_PALETTE;
    palette_alpha.palette = {{255, 0, 0}, {0, 0, 255}, {10, 20, 30}};
    palette_alpha.palette_alpha = {128, 0};  // the third entry stays opaque
    palette_alpha.rows = {{0, 1, 2}};
    // Index 1 is blue with alpha 0, yet 0, 0, 0, 0 is expected and not 0, 0, 255, 0: loading
    // clears the colour of a fully transparent pixel.
    cases.push_back({"palette with transparency: alpha from the chunk, transparent colour cleared", palette_alpha,
                     {{255, 0, 0, 128}, {0, 0, 0, 0}, {10, 20, 30, 255}}});

    png_fixture palette;
    palette.width = 2;
    palette.height = 2;
    palette.color_type = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{1, 2, 3}, {250, 251, 252}};
    // The second row mirrors the first, so swapped rows or columns would show up in the expected
    // pixels.
    palette.rows = {{0, 1}, {1, 0}};
    cases.push_back({"palette without transparency: opaque", palette,
                     {{1, 2, 3, 255}, {250, 251, 252, 255}, {250, 251, 252, 255}, {1, 2, 3, 255}}});

    png_fixture deep;
    deep.bit_depth = 16;
    deep.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    // Samples are stored high byte first: 0x1234, 0xABCD, 0x00FF, 0x8001. The third tells dropping
    // the low byte, which gives 0x00, from scaling with rounding, which would give 0x01.
    deep.rows = {{0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF, 0x80, 0x01}};
    cases.push_back({"16-bit RGBA: the high byte of each sample", deep, {{0x12, 0xAB, 0x00, 0x80}}});

    png_fixture bits;
    bits.width = 10;
    bits.bit_depth = 1;
    bits.color_type = PNG_COLOR_TYPE_GRAY;
    // The highest bit is the leftmost pixel. The ten pixels are the first byte and the top two
    // bits of the second; the remaining six bits are padding. A 1 expands to 255, not to 1.
    bits.rows = {{0b10110000, 0b01000000}};
    const rgba white{255, 255, 255, 255};
    const rgba black{0, 0, 0, 255};
    cases.push_back({"1-bit grey: opaque grey", bits, {white, black, white, white, black, black, black, black, black, white}});

    png_fixture grey_key;
    grey_key.width = 2;
    grey_key.color_type = PNG_COLOR_TYPE_GRAY;
    grey_key.has_transparent_color = true;
    // Compared with the stored sample: 7 becomes transparent and is cleared, 9 stays opaque.
    grey_key.transparent_color.gray = 7;
    grey_key.rows = {{7, 9}};
    cases.push_back({"grey with a transparent value", grey_key, {{0, 0, 0, 0}, {9, 9, 9, 255}}});

    png_fixture alpha;
    alpha.width = 2;
    alpha.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    // Alpha 0 and alpha 1 side by side: the colour is dropped at exactly 0, while the faintest
    // visible pixel keeps its own.
    alpha.rows = {{200, 100, 50, 0, 200, 100, 50, 1}};
    cases.push_back({"RGBA: a fully transparent pixel loses its colour", alpha, {{0, 0, 0, 0}, {200, 100, 50, 1}}});

    return cases;
}

TEST_F(picture_test, every_kind_of_file_loads_as_8_bit_rgba)
{
    for (const auto& c : conversion_cases()) {
        ASSERT_TRUE(write_fixture(path("case.png"), c.fixture)) << c.what;
        picture_rgba image;
        ASSERT_TRUE(picture_rgba::load_png(path("case.png"), image, false)) << c.what;
        EXPECT_EQ(image.get_width(), c.fixture.width) << c.what;
        EXPECT_EQ(image.get_height(), c.fixture.height) << c.what;
        EXPECT_EQ(image.get_depth(), 4u);
        EXPECT_EQ(image.get_row_bytes(), c.fixture.width * 4);
        EXPECT_EQ(image.get_size(), std::uint64_t{c.fixture.width} * c.fixture.height * 4);
        // Fatal on purpose: the loop below reads a pixel for each expected one and would run past
        // the buffer if the sizes differed.
        ASSERT_EQ(image.get_size(), c.pixels.size() * 4) << c.what;
        // The expected pixels are listed row by row, so in a picture 2 wide entry 2 is x = 2 % 2 =
        // 0, y = 2 / 2 = 1.
        for (std::size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(pixel(image, static_cast<std::uint32_t>(i % image.get_width()),
                            static_cast<std::uint32_t>(i / image.get_width())),
                      c.pixels[i])
                << c.what << ", pixel " << i;
    }
}

TEST_F(picture_test, a_gamma_chunk_is_corrected_to_the_screen)
{
    png_fixture fixture;
    fixture.color_type = PNG_COLOR_TYPE_GRAY;
    fixture.gamma = 1.0;  // linear samples brighten on a 2.2 screen
    fixture.rows = {{64}};
    ASSERT_TRUE(write_fixture(path("linear.png"), fixture));

    picture_rgba image;
    ASSERT_TRUE(picture_rgba::load_png(path("linear.png"), image, false));
    const auto p = pixel(image, 0, 0);
    // 64 / 255 is about 0.251; raised to 1 / 2.2 that is about 0.533, and times 255 about 136. The
    // tolerance allows for rounding in the correction.
    EXPECT_NEAR(p[0], 136, 2);
    // Alpha is not a light level, so gamma leaves it alone.
    EXPECT_EQ(p[3], 255);
}

TEST_F(picture_test, loading_again_at_the_same_size_reuses_the_pixels)
{
    png_fixture fixture;
    fixture.width = 2;
    fixture.rows = {{1, 2, 3, 4, 5, 6}};
    ASSERT_TRUE(write_fixture(path("a.png"), fixture));
    // Same size, other pixels: the load can keep the buffer but has to replace what is in it.
    fixture.rows = {{9, 8, 7, 6, 5, 4}};
    ASSERT_TRUE(write_fixture(path("b.png"), fixture));

    picture_rgba image;
    ASSERT_TRUE(picture_rgba::load_png(path("a.png"), image, false));
    const std::uint8_t* first = image.get_pixels();
    ASSERT_TRUE(picture_rgba::load_png(path("b.png"), image, false));
    // Equal addresses show the reuse; the pixel check after it shows that the second file was
    // really read into that buffer.
    EXPECT_EQ(image.get_pixels(), first);
    EXPECT_EQ(pixel(image, 0, 0), (std::array<int, 4>{9, 8, 7, 255}));
}

TEST_F(picture_test, an_open_file_is_read_even_when_its_path_names_another_by_then)
{
    png_fixture fixture;
    fixture.width = 2;
    fixture.rows = {{1, 2, 3, 4, 5, 6}};
    ASSERT_TRUE(write_fixture(path("icon.png"), fixture));
    std::FILE* file = std::fopen(path("icon.png").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    write_text_file(path("other.png"), "this is not a picture at all");
    // On POSIX systems rename replaces the name only, and the open stream still refers to the
    // first file. From here on, opening the path again would find text instead of a picture.
    ASSERT_EQ(std::rename(path("other.png").c_str(), path("icon.png").c_str()), 0);

    picture_rgba image;
    EXPECT_TRUE(picture_rgba::load_png(file, path("icon.png"), image, false));
    // The stream remains the caller's to close after load_png has read from it.
    std::fclose(file);
    EXPECT_EQ(pixel(image, 1, 0), (std::array<int, 4>{4, 5, 6, 255}));
    // image still holds the pixels loaded above, so the null pointer checked next comes from this
    // failed call.
    EXPECT_FALSE(picture_rgba::load_png(nullptr, "none", image, false));
    EXPECT_EQ(image.get_pixels(), nullptr);
}

TEST_F(picture_test, flip_puts_the_top_row_last)
{
    png_fixture fixture;
    fixture.height = 3;
    // One value for each row, so the first channel alone tells which row ended up where.
    fixture.rows = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    ASSERT_TRUE(write_fixture(path("rows.png"), fixture));

    picture_rgba image;
    ASSERT_TRUE(picture_rgba::load_png(path("rows.png"), image, true));
    EXPECT_EQ(pixel(image, 0, 0)[0], 3);
    EXPECT_EQ(pixel(image, 0, 1)[0], 2);
    EXPECT_EQ(pixel(image, 0, 2)[0], 1);
}

TEST_F(picture_test, a_saved_picture_comes_back_upside_down_and_opaque)
{
    picture_rgb screen;
    ASSERT_TRUE(screen.create(2, 2));
    const std::uint8_t pixels[] = {10, 11, 12, 20, 21, 22,   // row 0: the screen's bottom row
                                   30, 31, 32, 40, 41, 42};  // row 1
    // Copied as one run of 12 bytes: two rows of 6 with no padding between them.
    std::copy(std::begin(pixels), std::end(pixels), screen.get_pixels());
    ASSERT_TRUE(picture_rgb::save_png(path("shot.png"), screen));

    picture_rgba back;
    ASSERT_TRUE(picture_rgba::load_png(path("shot.png"), back, false));
    // Saving wrote row 1 first, so it is the top row of the file and comes back as row 0 when
    // loaded without flip. Alpha is 255 because an RGB file carries none.
    EXPECT_EQ(pixel(back, 0, 0), (std::array<int, 4>{30, 31, 32, 255}));
    EXPECT_EQ(pixel(back, 1, 0), (std::array<int, 4>{40, 41, 42, 255}));
    EXPECT_EQ(pixel(back, 0, 1), (std::array<int, 4>{10, 11, 12, 255}));
    EXPECT_EQ(pixel(back, 1, 1), (std::array<int, 4>{20, 21, 22, 255}));
}

TEST_F(picture_test, an_rgba_picture_is_saved_with_its_alpha_and_comes_back_with_flip)
{
    picture_rgba image;
    ASSERT_TRUE(image.create(3, 2));
    // Opaque, half transparent, faint; the fully transparent pixel comes
    // back as 0, 0, 0, 0 as every loaded one does.
    const std::uint8_t pixels[] = {10, 11, 12, 255, 20, 21, 22, 128, 30, 31, 32, 1,   // row 0
                                   40, 41, 42, 0,   50, 51, 52, 255, 60, 61, 62, 64};  // row 1
    // All 24 bytes go in at once, two rows of 3 * 4 bytes.
    std::copy(std::begin(pixels), std::end(pixels), image.get_pixels());
    ASSERT_TRUE(picture_rgba::save_png(path("alpha.png"), image));

    // The colour type byte of the header: 6 is 8-bit RGBA, as 2 is RGB for an RGB picture.
    EXPECT_EQ(read_text_file(path("alpha.png")).at(25), 6);
    picture_rgb rgb;
    ASSERT_TRUE(rgb.create(1, 1));
    ASSERT_TRUE(picture_rgb::save_png(path("rgb.png"), rgb));
    EXPECT_EQ(read_text_file(path("rgb.png")).at(25), 2);

    picture_rgba back;
    ASSERT_TRUE(picture_rgba::load_png(path("alpha.png"), back, true));
    ASSERT_EQ(back.get_width(), 3u);
    ASSERT_EQ(back.get_height(), 2u);
    std::vector<std::uint8_t> expected(std::begin(pixels), std::end(pixels));
    // The transparent pixel is the first of row 1, at byte (1 * 3 + 0) * 4 = 12. Its three colour
    // bytes become 0; its alpha is 0 already.
    std::fill_n(expected.begin() + 12, 3, std::uint8_t{0});
    // Saving reverses the rows and the flip reverses them again, so the whole buffer can be
    // compared in memory order.
    EXPECT_EQ(std::vector<std::uint8_t>(back.get_pixels(), back.get_pixels() + back.get_size()), expected);

    // Rows are stored last first, as for RGB: without flip the picture's
    // last row is on top.
    ASSERT_TRUE(picture_rgba::load_png(path("alpha.png"), back, false));
    EXPECT_EQ(pixel(back, 1, 0), (std::array<int, 4>{50, 51, 52, 255}));
    EXPECT_EQ(pixel(back, 1, 1), (std::array<int, 4>{20, 21, 22, 128}));
}

TEST_F(picture_test, files_that_are_not_png_are_refused_with_a_message)
{
    log_capture capture;
    // Four bytes, fewer than the 8 of a PNG signature; the other file is long enough but starts
    // with the wrong bytes.
    write_text_file(path("short.png"), "\x89PNG");
    write_text_file(path("text.png"), "this is not a picture at all");
    for (const char* name : {"short.png", "text.png"}) {
        picture_rgba image;
        EXPECT_FALSE(picture_rgba::load_png(path(name), image, false));
        EXPECT_EQ(image.get_pixels(), nullptr);
        // Comparing the whole list also proves that there is one message and no more, and that
        // none is left over from the round before.
        EXPECT_EQ(capture.take_texts(), std::vector<std::string>{"PNG error: \nnot a valid PNG file : " + path(name)});
    }
}

TEST_F(picture_test, a_file_named_with_hostile_bytes_is_logged_in_lines_of_valid_utf8)
{
    constexpr std::size_t bound = kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 100;
    for (const auto& hostile : kelo::test::hostile_texts()) {
        const std::string name = path(hostile.text + ".png");
        write_text_file(name, "this is not a picture at all");
        // A capture for each round, so the texts checked belong to this name alone.
        log_capture capture;
        picture_rgba image;
        EXPECT_FALSE(picture_rgba::load_png(name, image, false));
        // Its one line break is the message's own.
        kelo::test::expect_clean_log_texts(capture.take_texts(), hostile.what, 1, bound);
    }
}

TEST_F(picture_test, missing_files_and_short_paths_fail_quietly)
{
    log_capture capture;
    picture_rgba image;
    // Gives the picture pixels first; otherwise the null pointer below would prove nothing about
    // the failed load.
    ASSERT_TRUE(image.create(2, 2));
    EXPECT_FALSE(picture_rgba::load_png(path("absent.png"), image, false));
    EXPECT_EQ(image.get_pixels(), nullptr);
    EXPECT_FALSE(picture_rgba::load_png("ab", image, false));
    EXPECT_FALSE(picture_rgba::load_png("", image, false));
    // A file that cannot be opened logs nothing, unlike one that opens and turns out not to be
    // PNG.
    EXPECT_TRUE(capture.take().empty());
}

TEST_F(picture_test, a_truncated_file_fails_with_the_read_error)
{
    png_fixture fixture;
    fixture.width = 64;
    fixture.height = 64;
    fixture.rows.assign(64, std::vector<png_byte>(64 * 3));
    // The cast keeps the low byte, so values wrap: row 10, byte 20 is 310 + 140 = 450, stored as
    // 194.
    for (std::size_t y = 0; y < 64; ++y)
        for (std::size_t i = 0; i < fixture.rows[y].size(); ++i)
            fixture.rows[y][i] = static_cast<png_byte>(y * 31 + i * 7);
    ASSERT_TRUE(write_fixture(path("whole.png"), fixture));
    const std::string whole = read_text_file(path("whole.png"));

    log_capture capture;
    // Signature and IHDR take 33 bytes, so 40 ends inside the next chunk's 8-byte start. IEND
    // takes 12, so 13 off the end also removes the last checksum byte of the chunk before it: a
    // load has to fail even that close to the end.
    for (const std::size_t size : {whole.size() / 2, std::size_t{40}, whole.size() - 13}) {
        write_text_file(path("cut.png"), whole.substr(0, size));
        picture_rgba image;
        ASSERT_TRUE(image.create(64, 64));
        EXPECT_FALSE(picture_rgba::load_png(path("cut.png"), image, false)) << size;
        // Nothing half read is left behind.
        EXPECT_EQ(image.get_size(), 0u) << size;
        EXPECT_EQ(image.get_pixels(), nullptr) << size;
        // One capture spans the rounds and the path stays the same, so a count of 1 each time
        // relies on earlier messages no longer being counted.
        EXPECT_EQ(capture.count_containing("PNG CRC error in file : " + path("cut.png")), 1) << size;
    }
}

TEST_F(picture_test, a_huge_declared_size_is_refused_and_leaves_an_empty_picture)
{
    log_capture capture;
    // Beyond the largest side, and within it but beyond what the file could
    // hold (1 GiB of pixels from a file of 57 bytes).
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
        {picture_rgba::max_side + 1, 1}, {1, picture_rgba::max_side + 1}, {40000, 30000}, {0x7FFFFFFF, 0x7FFFFFFF},
        {picture_rgba::max_side, picture_rgba::max_side}, {picture_rgba::max_side, 64}};
    // The products matter as much as the sides: 40000 * 30000 * 4 is 4,800,000,000, which in 32
    // bits would wrap to 505,032,704 and look like a smaller picture. 0x7FFFFFFF is the largest
    // side the PNG format permits.
    for (const auto& [width, height] : sizes) {
        write_text_file(path("huge.png"), declared_size_png(width, height));
        picture_rgba image;
        // Starts from a picture with pixels, so the zeros below show that the refused load emptied
        // it.
        ASSERT_TRUE(image.create(3, 3));
        EXPECT_FALSE(picture_rgba::load_png(path("huge.png"), image, false)) << width << "x" << height;
        EXPECT_EQ(image.get_width(), 0u);
        EXPECT_EQ(image.get_height(), 0u);
        EXPECT_EQ(image.get_pixels(), nullptr);
        EXPECT_EQ(capture.count_containing("PNG CRC error in file : "), 1);
    }
}

TEST_F(picture_test, create_checks_its_sizes_and_keeps_pixels_of_the_same_size)
{
    log_capture capture;
    picture_rgba image;
    ASSERT_TRUE(image.create(4, 2));
    std::uint8_t* pixels = image.get_pixels();
    // A mark that shows later whether the buffer was kept or cleared.
    pixels[0] = 77;

    EXPECT_FALSE(image.create(-1, 5));
    EXPECT_EQ(capture.count_containing("Assertion: width >= 0 && height >= 0"), 1);
    EXPECT_FALSE(image.create(1, picture_rgba::max_side + 1));
    // A refused create leaves size and pixels as they were, whereas a failed load empties the
    // picture.
    EXPECT_EQ(image.get_width(), 4u);
    EXPECT_EQ(image.get_pixels(), pixels);

    // The same size again succeeds without touching the pixels, so callers cannot count on create
    // to clear them.
    EXPECT_TRUE(image.create(4, 2));
    EXPECT_EQ(image.get_pixels(), pixels);
    EXPECT_EQ(image.get_pixels()[0], 77);

    // Zero by zero is a valid size: it succeeds and gives up the pixels.
    EXPECT_TRUE(image.create(0, 0));
    EXPECT_EQ(image.get_pixels(), nullptr);
    EXPECT_EQ(image.get_size(), 0u);
}

TEST_F(picture_test, copies_own_their_pixels_and_moves_empty_the_source)
{
    picture_rgba source;
    ASSERT_TRUE(source.create(2, 1));
    std::fill_n(source.get_pixels(), 8, std::uint8_t{5});

    picture_rgba copy(source);
    EXPECT_NE(copy.get_pixels(), source.get_pixels());
    EXPECT_EQ(copy.get_size(), 8u);
    EXPECT_EQ(copy.get_pixels()[7], 5);

    // Taken before the move, to show that the very same buffer changes hands and no pixels are
    // copied.
    const std::uint8_t* buffer = source.get_pixels();
    picture_rgba moved;
    moved = std::move(source);
    EXPECT_EQ(moved.get_pixels(), buffer);
    EXPECT_EQ(moved.get_width(), 2u);
    EXPECT_EQ(moved.get_row_bytes(), 8u);
    // Reading the moved-from picture is intended: it must be empty, with its sizes at 0 too.
    EXPECT_EQ(source.get_pixels(), nullptr);
    EXPECT_EQ(source.get_width(), 0u);
    EXPECT_EQ(source.get_size(), 0u);
}

TEST_F(picture_test, saving_fails_for_an_unwritable_path_or_an_empty_picture)
{
    picture_rgb image;
    ASSERT_TRUE(image.create(1, 1));
    // Saving does not create the folders in its path.
    EXPECT_FALSE(picture_rgb::save_png(path("no_such_folder/shot.png"), image));
    EXPECT_FALSE(picture_rgb::save_png(path("empty.png"), picture_rgb()));
    picture_rgba with_alpha;
    ASSERT_TRUE(with_alpha.create(1, 1));
    EXPECT_FALSE(picture_rgba::save_png(path("no_such_folder/alpha.png"), with_alpha));
    EXPECT_FALSE(picture_rgba::save_png(path("empty_alpha.png"), picture_rgba()));
}

}  // namespace
