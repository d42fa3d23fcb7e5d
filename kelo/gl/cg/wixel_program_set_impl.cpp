/*
 * Keeps one set of parameter values and a table of lazily built programs, and makes them behave as
 * a single program. Setters write to values_, and the colorize and tex_kernel entries there decide
 * which variant is selected. Binding builds that variant if needed, uploads the values in which it
 * differs from values_, and remembers it in bound_. Later changes go straight to the bound variant
 * or, when they alter the selection, cause another bind. load has to succeed before enable or
 * disable does anything, while values may be set at any time.
 */
#include "kelo/gl/cg/wixel_program_set.h"

#include "kelo/gl/gl.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"

#include <bit>
#include <cstdint>

namespace kelo::gl::cg {

namespace {

// Components of each parameter's value: the sampler takes none here.
int parameter_components(int parameter_id)
{
    // Zero matches neither setter's count, so set rejects the sampler, and bind_selected skips it.
    if (parameter_id == wixel_parameter::texture)
        return 0;
    return parameter_id == wixel_parameter::tex_kernel ? 3 : 1;
}

// Bitwise, so -0 and NaN reach the program as they were set.
bool same(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    // An unchanged NaN counts as equal here; a float comparison would upload it again every time.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i]))
            return false;
    return true;
}

}  // namespace

// Slots are grouped by mode: mode 2 with kernel 1 is 2 * 3 + 1 = 7. Mode 4 is slot 12 whatever the
// kernel, so slots 13 and 14 are never used.
int wixel_program_set::variant_index(int mode, int kernel)
{
    if (!mode_reads_texture(mode))
        kernel = kernel_reading::single;
    return mode * kernel_reading::count + kernel;
}

// A failed attempt is remembered in the variant, so calling this again returns false without
// compiling again.
bool wixel_program_set::load()
{
    if (valid_)
        return true;
    valid_ = build(variant_index(colorize_mode::modulate, kernel_reading::single)) != nullptr;
    return valid_;
}

int wixel_program_set::get_selected_mode() const
{
    return colorize_mode_of(values_[wixel_parameter::colorize][0]);
}

int wixel_program_set::get_selected_kernel() const
{
    return kernel_reading_of(values_[wixel_parameter::tex_kernel][2]);
}

bool wixel_program_set::is_built(int mode, int kernel) const
{
    // Only looks at the slot and never builds it; for the modes without a texture every kernel
    // gives the same answer.
    const variant& v = variants_[static_cast<std::size_t>(variant_index(mode, kernel))];
    return v.program != nullptr;
}

// Returns the ready variant, or null if it can't be built. The pointer stays good for the life of
// the set, because variants_ is a fixed array, so bound_ can be compared with it.
wixel_program_set::variant* wixel_program_set::build(int index)
{
    variant& v = variants_[static_cast<std::size_t>(index)];
    if (v.program)
        return &v;
    // One failure is final, so a source that does not compile is not tried and logged again on
    // each parameter change.
    if (v.failed)
        return nullptr;
    // Reverses variant_index: 7 gives mode 2 and kernel 1.
    const int mode = index / kernel_reading::count;
    const int kernel = index % kernel_reading::count;
    auto program = std::make_unique<fragment_program>();
    if (!program->init() || !program->load_program(wixel_program_source(rectangle_texture_, mode, kernel),
                                                    wixel_entry_point)) {
        ERROR << "wixel program for mode " << mode << ", kernel " << kernel << " did not build";
        v.failed = true;
        return nullptr;
    }
    // Stored only once both steps have succeeded, so a non-null program is always a loaded one.
    v.program = std::move(program);
    v.uploaded = values{};
    return &v;
}

wixel_program_set::variant* wixel_program_set::selected_variant()
{
    return build(variant_index(get_selected_mode(), get_selected_kernel()));
}

// Expects a built variant and a parameter other than the sampler, which would take the one-float
// branch.
void wixel_program_set::upload(variant& v, int parameter_id)
{
    const auto id = static_cast<std::size_t>(parameter_id);
    if (same(v.uploaded[id], values_[id]))
        return;
    const value& x = values_[id];
    if (parameter_components(parameter_id) == 3)
        v.program->set_parameter(parameter_id, x[0], x[1], x[2]);
    else
        v.program->set_parameter(parameter_id, x[0]);
    v.uploaded[id] = x;
}

void wixel_program_set::bind_selected()
{
    variant* v = selected_variant();
    if (v == nullptr) {
        // The set stays enabled with nothing bound, so a later change of colorize or tex_kernel
        // can still select a variant that builds.
        glUseProgram(0);
        bound_ = nullptr;
        return;
    }
    // Catches up on values set while this variant was not the bound one; its own uploaded record
    // shows which differ.
    for (int id = 0; id < wixel_parameter::count; ++id)
        if (parameter_components(id) != 0)
            upload(*v, id);
    v->program->enable();
    bound_ = v;
}

void wixel_program_set::enable()
{
    if (!valid_)
        return;
    enabled_ = true;
    bind_selected();
}

void wixel_program_set::disable()
{
    if (!valid_)
        return;
    glUseProgram(0);
    enabled_ = false;
    bound_ = nullptr;
}

void wixel_program_set::set(int parameter_id, const value& x, int components)
{
    if (!KELO_ASSERT(parameter_id >= 0 && parameter_id < wixel_parameter::count))
        return;
    if (parameter_components(parameter_id) != components) {
        ERROR << "unable to set fragment_program parameter in : " << wixel_entry_point << "\n";
        return;
    }
    // Stored before the enabled check, so values set while disabled are there for the next enable.
    values_[static_cast<std::size_t>(parameter_id)] = x;
    if (!enabled_)
        return;
    // The mode and the kernel choose the program; other values go to the bound one.
    if (parameter_id == wixel_parameter::colorize || parameter_id == wixel_parameter::tex_kernel) {
        // A change within the same selection, such as colorize from 2.0 to 2.2 or a new
        // tex_kernel.x, keeps the bound program and falls through to the plain upload.
        if (bound_ != selected_variant() || bound_ == nullptr) {
            bind_selected();
            return;
        }
    }
    if (bound_ != nullptr)
        upload(*bound_, parameter_id);
}

void wixel_program_set::set_parameter(int parameter_id, float value)
{
    set(parameter_id, {value, 0.0f, 0.0f}, 1);
}

void wixel_program_set::set_parameter(int parameter_id, float x, float y, float z)
{
    set(parameter_id, {x, y, z}, 3);
}

}  // namespace kelo::gl::cg
