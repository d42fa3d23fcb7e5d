// Screenshots: each top container drawn alone, at scale 1, into a PNG file.
#include "kelo/gl/ui/wixel/screenshot.h"

#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/engine.h"
#include "kelo/gl/framebuffer.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/gl/gl_vbo.h"
#include "kelo/gl/scissor_keeper.h"
#include "kelo/gl/state_keeper.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/log_stream.h"
#include "kelo/outside_text.h"
#include "kelo/picture.h"
#include "kelo/system/system_tools.h"

#include <algorithm>
#include <sstream>

namespace kelo::wixel {

namespace {

// Plain ranges keep the test independent of the locale and valid for negative chars. Every byte of
// a multi-byte UTF-8 letter fails it, so a two-byte letter turns into two underscores.
bool is_name_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// A depth and stencil buffer for the bound framebuffer, so that rounded
// backgrounds show in the capture; deleted with the object.
class stencil_attachment {
public:
    // The framebuffer to equip must be bound to GL_DRAW_FRAMEBUFFER here and again when the object
    // is destroyed, since both calls act on whichever one is bound.
    stencil_attachment(std::int32_t width, std::int32_t height)
    {
        glGenRenderbuffers(1, &name_);
        glBindRenderbuffer(GL_RENDERBUFFER, name_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        // The attachment below goes by name, so the renderbuffer needn't stay bound.
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, name_);
    }
    ~stencil_attachment()
    {
        // Detached first, while the framebuffer is still bound: GL drops a deleted renderbuffer
        // only from the framebuffer bound at that moment.
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &name_);
    }
    stencil_attachment(const stencil_attachment&) = delete;
    stencil_attachment& operator=(const stencil_attachment&) = delete;

private:
    GLuint name_ = 0;
};

std::int64_t gl_integer(GLenum parameter)
{
    // Stays 0 if the query fails; as a size limit, 0 then refuses every picture instead of letting
    // one through unchecked.
    GLint value = 0;
    glGetIntegerv(parameter, &value);
    return value;
}

}  // namespace

// Path "screenshots/" with label "Main menu/1" gives "screenshots/_Main_menu_1.png".
std::string screenshot_file_name(const std::string& path, const std::string& label)
{
    // The cut counts bytes and may split a UTF-8 letter; the bytes left of it become underscores
    // in the next step.
    std::string name = label.substr(0, max_screenshot_name);
    std::replace_if(name.begin(), name.end(), [](char c) { return !is_name_byte(c); }, '_');
    return path + "_" + name + ".png";
}

// Each side is held to the smallest limit that applies to it, because the capture needs a texture,
// a renderbuffer, a viewport and a picture of that size. With texture 8192, renderbuffer 4096 and
// viewport 16384, a side may reach 4096, or max_side if that is smaller. A side equal to its limit
// passes.
std::string screenshot_size_problem(std::int64_t width, std::int64_t height, std::int64_t max_texture,
                                    std::int64_t max_renderbuffer, std::int64_t max_viewport_width,
                                    std::int64_t max_viewport_height)
{
    const std::int64_t max_width = std::min({max_texture, max_renderbuffer, max_viewport_width,
                                             static_cast<std::int64_t>(picture_rgb::max_side)});
    const std::int64_t max_height = std::min({max_texture, max_renderbuffer, max_viewport_height,
                                              static_cast<std::int64_t>(picture_rgb::max_side)});
    if (width <= max_width && height <= max_height)
        return {};
    std::ostringstream text;
    text << width << " x " << height << " is above the largest picture GL can capture, " << max_width << " x "
         << max_height;
    return text.str();
}

