#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kelo::test {

// An off-screen RGBA8 colour buffer that GL draws into while the object
// lives, with the viewport over it, identity matrices and blending off, so
// a drawn pixel is exactly the fragment's colour. Needs a current context.
class pixel_target {
public:
    explicit pixel_target(int width = 1, int height = 1);
    ~pixel_target();
    pixel_target(const pixel_target&) = delete;
    pixel_target& operator=(const pixel_target&) = delete;

    bool ready() const { return ready_; }
    void clear(float r, float g, float b, float a);
    // The RGBA bytes of one pixel; (0, 0) is the bottom-left one.
    std::array<std::uint8_t, 4> read(int x = 0, int y = 0) const;
    // Every pixel, bottom row first.
    std::vector<std::uint8_t> read_all() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::uint32_t framebuffer_ = 0;
    std::uint32_t renderbuffer_ = 0;
    bool ready_ = false;
};

// Draws a quad over the whole target with one vertex colour and texture
// coordinates from (s0, t0) at the left bottom to (s1, t1) at the right top.
void draw_target_quad(const std::array<float, 4>& color, float s0, float t0, float s1, float t1);

// A texture of RGBA8 texels (rows bottom first), nearest filtering and
// clamped edges, bound to unit 0 of its target. Rectangle textures take
// texel coordinates. Delete it with delete_test_texture.
std::uint32_t make_test_texture(bool rectangle, int width, int height, const std::vector<std::uint8_t>& rgba);
void delete_test_texture(std::uint32_t name);

}  // namespace kelo::test
