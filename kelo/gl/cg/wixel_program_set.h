#pragma once

#include "kelo/gl/cg/fragment_program.h"
#include "kelo/gl/cg/wixel_program.h"

#include <array>
#include <memory>

namespace kelo::gl::cg {

// The toolkit's fragment programs for one texture kind, used as one
// program: parameters are set as on a single program with the
// wixel_parameter ids, and while the set is enabled the program of the
// current colorize mode and kernel reading is the bound one. Each program
// is built on first use and gets the values it lacks when it is bound; a
// value the bound program already holds costs no GL call. GL thread only.
class wixel_program_set {
public:
    explicit wixel_program_set(bool rectangle_texture) : rectangle_texture_(rectangle_texture) {}
    wixel_program_set(const wixel_program_set&) = delete;
    wixel_program_set& operator=(const wixel_program_set&) = delete;

    // Builds the modulate program, proving the context runs them. Needs a
    // current context; true when ready.
    bool load();
    bool is_valid() const { return valid_; }

    // Binds the program the values select; disable binds none.
    void enable();
    void disable();

    // Sets a float parameter, or the float3 tex_kernel; a parameter of
    // another type is left as it was and an ERROR says so.
    void set_parameter(int parameter_id, float value);
    void set_parameter(int parameter_id, float x, float y, float z);

    // The mode and kernel reading the values select, and whether that
    // program is built (tests look).
    int get_selected_mode() const;
    int get_selected_kernel() const;
    bool is_built(int mode, int kernel) const;

private:
    using value = std::array<float, 3>;
    using values = std::array<value, wixel_parameter::count>;
    struct variant {
        std::unique_ptr<fragment_program> program;
        values uploaded{};  // what the GL program holds: uniforms start at zero
        bool failed = false;
    };

    static constexpr int variant_count = colorize_mode::count * kernel_reading::count;

    static int variant_index(int mode, int kernel);
    variant* selected_variant();
    variant* build(int index);
    void bind_selected();
    void upload(variant& v, int parameter_id);
    void set(int parameter_id, const value& v, int components);

    bool rectangle_texture_ = false;
    bool valid_ = false;
    bool enabled_ = false;
    values values_{};
    std::array<variant, variant_count> variants_{};
    variant* bound_ = nullptr;  // the bound program while enabled
};

}  // namespace kelo::gl::cg