// Draws the container into an offscreen texture of its own size, reads the pixels back and saves
// them. It changes neither position, visibility, fade nor fragment program, so render_screenshots
// sets these before the call. An empty container or one above the limits returns before any GL
// object is made.
void container::render_screenshot(std::string path)
{
    const std::string file = screenshot_file_name(path, label_);
    const extent s = size();
    if (s.width < 1 || s.height < 1)
        return;
    GLint viewport_dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport_dims);
    const std::string problem = screenshot_size_problem(s.width, s.height, gl_integer(GL_MAX_TEXTURE_SIZE),
                                                        gl_integer(GL_MAX_RENDERBUFFER_SIZE), viewport_dims[0],
                                                        viewport_dims[1]);
    if (!problem.empty()) {
        WARNING << "container::render_screenshot : " << outside_path(file) << " skipped: " << problem;
        return;
    }

    gl::texture_rect target(false);
    target.allocate(s.width, s.height, nullptr, GL_RGB, GL_RGB8, GL_UNSIGNED_BYTE, true);
    gl::framebuffer capture;
    capture.bind();
    capture.attach_texture(target, 0);
    picture_rgb image;
    // Stays false when the framebuffer is incomplete, so no file is written from an empty image.
    bool drawn = false;
    {
        // The inner block ends this object's life before capture.unbind(), as its destructor needs
        // the framebuffer still bound.
        const stencil_attachment stencil(s.width, s.height);
        // Asked only once colour and stencil are both attached, since completeness depends on the
        // two together.
        const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            capture.push_viewport(0, 0, s.width, s.height);
            gl::engine* engine = gl::engine::instance();
            engine->push_ortho(0.0f, static_cast<float>(s.width), static_cast<float>(s.height), 0.0f, -1.0f, 1.0f);
            compute_size();
            engine->clear();
            // New renderbuffer storage has undefined contents, so the stencil must be cleared
            // before the container draws with it.
            glClear(GL_STENCIL_BUFFER_BIT);
            draw({0, 0}, 1.0f);
            // GL pads rows to 4 bytes by default: an RGB row 5 pixels wide has 15 bytes but would
            // take 16. Alignment 1 keeps the rows tight.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            gl::read_pixels(0, 0, s.width, s.height, image, GL_RGB);
            engine->pop_ortho();
            capture.pop_viewport();
            drawn = true;
        } else {
            WARNING << "container::render_screenshot : " << outside_path(file) << " skipped: framebuffer incomplete (0x"
                    << std::hex << status << ")";
        }
    }
    capture.unbind();
    // Saving needs only the pixels in memory, so it waits until the framebuffer is unbound.
    if (drawn)
        picture_rgb::save_png(file, image);
}

// Sets up the GL state shared by the captures once, then brings each container to the origin,
// visible and unfaded, captures it and gives it back its position and visibility. With all false,
// only the last entry of top_containers_ is captured.
void wixel_interface::render_screenshots(bool all)
{
    glDisable(GL_LIGHTING);
    gl::graphic_state_keeper depth(3);
    gl::engine* engine = gl::engine::instance();
    engine->set_depth_test(true);
    gl::graphic_state_keeper blend(2);
    engine->set_blend(true);
    gl::graphic_state_keeper blend_source(22);
    gl::graphic_state_keeper blend_destination(23);
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::scissor_keeper* scissor = gl::scissor_keeper::instance();
    scissor->set_inhibited(true);
    // The enabled flag is kept for the end of the function, where it is set again once the
    // inhibition is lifted.
    gl::scissor_rect saved_rect;
    bool saved_enabled = false;
    scissor->get(saved_rect, saved_enabled);
    scissor->set_state(saved_enabled);

    // Another program is switched off before mode 2 is selected; if mode 2 is already current,
    // this step is left out.
    if (fragment_mode_ != 2)
        disable_fragment_program();
    enable_fragment_program(2);
    set_colors_gl(gl::cg::colorize_mode::modulate, 1.0f, 1.0f, false);
    // The member and the program's parameter are set together, so the captures are drawn at full
    // brightness whatever value was in force before.
    global_brightness_ = 1.0f;
    if (current_program_ && current_program_->is_valid())
        current_program_->set_parameter(gl::cg::wixel_parameter::global_brightness, 1.0f);

    gl::gl_vbo::update();
    const std::string folder = "screenshots";
    system_tools::make_directories(folder, true);

    // A copy, so narrowing it to one container leaves top_containers_ untouched.
    std::vector<container*> targets = top_containers_;
    // The test for an empty list guards back(), which is undefined on an empty vector.
    if (!all && !targets.empty())
        targets = {targets.back()};
    for (container* c : targets) {
        const extent s = c->size();
        // Tested before anything is changed, so a skipped container needs no restoring.
        if (c->get_name().empty() || s.width < 1 || s.height < 1)
            continue;
        const point saved_position = c->position();
        const bool saved_visible = c->visible();
        c->set_placement(0);
        // The capture's viewport is just the container's size and draws from (0, 0), so the
        // container has to sit at the origin.
        c->set_position(0, 0);
        // Hidden containers are captured too; the saved flag hides them again afterwards.
        c->set_visible(true);
        c->set_fade(1.0f);
        c->render_screenshot(folder + "/");
        c->set_visible(saved_visible);
        c->set_placement(0);
        c->set_position(saved_position.x, saved_position.y);
    }

    disable_fragment_program();
    scissor->set_inhibited(false);
    scissor->set_state(saved_enabled);
    // GL_LESS is GL's default depth test, replacing the GL_LEQUAL used for the captures.
    glDepthFunc(GL_LESS);
    gl::gl_assert("kelo/gl/ui/wixel/wixel_interface_impl", __LINE__);
}

}  // namespace kelo::wixel
