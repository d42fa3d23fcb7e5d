#pragma once

#include "kelo/gl/context_data.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/viewport_stack.h"

#include <cstdint>
#include <memory>

namespace kelo::gl {

// Renders into textures. GL framebuffer objects belong to one context, so
// each context that uses a framebuffer gets GL objects of its own, made there
// on first use and deleted there. With samples above 0, drawing goes to
// multisampled renderbuffers while the read framebuffer holds the textures;
// nothing resolves one into the other. Operations run on the thread whose
// context is current and do nothing, with a report, without one.
class framebuffer {
public:
    static constexpr std::uint32_t max_renderbuffers = 10;
    static constexpr std::uint32_t max_color_attachments = 8;

    // The flag is kept for callers that pass it; it changes nothing.
    explicit framebuffer(std::uint32_t samples = 0, bool flag = true);
    // Deletes the GL objects of the context current here at once; those of
    // other contexts at their next make_current, release_current or swap.
    ~framebuffer();

    framebuffer(const framebuffer&) = delete;
    framebuffer& operator=(const framebuffer&) = delete;

    // Binds this framebuffer for reading and drawing, saving the bindings it
    // replaces; a second bind without unbind is reported and changes nothing.
    void bind();
    // Restores the bindings bind saved.
    void unbind();
    // Attaches a valid texture as colour attachment `attachment` of the bound
    // framebuffer (layer: of a 3D texture) and keeps a copy of it.
    void attach_texture(const texture& tex, std::uint32_t attachment, std::int32_t layer = 0);
    // Sets the viewport, saving the one in effect for pop_viewport.
    void push_viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Restores the viewport of the matching push; without one, a report.
    void pop_viewport();

    std::uint32_t get_samples() const { return samples_; }
    // In the current context: bound, and the GL names (0 before first bind).
    bool is_bound();
    std::uint32_t get_read_name();
    std::uint32_t get_draw_name();
    const texture& get_last_attached() const { return *last_attached_; }
    bool has_context(gl_context* context) const { return owner_.has_context(context); }
    std::size_t get_context_count() const { return owner_.get_context_count(); }

private:
    class record;
    record* find_record();

    std::uint32_t samples_ = 0;
    std::unique_ptr<texture> last_attached_;
    // Last, so that the records go before the attached texture's copy.
    context_data_owner owner_;
};

}  // namespace kelo::gl
