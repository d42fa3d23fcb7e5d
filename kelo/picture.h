#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace kelo {

// An image in memory: 8-bit samples, N bytes per pixel (4: red, green, blue,
// alpha; 3: red, green, blue), rows one after the other without gaps. Pixel
// (x, y) starts at byte (y * width + x) * N; row 0 is first in memory.
// Sizes are bounded so that every byte count fits comfortably in 64 bits.
template <unsigned N>
class picture {
public:
    static_assert(N == 3 || N == 4, "pictures hold RGB or RGBA pixels");

    // Largest width or height a picture takes, from a file or otherwise.
    static constexpr std::uint32_t max_side = 16384;

    picture() = default;
    picture(const picture& other);
    picture(picture&& other) noexcept;
    picture& operator=(const picture& other);
    picture& operator=(picture&& other) noexcept;
    ~picture() = default;

    // Makes the picture width x height with new, uninitialised pixels; keeps
    // everything when it already has that size. False when a side is negative
    // or above max_side (the picture is unchanged) or the pixels cannot be
    // allocated (the picture is left empty).
    bool create(int width, int height);

    std::uint32_t get_width() const { return width_; }
    std::uint32_t get_height() const { return height_; }
    std::uint32_t get_depth() const { return depth_; }
    std::uint32_t get_row_bytes() const { return row_bytes_; }
    std::uint64_t get_size() const { return size_; }
    std::uint8_t* get_pixels() { return pixels_.get(); }
    const std::uint8_t* get_pixels() const { return pixels_.get(); }

    // Reads a PNG file into an RGBA picture, top row first (last with flip):
    // palettes, low bit depths, grey and transparency are widened to 8-bit
    // RGBA, 16-bit samples cut to their high byte, gamma corrected to 2.2.
    // Fully transparent pixels become 0, 0, 0, 0. Logs what went wrong; a
    // failed load leaves the picture empty (0 x 0, no pixels). The pixels are
    // made only once the header was read and checked against the file's size.
    static bool load_png(const std::string& path, picture& image, bool flip)
        requires(N == 4);
    // The same from a file opened for reading at its start; name is what
    // the log calls it.
    static bool load_png(std::FILE* file, const std::string& name, picture& image, bool flip)
        requires(N == 4);

    // Writes the picture as an 8-bit PNG file of its kind (RGB or RGBA),
    // last row first: a picture read back from the frame buffer is stored
    // upright, and load_png with flip gives the same rows back.
    static bool save_png(const std::string& path, const picture& image);

private:
    // load_png without its clean-up; compiled for both kinds, used for RGBA.
    static bool read_png(std::FILE* file, const std::string& path, picture& image, bool flip);
    void set_size(std::uint32_t width, std::uint32_t height);

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t depth_ = N;
    std::uint32_t row_bytes_ = 0;
    std::uint64_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

using picture_rgba = picture<4>;
using picture_rgb = picture<3>;

extern template class picture<3>;
extern template class picture<4>;

}  // namespace kelo
