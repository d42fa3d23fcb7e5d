/*
 * Carries out framebuffer operations in whichever GL context is current on the calling thread.
 * Each public method asks find_record for that context's record and forwards to it; the record
 * holds the GL names, the saved bindings and the viewport stack, so two contexts never share them.
 * Only the sample count and the copy of the last attached texture belong to the framebuffer as a
 * whole. Within a context, bind comes first: attach_texture works on the bound targets, and unbind
 * puts back what bind saved.
 */
#include "kelo/gl/framebuffer.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/gl_features.h"
#include "kelo/kelo_assert.h"

namespace kelo::gl {

// A framebuffer's GL objects and state in one context.
class framebuffer::record : public context_record {
public:
    // Makes no GL calls: the names stay 0 until the first bind.
    record(gl_context* context, std::shared_ptr<context_owner_state> owner, std::uint32_t samples)
        : context_record(context, std::move(owner)), samples_(samples)
    {
    }

    ~record() override
    {
        // Without a bind there is nothing to delete. Renderbuffers are made only while bound, so
        // they cannot exist without these names.
        if (read_name_ == 0 || draw_name_ == 0)
            return;
        // Another context's names would delete that context's objects.
        if (context_ == gl_context::get_current_context() && has_feature(gl_feature::framebuffers)) {
            const GLuint names[2] = {read_name_, draw_name_};
            // Without samples both names are the same object, so only the first is passed.
            glDeleteFramebuffers(samples_ > 0 ? 2 : 1, names);
            GLuint renderbuffers[max_renderbuffers];
            // Slots never used hold 0, which glDeleteRenderbuffers ignores, so the whole array can
            // be passed.
            for (std::uint32_t i = 0; i < max_renderbuffers; ++i)
                renderbuffers[i] = renderbuffers_[i];
            glDeleteRenderbuffers(max_renderbuffers, renderbuffers);
        }
    }

    void bind()
    {
        KELO_ASSERT(!is_bound_);
        // A second bind would save this framebuffer's own names as the bindings to restore, and
        // unbind would then leave it bound.
        if (is_bound_ || !require_feature(gl_feature::framebuffers, "framebuffer::bind()"))
            return;
        // The GL objects are made once and kept for later binds. With samples 4, names 5 and 6
        // would become the read and the draw framebuffer; with samples 0, one name serves both.
        if (read_name_ == 0) {
            GLuint names[2] = {0, 0};
            glGenFramebuffers(samples_ > 0 ? 2 : 1, names);
            read_name_ = names[0];
            draw_name_ = samples_ > 0 ? names[1] : names[0];
        }
        // The bindings are read from GL rather than assumed to be 0, so framebuffers can nest:
        // with B bound over A, unbinding B brings A back. Nested binds must therefore be undone in
        // reverse order.
        GLint read_binding = 0;
        GLint draw_binding = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_binding);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_binding);
        saved_read_ = static_cast<std::uint32_t>(read_binding);
        saved_draw_ = static_cast<std::uint32_t>(draw_binding);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read_name_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_name_);
        is_bound_ = true;
    }

    void unbind()
    {
        KELO_ASSERT(is_bound_);
        if (!is_bound_ || !require_feature(gl_feature::framebuffers, "framebuffer::unbind()"))
            return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, saved_read_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, saved_draw_);
        is_bound_ = false;
    }

    // Returns true only when the GL calls were made, which tells the caller whether to keep a copy
    // of the texture.
    bool attach_texture(const texture& tex, std::uint32_t attachment, std::int32_t layer)
    {
        if (!KELO_ASSERT(is_bound_ && tex.is_valid() && attachment < max_color_attachments))
            return false;
        if (!require_feature(gl_feature::framebuffers, "framebuffer::attach_texture()"))
            return false;
        // Renderbuffers must match the size of the textures. Going from 640x480 to 1280x720 marks
        // all storage as out of date; the names stay, and make_storage gives each one new storage
        // when its attachment is next set.
        if (tex.width() != attachment_width_ || tex.height() != attachment_height_) {
            attachment_width_ = tex.width();
            attachment_height_ = tex.height();
            for (bool& made : storage_made_)
                made = false;
        }
        // GL numbers the colour attachment points in sequence, so attachment 2 gives
        // GL_COLOR_ATTACHMENT2.
        const GLenum point = GL_COLOR_ATTACHMENT0 + attachment;
        const std::uint32_t name = tex.get_data()->name;
        if (samples_ > 0) {
            // The storage must exist before the renderbuffer is attached. It takes the texture's
            // internal format, so both framebuffers hold the same kind of pixels.
            make_storage(attachment, tex.get_data()->internal_format);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, point, tex.get_target(), name, 0);
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER, renderbuffers_[attachment]);
        } else if (tex.get_type() == texture::type_3d) {
            // Only this branch uses layer, which picks one slice of the 3D texture; GL_FRAMEBUFFER
            // sets the read and draw targets together.
            glFramebufferTexture3D(GL_FRAMEBUFFER, point, tex.get_target(), name, 0, layer);
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, point, tex.get_target(), name, 0);
        }
        return true;
    }

    void push_viewport(const viewport& next)
    {
        // Asks GL for the viewport in effect, so one set by a direct glViewport call is also
        // restored by the matching pop.
        GLint in_effect[4] = {};
        glGetIntegerv(GL_VIEWPORT, in_effect);
        viewports_.push({in_effect[0], in_effect[1], in_effect[2], in_effect[3]}, next);
        glViewport(next.x, next.y, next.width, next.height);
    }

    void pop_viewport()
    {
        // With no push to match, pop gives nothing back and the GL viewport stays as it is.
        if (const auto restored = viewports_.pop())
            glViewport(restored->x, restored->y, restored->width, restored->height);
    }

    bool is_bound() const { return is_bound_; }
    std::uint32_t get_read_name() const { return read_name_; }
    std::uint32_t get_draw_name() const { return draw_name_; }

