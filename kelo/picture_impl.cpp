/*
 * Holds, copies, loads and saves pixel buffers, with libpng doing the PNG work. A load runs from
 * the path overload through the FILE overload to read_png, which checks the signature, lets
 * read_layout set up the conversions, weighs the declared size against the file, makes the buffer
 * and has read_rows fill it. When read_png returns false, the FILE overload empties the picture.
 * The size fields change only through set_size, and the code keeps them in step with pixels_: a
 * size above zero means there is a buffer.
 */
#include "kelo/picture.h"

#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"
#include "kelo/outside_text.h"
#include "kelo/system/system_tools.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace kelo {

namespace {

// Owns the libpng read structs, so each early return in read_png frees them. Copying is deleted
// because two owners would destroy the same structs twice.
struct png_read_handles {
    png_structp png = nullptr;
    png_infop info = nullptr;

    png_read_handles() = default;
    png_read_handles(const png_read_handles&) = delete;
    png_read_handles& operator=(const png_read_handles&) = delete;
    ~png_read_handles()
    {
        // info is still null when creating it failed; then only the png struct is destroyed.
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// The writing counterpart, kept in save_png's frame and not in write_rows, so a libpng jump does
// not pass over its destructor.
struct png_write_handles {
    png_structp png = nullptr;
    png_infop info = nullptr;

    png_write_handles() = default;
    png_write_handles(const png_write_handles&) = delete;
    png_write_handles& operator=(const png_write_handles&) = delete;
    ~png_write_handles()
    {
        if (!png)
            return;
        if (info)
            png_free_data(png, info, PNG_FREE_ALL, -1);
        png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// The image as it will be read, after the transformations.
struct png_layout {
    png_uint_32 width;
    png_uint_32 height;
    png_size_t row_bytes;
    int channels;
    // The rows as the file stores them, each with its filter byte.
    std::uint64_t stored_bytes;
};

// Deflate codes at most 258 bytes in 2 bits: no zlib stream inflates to
// more than this many times its size.
constexpr std::uint64_t max_inflate_ratio = 1032;

// The functions below are the only ones that call libpng where it may report
// an error. libpng reports by longjmp to their setjmp, so they hold nothing
// with a destructor: the jump never skips one.

bool read_layout(png_structp png, png_infop info, std::FILE* file, std::uint32_t max_side, png_layout* layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // read_png has already consumed the 8 signature bytes, so libpng must not expect them again.
    png_set_sig_bytes(png, 8);
    // A file may declare any size; past these the header read fails instead
    // of an allocation.
    png_set_user_limits(png, max_side, max_side);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int color_type = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
    // Taken before the conversions are requested, while libpng still reports the file's own row
    // format. A 1-bit grey row of 100 pixels counts 13 bytes plus 1 filter byte, 14 in all.
    layout->stored_bytes = static_cast<std::uint64_t>(height) * (png_get_rowbytes(png, info) + 1);
    if (bit_depth == 16)
        png_set_strip_16(png);
    if (color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (bit_depth < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double file_gamma = 0.0;
    if (png_get_gAMA(png, info, &file_gamma))
        png_set_gamma(png, 2.2, file_gamma);
    // Has to follow every png_set_ conversion above: only after it do the row size and channel
    // count describe the converted rows, which the caller checks and allocates for.
    png_read_update_info(png, info);

    png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
    layout->width = width;
    layout->height = height;
    layout->row_bytes = png_get_rowbytes(png, info);
    layout->channels = png_get_channels(png, info);
    return true;
}

bool read_rows(png_structp png, png_bytepp rows)
{
    // Set anew here because the jump target of read_layout became invalid when that function
    // returned.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Takes pointers to all rows at once, since an interlaced image visits its rows in several
    // passes.
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// Pixels of 3 channels are written as RGB, of 4 as RGBA.
bool write_rows(png_structp png, png_infop info, std::FILE* file, const std::uint8_t* pixels, png_uint_32 width,
                png_uint_32 height, unsigned channels)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    const int color_type = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * channels;
    // The test comes before the decrement, so an unsigned row can count down to 0: height 2 writes
    // rows 1 and 0, height 0 writes none.
    for (png_uint_32 row = height; row-- > 0;)
        png_write_row(png, pixels + row * row_bytes);
    png_write_end(png, nullptr);
    return true;
}

void log_read_failure(const std::string& path)
{
    ERROR << "PNG CRC error in file : " << outside_path(path);
}

// RGB rows packed at the start of the buffer become RGBA with alpha 255,
// working from the end so that no pixel is overwritten before it is read.
void widen_rgb_to_rgba(std::uint8_t* pixels, std::uint64_t count)
{
    // For two pixels, i = 1 reads bytes 3 to 5 and writes 4 to 7, leaving pixel 0 in bytes 0 to 2
    // intact. The colours are copied to locals first because source and target overlap. The buffer
    // must hold 4 * count bytes.
    for (std::uint64_t i = count; i-- > 0;) {
        const std::uint8_t red = pixels[3 * i];
        const std::uint8_t green = pixels[3 * i + 1];
        const std::uint8_t blue = pixels[3 * i + 2];
        pixels[4 * i] = red;
        pixels[4 * i + 1] = green;
        pixels[4 * i + 2] = blue;
        pixels[4 * i + 3] = 255;
    }
}

// Expects 4 bytes per pixel. Only alpha 0 counts: a pixel with alpha 1 keeps its colour.
void clear_transparent_pixels(std::uint8_t* pixels, std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint8_t* pixel = pixels + 4 * i;
        if (pixel[3] == 0)
            pixel[0] = pixel[1] = pixel[2] = 0;
    }
}

}  // namespace

// Leaves pixels_ null for an empty source; otherwise the buffer is allocated without being zeroed,
// as the copy overwrites all of it.
template <unsigned N>
picture<N>::picture(const picture& other)
{
    set_size(other.width_, other.height_);
    if (size_ > 0) {
        pixels_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_);
        std::memcpy(pixels_.get(), other.pixels_.get(), size_);
    }
}

template <unsigned N>
picture<N>::picture(picture&& other) noexcept
{
    *this = std::move(other);
}

template <unsigned N>
picture<N>& picture<N>::operator=(const picture& other)
{
    // The copy is complete before this picture gives up anything, so an allocation that throws
    // leaves it unchanged.
    if (this != &other)
        *this = picture(other);
    return *this;
}

// Takes over the buffer without copying pixels and leaves the source as a valid 0 x 0 picture.
// Without the self check, the final reset would wipe the size of the picture just assigned.
template <unsigned N>
picture<N>& picture<N>::operator=(picture&& other) noexcept
{
    if (this == &other)
        return *this;
    set_size(other.width_, other.height_);
    pixels_ = std::move(other.pixels_);
    other.set_size(0, 0);
    return *this;
}

// Sets the numbers only; the caller must bring pixels_ into line. At max_side both ways, RGBA
// gives 65536 bytes a row and 2^30 bytes in all.
template <unsigned N>
void picture<N>::set_size(std::uint32_t width, std::uint32_t height)
{
    width_ = width;
    height_ = height;
    depth_ = N;
    row_bytes_ = width * N;
    size_ = static_cast<std::uint64_t>(width) * height * N;
}

template <unsigned N>
bool picture<N>::create(int width, int height)
{
    if (!KELO_ASSERT(width >= 0 && height >= 0))
        return false;
    // Comes after the sign check, since the cast would turn a negative side into a huge one.
    if (!KELO_ASSERT(static_cast<std::uint32_t>(width) <= max_side && static_cast<std::uint32_t>(height) <= max_side))
        return false;
    const auto new_width = static_cast<std::uint32_t>(width);
    const auto new_height = static_cast<std::uint32_t>(height);
    // A picture with a zero side has no buffer and still counts as made, hence the size_ == 0
    // case.
    if (new_width == width_ && new_height == height_ && (pixels_ || size_ == 0))
        return true;

    // The old buffer goes before the new one is requested, so the two never take memory together;
    // the old pixels are therefore lost even if the allocation fails.
    pixels_.reset();
    set_size(new_width, new_height);
    if (size_ == 0)
        return true;
    pixels_.reset(new (std::nothrow) std::uint8_t[size_]);
    if (!pixels_) {
        // Without this the size would promise pixels that do not exist, and a later copy would
        // read from null.
        set_size(0, 0);
        return false;
    }
    return true;
}

template <unsigned N>
bool picture<N>::load_png(const std::string& path, picture& image, bool flip)
    requires(N == 4)
{
    // A path under 3 characters is not opened at all. Like a failed fopen it gives null, which the
    // overload below answers with an emptied picture and false.
    const file_ptr file(path.size() < 3 ? nullptr : std::fopen(path.c_str(), "rb"));
    // Clang 14 checks this body in the RGB instantiation too, where the
    // overload it calls is not declared.
    if constexpr (N == 4)
        return load_png(file.get(), path, image, flip);
    else
        return false;
}

template <unsigned N>
bool picture<N>::load_png(std::FILE* file, const std::string& name, picture& image, bool flip)
    requires(N == 4)
{
    // A failed load leaves no pixels behind, read or not.
    if (file != nullptr && read_png(file, name, image, flip))
        return true;
    image.pixels_.reset();
    image.set_size(0, 0);
    return false;
}

template <unsigned N>
bool picture<N>::read_png(std::FILE* file, const std::string& path, picture& image, bool flip)
{
    png_byte signature[8] = {};
    // A file shorter than 8 bytes is rejected here too, before any libpng struct is made.
    if (std::fread(signature, 1, sizeof(signature), file) != sizeof(signature) ||
        png_sig_cmp(signature, 0, sizeof(signature)) != 0) {
        ERROR << "PNG error: \nnot a valid PNG file : " << outside_path(path);
        return false;
    }

    png_read_handles handles;
    // With no handlers given, libpng uses its own, which jump to the setjmp of the helper that is
    // running.
    handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!handles.png)
        return false;
    handles.info = png_create_info_struct(handles.png);
    if (!handles.info)
        return false;

    png_layout layout{};
    if (!read_layout(handles.png, handles.info, file, max_side, &layout)) {
        log_read_failure(path);
        return false;
    }
    // A header may declare rows the file cannot hold even compressed: no
    // buffer is made for them.
    std::uint64_t file_size = 0;
    // Dividing gives the least size the file could have. A 16384 x 16384 8-bit RGBA image stores
    // 16384 * 65537 bytes, so a file under 1040463 bytes is refused.
    if (!system_tools::get_file_size(file, file_size) || layout.stored_bytes / max_inflate_ratio > file_size) {
        log_read_failure(path);
        return false;
    }
    // Every row must fit the RGBA row it is read into.
    if ((layout.channels != 3 && layout.channels != 4) ||
        layout.row_bytes != static_cast<png_size_t>(layout.width) * static_cast<png_size_t>(layout.channels)) {
        log_read_failure(path);
        return false;
    }

    // A picture that already has this size keeps its buffer, so repeated loads of equal size do
    // not allocate pixels again.
    if (image.width_ != layout.width || image.height_ != layout.height || !image.pixels_) {
        if (!image.create(static_cast<int>(layout.width), static_cast<int>(layout.height))) {
            // For the log only: 16384 x 16384 pixels are reported as 1024MB.
            const std::uint64_t bytes = static_cast<std::uint64_t>(layout.width) * layout.height * 4;
            ERROR << "PNG ERROR - " << outside_path(path) << " - not enough memory to allocate : " << (bytes >> 20)
                  << "MB";
            return false;
        }
    }

    std::vector<png_bytep> rows(layout.height);
    for (png_uint_32 row = 0; row < layout.height; ++row) {
        // With flip and height 3, file rows 0, 1, 2 land in rows 2, 1, 0.
        const png_uint_32 target = flip ? layout.height - 1 - row : row;
        // Spaced by the row size libpng delivers, not by the picture's own. An RGB image 2 pixels
        // wide puts rows 6 bytes apart in a buffer with room for 8, which is the gapless packing
        // widen_rgb_to_rgba needs.
        rows[row] = image.pixels_.get() + static_cast<std::uint64_t>(target) * layout.row_bytes;
    }
    if (!read_rows(handles.png, rows.data())) {
        log_read_failure(path);
        return false;
    }

    const std::uint64_t count = static_cast<std::uint64_t>(layout.width) * layout.height;
    // Three channels mean there is no alpha, so widening makes each pixel opaque and nothing is
    // left to clear.
    if (layout.channels == 4)
        clear_transparent_pixels(image.pixels_.get(), count);
    else
        widen_rgb_to_rgba(image.pixels_.get(), count);
    return true;
}

template <unsigned N>
bool picture<N>::save_png(const std::string& path, const picture& image)
{
    const file_ptr file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    png_write_handles handles;
    handles.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!handles.png)
        return false;
    handles.info = png_create_info_struct(handles.png);
    if (!handles.info)
        return false;
    // N is passed as the channel count, which selects RGB or RGBA and the row spacing.
    return write_rows(handles.png, handles.info, file.get(), image.pixels_.get(), image.width_, image.height_, N);
}

// The header declares both as extern templates, so other sources link to the code generated here;
// another N would need its own line in both places.
template class picture<3>;
template class picture<4>;

}  // namespace kelo
