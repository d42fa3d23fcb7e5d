/*
 * Creates, activates, presents and tears down an OpenGL context on an SDL window. Creation tries
 * the configured version first and a plain default context second, then publishes the handle that
 * the other methods read to tell whether a context exists. Activation and release go through SDL
 * under the shared platform lock, and both run the commands waiting for this context at a moment
 * when it should be current. SDL's GL attributes are global and persist between calls, so each
 * path sets the ones it depends on just before making a window or context. Teardown needs the SDL
 * window alive, because it makes the context current once more.
 */
#include "kelo/gl/sdl/gl_context_sdl.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/gl/gl_debug_output.h"
#include "kelo/gl/gl_hooks.h"
#include "kelo/gl/gl_settings.h"
#include "kelo/gl/gl_startup.h"
#include "kelo/gl/sdl/sdl_video.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"
#include "kelo/system/sdl/sdl_video.h"

#include <SDL.h>

#include <string>

namespace kelo::gl {

namespace {

// Does nothing while no hooks instance exists, so callers need no check of their own.
void trigger_hook(std::uint32_t event)
{
    if (gl_hooks* hooks = gl_hooks::instance())
        hooks->trigger(event);
}

// The value starts at 0, so an attribute SDL cannot report reads as 0.
int gl_attribute(SDL_GLattr attribute)
{
    int value = 0;
    SDL_GL_GetAttribute(attribute, &value);
    return value;
}

outside_text sdl_error()
{
    return kelo::sdl::last_error();
}

// The current context's version and renderer, as the driver names them.
outside_text gl_version_text()
{
    // glGetString returns null when no context is current or the query fails, and a std::string
    // must not be built from null.
    const auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string("unknown");
    };
    return outside_text(text(GL_VERSION) + " (" + text(GL_RENDERER) + ")");
}

}  // namespace

gl_context_sdl::~gl_context_sdl()
{
    destroy();
}

// SDL reads these attributes when a window is created and keeps them until they are changed, so a
// call affects later windows too, not an existing one. Type 2 asks for 16-bit float channels (4 x
// 16 = 64 bits a pixel), type 3 for 10 + 10 + 10 + 2 = 32 bits, and type 1 for 8-bit channels with
// 4 samples. Other types get 8 bits a channel without multisampling.
void gl_context_sdl::set_pixel_format_attributes(int context_type)
{
    int colour_bits = 8;
    int alpha_bits = 8;
    int float_buffers = 0;
    int sample_buffers = 0;
    int samples = 0;
    switch (context_type) {
    case 2:
        colour_bits = 16;
        alpha_bits = 16;
        float_buffers = 1;
        break;
    case 3:
        colour_bits = 10;
        alpha_bits = 2;
        break;
    case 1:
        sample_buffers = 1;
        samples = 4;
        break;
    default:
        break;
    }
    // Every attribute is written on each call, zeros included, so nothing from an earlier type
    // carries over.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, colour_bits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colour_bits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, colour_bits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha_bits);
    SDL_GL_SetAttribute(SDL_GL_FLOATBUFFERS, float_buffers);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, sample_buffers);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    // The containers' rounded backgrounds draw through the stencil buffer.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

int gl_context_sdl::check_format(window_handle window, int context_type)
{
    // Both fields are overwritten even if the probe then fails; destroy() resets them.
    window_ = window;
    device_ = window != 0 ? SDL_GetWindowFromID(window) : nullptr;
    if (!sdl::init_video())
        return -1;

    set_pixel_format_attributes(context_type);
    // Creating a window is the test itself: SDL fails here when no format meets the attributes.
    // The probe stays hidden, so nothing flashes on the screen.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // Put back before the result is looked at, so that the next window gets the type-0 format on
    // the failure path as well.
    set_pixel_format_attributes(0);
    if (probe == nullptr) {
        INFO << "OPENGL FAILED to find a suitable pixel_format for context_type: " << context_type;
        return -1;
    }
    SDL_DestroyWindow(probe);
    if (current_gl_settings().verbose)
        INFO << "OPENGL Found pixel_format: " << context_type << " for context_type: " << context_type;
    return context_type;
}

bool gl_context_sdl::share_lists(gl_context*)
{
    return false;
}

