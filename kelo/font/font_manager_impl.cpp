#include "kelo/font/font_manager.h"

#include "kelo/font/font_lookup.h"
#include "kelo/log_stream.h"
#include "kelo/string_utils.h"
#include "kelo/system/system_tools.h"

namespace kelo {

namespace {

bool has_font_extension(const std::string& family)
{
    const std::string lower = string_utils::to_lower(family);
    for (const char* extension : {".otf", ".otc", ".ttf", ".ttc"})
        if (lower.find(extension) != std::string::npos)
            return true;
    return false;
}

}  // namespace

font_manager::font_manager() = default;

font_manager::~font_manager() = default;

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
    for (const std::string& name : {file, std::string(fallback_file), std::string(last_resort_file)}) {
        const std::string installed = font_lookup::find_installed_file(name);
        if (!installed.empty())
            return installed;
    }
    return font_lookup::find_installed_family(last_resort_family);
}

const font* font_manager::get_font(const font_desc& desc)
{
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
        std::shared_ptr<glyph_atlas>& shared = atlases_[atlas_key{path, adjusted.size, adjusted.distance_field}];
        if (!shared)
            shared = rasterizer_.rasterize(path, adjusted.size, adjusted.distance_field);
        atlas = shared;
    }
    std::unique_ptr<font>& entry = fonts_[adjusted];
    if (!atlas) {
        // Without this, every label of the font would silently stay blank.
        if (reported_families_.insert(adjusted.family).second)
            ERROR << "font_manager : cannot load the font \"" << adjusted.family << "\" at size " << adjusted.size
                  << (path.empty() ? std::string(" : neither its file nor a fallback font is installed")
                                   : " from " + path);
        return nullptr;
    }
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
    if (!families_listed_) {
        installed_families_ = font_lookup::list_truetype_families();
        families_listed_ = true;
    }
    return installed_families_;
}

void font_manager::clear()
{
    fonts_.clear();
    atlases_.clear();
    reported_families_.clear();
}

}  // namespace kelo
