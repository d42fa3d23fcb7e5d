/*
 * Turns a font description into a cached font and draws text with it through OpenGL. A request is
 * first adjusted to the drawing mode, then looked up; on a miss a font file is found, its atlas
 * rasterised or shared, and the font stored. Drawing prepares the text's atlas pages in the
 * current context and then draws one page run after another. The first page prepared also
 * registers a hook, through which a context being destroyed gives up its textures. Measuring takes
 * the same way to the font but touches no GL.
 */
#include "kelo/font/font_manager.h"

#include "kelo/font/atlas_upload.h"
#include "kelo/font/font_lookup.h"
#include "kelo/font/text_alignment.h"
#include "kelo/font/text_program_switch.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/gl_hooks.h"
#include "kelo/gl/gl_settings.h"
#include "kelo/gl/texture.h"
#include "kelo/log_stream.h"
#include "kelo/outside_text.h"
#include "kelo/string_utils.h"
#include "kelo/system/system_tools.h"

#include <algorithm>

namespace kelo {

namespace {

bool has_font_extension(const std::string& family)
{
    // Lowercased first, so "A.TTF" counts as a file name and gets no second extension.
    const std::string lower = string_utils::to_lower(family);
    for (const char* extension : {".otf", ".otc", ".ttf", ".ttc"})
        if (lower.find(extension) != std::string::npos)
            return true;
    return false;
}

}  // namespace

font_manager::font_manager() = default;

font_manager::~font_manager()
{
    // The hook's callback holds a pointer to this manager, so it must not stay registered after
    // the manager is gone.
    if (context_hook_ != 0)
        if (gl::gl_hooks* hooks = gl::gl_hooks::instance())
            hooks->remove_hook(context_hook_);
}

font_desc font_manager::get_default_font() const
{
    return font_desc{default_font_name, default_font_size, 1.0f, false};
}

std::string font_manager::find_font_file(const std::string& family) const
{
    const std::string file = has_font_extension(family) ? family : family + ".ttf";
    const std::string local = make_path(font_folder_, file, "");
    if (system_tools::file_exists(local))
        return local;
    // The first installed name wins, and a fallback's path comes back with no sign that it is not
    // the family asked for.
    for (const std::string& name : {file, std::string(fallback_file), std::string(last_resort_file)}) {
        const std::string installed = font_lookup::find_installed_file(name);
        if (!installed.empty())
            return installed;
    }
    return font_lookup::find_installed_family(last_resort_family);
}

const font* font_manager::get_font(const font_desc& desc)
{
    // The cache is keyed by the adjusted description, not the caller's. In scaled mode size 11
    // becomes size 32 at scale 0.34375 and the caller's own scale is dropped; in plain mode size
    // and scale stay. Fonts made in one mode remain cached when the mode changes.
    font_desc adjusted = desc;
    adjusted.distance_field = scaled_mode_;
    if (scaled_mode_) {
        adjusted.scale = static_cast<float>(adjusted.size) * 0.03125f;
        adjusted.size = scaled_raster_size;
    }
    if (const auto cached = fonts_.find(adjusted); cached != fonts_.end())
        return cached->second.get();

    const std::string path = find_font_file(adjusted.family);
    std::shared_ptr<glyph_atlas> atlas;
    if (!path.empty()) {
        // The key holds the file and not the family or scale, so all scaled sizes of a family, and
        // families that fall back to the same file, share one atlas.
        std::shared_ptr<glyph_atlas>& shared = atlases_[atlas_key{path, adjusted.size, adjusted.distance_field}];
        if (!shared)
            shared = rasterizer_.rasterize(path, adjusted.size, adjusted.distance_field);
        atlas = shared;
    }
    // Made before the atlas is checked, so a failure leaves a null entry for the lookup above to
    // return. Entries also outlast a change of font folder; clear() is what makes a family be
    // searched for again.
    std::unique_ptr<font>& entry = fonts_[adjusted];
    if (!atlas) {
        // Without this, every label of the font would silently stay blank.
        if (reported_families_.insert(adjusted.family).second) {
            auto report = ERROR << "font_manager : cannot load the font \"" << outside_text(adjusted.family)
                                << "\" at size " << adjusted.size;
            if (path.empty())
                report << " : neither its file nor a fallback font is installed";
            else
                report << " from " << outside_path(path);
        }
        return nullptr;
    }
    // The map owns the font through a pointer, so the address returned stays good while the map
    // grows, until clear().
    entry = std::make_unique<font>(adjusted.family, adjusted.size, adjusted.scale, adjusted.distance_field, atlas);
    return entry.get();
}

std::int32_t font_manager::get_line_height(const font_desc& desc)
{
    const font* f = get_font(desc);
    return f != nullptr ? f->get_line_height() : 0;
}

std::int32_t font_manager::get_text_width(const std::string& text, const font_desc& desc)
{
    const font* f = get_font(desc);
    return f != nullptr ? f->get_text_width(text) : 0;
}

bool font_manager::fit_text(const std::string& text, std::int32_t max_width, const font_desc& desc,
                            std::string& out_text, std::int32_t& out_width, const std::string& suffix)
{
    const font* f = get_font(desc);
    if (f == nullptr) {
        out_text = text;
        out_width = 0;
        return false;
    }
    return f->fit_text(text, max_width, out_text, out_width, suffix);
}

const std::set<std::string>& font_manager::get_installed_families()
{
    // A flag rather than a test for an empty set, so a system that lists no families is not asked
    // again.
    if (!families_listed_) {
        installed_families_ = font_lookup::list_truetype_families();
        families_listed_ = true;
    }
    return installed_families_;
}

font_text font_manager::draw_text(const std::string& text, float x, float y, const font_desc& desc, int alignment)
{
    const font* f = get_font(desc);
    if (f == nullptr)
        return font_text();
    if (alignment != text_align_bottom_left)
        align_text_position(alignment, f->get_text_width(text), f->get_line_height(), x, y);
    font_text prepared(*f, text);
    draw_text(prepared, x, y);
    return prepared;
}

void font_manager::draw_text(const font_text& text, float x, float y)
{
    const auto& quads = text.get_quads();
    if (text.empty() || !quads || quads->get_count() == 0 || gl::current_gl_settings().hide_text)
        return;
    const std::shared_ptr<glyph_atlas>& atlas = text.get_atlas();
    // Every page is prepared before any drawing state changes, so a failed upload draws nothing
    // instead of part of the text and leaves the matrix and program as they were.
    for (const font_text::page_run& run : text.get_runs())
        if (!prepare_page(atlas, run.page))
            return;

    // Undone by the opposite translation at the end, not by the matrix stack, so nothing in
    // between may return early.
    glTranslatef(x, y, 0);
    const bool field = text.is_distance_field();
    const int previous_mode = programs_ != nullptr ? programs_->get_fragment_mode() : 0;
    if (field && programs_ != nullptr)
        programs_->enable_fragment_program(text_program_switch::distance_field_mode);
    for (const font_text::page_run& run : text.get_runs()) {
        // The texture is there because prepare_page succeeded for each run's page above.
        gl::texture& page = *atlas->pages[static_cast<std::size_t>(run.page)]->texture.texture;
        page.enable();
        page.bind();
        quads->draw_arrays(GL_TRIANGLES, run.first, run.count);
        page.disable();
    }
    if (field && programs_ != nullptr)
        programs_->enable_fragment_program(previous_mode);
    glTranslatef(-x, -y, 0);
}

bool font_manager::prepare_page(const std::shared_ptr<glyph_atlas>& atlas, std::int32_t page)
{
    if (!atlas || page < 0 || static_cast<std::size_t>(page) >= atlas->pages.size())
        return false;
    // Asked before the upload, which may create the atlas's first texture; asked afterwards it
    // would always be true and the atlas would never be listed.
    const bool had_texture = std::any_of(atlas->pages.begin(), atlas->pages.end(),
                                         [](const auto& each) { return static_cast<bool>(each->texture.texture); });
    if (!upload_atlas_page(*atlas, *atlas->pages[static_cast<std::size_t>(page)]))
        return false;
    if (!had_texture)
        uploaded_.push_back(atlas);
    // Zero means no hook yet; without a hooks instance the next page prepared tries again.
    if (context_hook_ == 0)
        if (gl::gl_hooks* hooks = gl::gl_hooks::instance())
            context_hook_ = hooks->add_hook(gl::gl_hooks::event_context_destroy,
                                            [this](std::uint32_t) { release_textures_of_current_context(); });
    return true;
}

void font_manager::release_textures_of_current_context()
{
    // The callback's argument is ignored, so the context being destroyed must be the current one
    // when the hook runs.
    const std::uint64_t current = gl::gl_context::get_current_context_id();
    // The predicate releases textures as it goes and drops an atlas that has none left in another
    // context. With pages in contexts 3 and 5, the end of 3 keeps the atlas listed and the end of
    // 5 removes it.
    std::erase_if(uploaded_, [current](const std::weak_ptr<glyph_atlas>& weak) {
        const std::shared_ptr<glyph_atlas> atlas = weak.lock();
        if (!atlas)
            return true;
        bool elsewhere = false;
        for (const auto& page : atlas->pages) {
            if (!page->texture.texture)
                continue;
            if (page->texture.context_id == current)
                release_atlas_texture(page->texture);
            else
                elsewhere = true;
        }
        return !elsewhere;
    });
}

void font_manager::clear()
{
    // Pointers from get_font dangle after this. The list of uploaded atlases stays, so an atlas
    // still held by a laid-out text gives up its textures when their context goes.
    fonts_.clear();
    atlases_.clear();
    reported_families_.clear();
}

}  // namespace kelo