// Returns a context that is already current, or null when creating or activating it failed, which
// sends init() to the generic one.
void* gl_context_sdl::create_full_context(SDL_Window* window)
{
    // A copy taken once, so the version requested and the version logged agree.
    const gl_settings_block settings = current_gl_settings();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, settings.major_version);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, settings.minor_version);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, settings.debug_output ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);

    SDL_GLContext full_context = SDL_GL_CreateContext(window);
    if (settings.verbose)
        INFO << "OPENGL New Context : " << full_context;
    if (full_context == nullptr) {
        // Drivers may offer less than the version asked for (Mesa's software
        // renderer stops at 4.5): the generic context is the expected way on.
        INFO << "OPENGL " << settings.major_version << "." << settings.minor_version
             << " context not available : " << sdl_error();
        return nullptr;
    }

    // The inner block frees the lock before the assertion reports.
    bool ok = false;
    {
        std::lock_guard<std::recursive_mutex> lock(platform_lock());
        ok = SDL_GL_MakeCurrent(window, full_context) == 0;
    }
    KELO_ASSERT(ok, "Could not activate OpenGL context.");
    // The context is deleted here because the caller sees only null and could not free it.
    if (!ok) {
        std::lock_guard<std::recursive_mutex> lock(platform_lock());
        SDL_GL_DeleteContext(full_context);
        return nullptr;
    }
    if (settings.verbose)
        INFO << "Activated OpenGL " << settings.major_version << "." << settings.minor_version
             << (settings.debug_output ? " (Debug)" : "") << " context.";
    // Needs the new context current, since the function lookup and the callback both apply to the
    // current context.
    if (settings.debug_output)
        install_debug_output();
    return full_context;
}

void* gl_context_sdl::create_generic_context(SDL_Window* window)
{
    // No version, profile or flag asked: the driver's default context, which
    // for Mesa is its highest compatibility version.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    // These calls overwrite what create_full_context() left in SDL's attributes; otherwise the
    // second attempt would repeat the request that just failed.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    return SDL_GL_CreateContext(window);
}