private:
    // Gives a renderbuffer multisampled storage of the current attachment size, or does nothing
    // when it already has it. The name is made once and reused when the size changes. Leaves the
    // renderbuffer bound to GL_RENDERBUFFER.
    void make_storage(std::uint32_t index, std::uint32_t internal_format)
    {
        if (!KELO_ASSERT(index < max_renderbuffers) || storage_made_[index])
            return;
        if (renderbuffers_[index] == 0) {
            GLuint name = 0;
            glGenRenderbuffers(1, &name);
            renderbuffers_[index] = name;
        }
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[index]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples_), internal_format,
                                         attachment_width_, attachment_height_);
        storage_made_[index] = true;
    }

    std::uint32_t samples_ = 0;
    // Both 0 before the first bind; equal to each other when samples_ is 0.
    std::uint32_t read_name_ = 0;
    std::uint32_t draw_name_ = 0;
    // The bindings that bind replaced, meaningful only while is_bound_ is true.
    std::uint32_t saved_read_ = 0;
    std::uint32_t saved_draw_ = 0;
    bool is_bound_ = false;
    // Size of the texture attached last, which new renderbuffer storage takes.
    std::int32_t attachment_width_ = 0;
    std::int32_t attachment_height_ = 0;
    // True for a renderbuffer whose storage was made since the attachment size last changed.
    bool storage_made_[max_renderbuffers] = {};
    std::uint32_t renderbuffers_[max_renderbuffers] = {};
    viewport_stack viewports_;
};

// Starts with a texture_rect so that get_last_attached has something to refer to before the first
// attachment.
framebuffer::framebuffer(std::uint32_t samples, bool)
    : samples_(samples), last_attached_(std::make_unique<texture_rect>(true)),
      owner_(context_data_kind::framebuffer, this)
{
}

framebuffer::~framebuffer() = default;

// The static_cast relies on the lambda here being what makes this owner's records. Returns null,
// after a report, when no context is current, so each caller checks the result.
framebuffer::record* framebuffer::find_record()
{
    gl_context* context = gl_context::get_current_context();
    if (!KELO_ASSERT(context))
        return nullptr;
    const std::uint32_t samples = samples_;
    return static_cast<record*>(
        owner_.get_record(context, [samples](gl_context* owner_context, std::shared_ptr<context_owner_state> state) {
            return std::make_unique<record>(owner_context, std::move(state), samples);
        }));
}

void framebuffer::bind()
{
    if (record* found = find_record())
        found->bind();
}

void framebuffer::unbind()
{
    if (record* found = find_record())
        found->unbind();
}

void framebuffer::attach_texture(const texture& tex, std::uint32_t attachment, std::int32_t layer)
{
    record* found = find_record();
    if (found == nullptr || !found->attach_texture(tex, attachment, layer))
        return;
    // When clone gives nothing, the earlier copy stays, so last_attached_ is never null.
    if (tex.is_valid())
        if (auto copy = tex.clone())
            last_attached_ = std::move(copy);
}

void framebuffer::push_viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    if (record* found = find_record())
        found->push_viewport({x, y, width, height});
}

void framebuffer::pop_viewport()
{
    if (record* found = find_record())
        found->pop_viewport();
}

// Goes through find_record like the operations, so asking without a current context is reported
// too and answers false.
bool framebuffer::is_bound()
{
    record* found = find_record();
    return found != nullptr && found->is_bound();
}

std::uint32_t framebuffer::get_read_name()
{
    record* found = find_record();
    return found != nullptr ? found->get_read_name() : 0;
}

std::uint32_t framebuffer::get_draw_name()
{
    record* found = find_record();
    return found != nullptr ? found->get_draw_name() : 0;
}

}  // namespace kelo::gl