void gl_context_sdl::install_debug_output()
{
    // Looked up directly: GLEW starts only later, once per process.
    auto glDebugMessageControl_l =
        reinterpret_cast<PFNGLDEBUGMESSAGECONTROLPROC>(SDL_GL_GetProcAddress("glDebugMessageControl"));
    auto glDebugMessageCallback_l =
        reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(SDL_GL_GetProcAddress("glDebugMessageCallback"));
    // An id count of 0 with a null list addresses all messages that match the filter, here errors
    // of any source and severity.
    if (KELO_ASSERT(glDebugMessageControl_l != nullptr, "Could not retrieve address of glDebugMessageControl()."))
        glDebugMessageControl_l(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    // The driver keeps this pointer as the callback's user data, so the object must stay at its
    // address for as long as the context can report.
    if (KELO_ASSERT(glDebugMessageCallback_l != nullptr, "Could not retrieve address of glDebugMessageCallback()."))
        glDebugMessageCallback_l(debug_message_callback, this);
    // Synchronous output delivers a message inside the GL call that caused it, so the stack in the
    // callback shows the caller.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glEnable(GL_DEBUG_OUTPUT);
}

// Reads the format of the current context, so it has to run before init() gives the previous
// context back. No alpha bits is logged as an error, 1 to 7 as a warning, and 8 or more pass
// silently.
void gl_context_sdl::log_format() const
{
    const int alpha_bits = gl_attribute(SDL_GL_ALPHA_SIZE);
    if (!kelo_assert(alpha_bits > 0, "active_pfd.cAlphaBits > 0", KELO_DETAIL_STR(__FILE__), __LINE__, nullptr))
        ERROR << "init() - failed to find a context with *any* alpha bits - ";
    else if (alpha_bits < 8)
        WARNING << "init() - limited alpha support. Only " << alpha_bits
                << " bits of alpha are available for the selected context.";

    if (!current_gl_settings().verbose)
        return;
    const int red = gl_attribute(SDL_GL_RED_SIZE);
    const int green = gl_attribute(SDL_GL_GREEN_SIZE);
    const int blue = gl_attribute(SDL_GL_BLUE_SIZE);
    // The colour total counts alpha too, so 8 bits in each channel print as 32. Entries with a
    // literal 0 are constants, not values read from the context.
    INFO << "GL Context Format: "
         << "\nformat : " << 0 << "\nColorsBits : " << red + green + blue + alpha_bits << "\nAlphaBits : " << alpha_bits
         << "\nDepthBits : " << gl_attribute(SDL_GL_DEPTH_SIZE)
         << "\nStencilBits : " << gl_attribute(SDL_GL_STENCIL_SIZE) << "\niPixelType: " << 0
         << "\ncRedBits: " << red << "\ncRedShift: " << 0 << "\ncGreenBits: " << green << "\ncGreenShift: " << 0
         << "\ncBlueBits: " << blue << "\ncBlueShift: " << 0 << "\ncAlphaShift: " << 0
         << "\ncAccumBits: "
         << gl_attribute(SDL_GL_ACCUM_RED_SIZE) + gl_attribute(SDL_GL_ACCUM_GREEN_SIZE) +
                gl_attribute(SDL_GL_ACCUM_BLUE_SIZE) + gl_attribute(SDL_GL_ACCUM_ALPHA_SIZE)
         << "\ncAccumRedBits: " << gl_attribute(SDL_GL_ACCUM_RED_SIZE)
         << "\ncAccumGreenBits: " << gl_attribute(SDL_GL_ACCUM_GREEN_SIZE)
         << "\ncAccumBlueBits: " << gl_attribute(SDL_GL_ACCUM_BLUE_SIZE)
         << "\ncAccumAlphaBits: " << gl_attribute(SDL_GL_ACCUM_ALPHA_SIZE) << "\ncAuxBuffers: " << 0
         << "\niLayerType: " << 0;
}

// With a window, builds a new context in place of any earlier one. With window 0 it creates
// nothing and succeeds only if a context already exists.
bool gl_context_sdl::init(window_handle window, bool vsync, int pixel_format, bool make_current_now)
{
    const gl_settings_block settings = current_gl_settings();
    if (window != 0) {
        SDL_Window* sdl_window = sdl::init_video() ? SDL_GetWindowFromID(window) : nullptr;
        if (sdl_window == nullptr) {
            ERROR.module("gl.context") << "init() : no window " << window << " : " << sdl_error();
            return false;
        }
        // A second init replaces the context instead of leaking it.
        if (render_context_.load() != nullptr)
            destroy();
        window_ = window;
        device_ = sdl_window;
        if (pixel_format >= 0 && settings.verbose)
            INFO << "init() : pixel format " << pixel_format << " ; the window keeps the format it was created with.";

        // Noted before creation, because SDL makes a new context current as it creates it. It is
        // also read after destroy(), so the context being replaced cannot be the one restored.
        SDL_GLContext previous = SDL_GL_GetCurrentContext();
        SDL_Window* previous_window = SDL_GL_GetCurrentWindow();

        void* context = create_full_context(sdl_window);
        if (context == nullptr) {
            context = create_generic_context(sdl_window);
            if (context == nullptr) {
                ERROR.module("gl.context") << "init() : unable to create a GL context : " << sdl_error();
                // The failed attempts may have disturbed the current context, so the caller's is
                // put back before giving up.
                if (previous != nullptr) {
                    std::lock_guard<std::recursive_mutex> lock(platform_lock());
                    SDL_GL_MakeCurrent(previous_window, previous);
                }
                return false;
            }
            // Created current: its version can be read now.
            INFO << "Could not activate full OpenGL context ; using generic one : OpenGL " << gl_version_text();
        }
        // Stored before make_current() below, which reads the handle from here and refuses a null
        // one.
        render_context_ = context;
        register_id();
        log_format();

        // On request the context goes through make_current(), which also records it and runs its
        // commands. Otherwise the earlier context returns by a plain SDL call. With no earlier
        // one, the new context simply stays current, as creation left it.
        if (make_current_now) {
            if (settings.verbose)
                INFO << "Context : " << context << " - make current upon creation";
            make_current();
        } else if (previous != nullptr) {
            if (settings.verbose)
                INFO << "Original Context : " << previous << " - make current upon creation";
            std::lock_guard<std::recursive_mutex> lock(platform_lock());
            SDL_GL_MakeCurrent(previous_window, previous);
        }
        if (make_current_now || previous != nullptr)
            KELO_GL_ASSERT();

        read_gl_limits();
        start_glew();
        KELO_GL_ASSERT();
        apply_debug_message_filter(settings);
    }
    KELO_GL_ASSERT();

    // Still null when window was 0 and no context was made before. The swap interval belongs to
    // the current context, so vsync is applied below only when that is this one, and a failure
    // there does not fail init().
    void* context = render_context_.load();
    if (context == nullptr)
        return false;
    // Without swap control the context still draws; the frame loop paces itself.
    if (SDL_GL_GetCurrentContext() == context && !set_vsync(vsync))
        WARNING.module("gl.context") << "init() : swap control unavailable : " << sdl_error();
    return true;
}

// Commands run only after a successful switch, since they need this context current; on failure
// they are not run here.
bool gl_context_sdl::make_current()
{
    void* context = render_context_.load();
    if (!KELO_ASSERT(context != nullptr, "make_current : no GL context."))
        return false;
    SDL_Window* window = device_;
    // Each try takes the lock anew, so it is not held between tries. The error text is passed as a
    // function and so can be read after a failure.
    const bool ok = make_current_with_retries(
        [window, context] {
            std::lock_guard<std::recursive_mutex> lock(platform_lock());
            return SDL_GL_MakeCurrent(window, context) == 0;
        },
        sdl_error);
    if (!ok)
        return false;
    record_current();
    run_commands();
    return true;
}

bool gl_context_sdl::release_current()
{
    // Has to come before the release: afterwards this thread has no current context for the
    // commands to use.
    run_commands();
    bool ok = false;
    {
        std::lock_guard<std::recursive_mutex> lock(platform_lock());
        ok = SDL_GL_MakeCurrent(device_, nullptr) == 0;
    }
    if (!ok) {
        ERROR.module("gl.context") << "release_current : wglMakeCurrent( NULL , NULL ) failed : " << sdl_error();
        return false;
    }
    // Reached only on success, so a failed release leaves the record of the current context as it
    // was.
    forget_current();
    return true;
}

// Commands run before the swap, so their drawing can still reach this frame. The hooks fire even
// when there is no window to swap.
bool gl_context_sdl::swap_buffers()
{
    run_commands();
    trigger_hook(gl_hooks::event_before_swap);
    set_main_context(render_context_.load());
    // SDL_GL_SwapWindow returns nothing, so the result only says that a window was there.
    const bool ok = device_ != nullptr;
    if (ok)
        SDL_GL_SwapWindow(device_);
    else
        ERROR.module("gl.context") << "swap_buffers : SwapBuffers() failed : no window";
    trigger_hook(gl_hooks::event_after_swap);
    trigger_hook(gl_hooks::event_after_swap_late);
    return ok;
}

// SDL reports adaptive sync as -1, which counts as off here. The interval read is that of the
// current context, which need not be this one.
bool gl_context_sdl::vsync()
{
    if (render_context_.load() == nullptr)
        return false;
    return SDL_GL_GetSwapInterval() > 0;
}

bool gl_context_sdl::set_vsync(bool on)
{
    // False means either no context here or an interval that SDL refused.
    if (render_context_.load() == nullptr)
        return false;
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

// This is the SDL_Window pointer, not a native device handle.
void* gl_context_sdl::get_device_context() const
{
    return device_;
}

void* gl_context_sdl::get_render_context() const
{
    return render_context_.load();
}

// Can be called repeatedly: once the handle is null, only the window fields are reset.
void gl_context_sdl::destroy()
{
    void* context = render_context_.load();
    if (context != nullptr) {
        // First: work posted from now on is dropped, while work posted
        // before runs below with this context current.
        unregister_id();
        gl_context* previous = get_current_context();
        // The hook, the commands and the clearing below all work on GL objects of this context, so
        // it must be the current one.
        if (previous != this)
            make_current();
        trigger_hook(gl_hooks::event_context_destroy);
        // Releases posted by owners run first, so that none of them looks
        // for a record the clearing already took; then every framebuffer and
        // query record deletes its GL objects with this context current.
        run_commands();
        clear_context_data();
        // Released before deletion, so that the context is not destroyed while current on this
        // thread.
        release_current();
        {
            std::lock_guard<std::recursive_mutex> lock(platform_lock());
            SDL_GL_DeleteContext(context);
        }
        forget_everywhere(context);
        render_context_ = nullptr;
        // Gives the caller back the context it had; if that was this one, none is made current.
        if (previous != nullptr && previous != this)
            previous->make_current();
    }
    // Also done without a context, because check_format() sets these fields and creates none.
    window_ = 0;
    device_ = nullptr;
}

}  // namespace kelo::gl
