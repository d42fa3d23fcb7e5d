#pragma once

#include "kelo/font/font.h"
#include "kelo/font/font_desc.h"
#include "kelo/font/font_rasterizer.h"
#include "kelo/font/font_text.h"
#include "kelo/singleton.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace kelo {

class text_program_switch;

// Turns font descriptions into fonts, each rasterised once, and measures
// and draws text with them. In scaled mode (on from the start) every font is
// a distance-field font rasterised at 32 pixels and drawn scaled to the size
// asked for; otherwise every font is plain at its own size. Measuring needs
// no GL; drawing runs with the GL context current. Main thread.
class font_manager : public singleton<font_manager> {
public:
    static constexpr const char* default_font_name = "default_font";
    static constexpr std::int32_t default_font_size = 11;
    static constexpr std::int32_t scaled_raster_size = 32;
    // Used when a family's file is not found.
    static constexpr const char* fallback_file = "tahoma.ttf";
    static constexpr const char* last_resort_file = "DejaVuSans.ttf";
    static constexpr const char* last_resort_family = "DejaVu Sans";

    // The default font's name and size at scale 1, no distance field.
    font_desc get_default_font() const;

    // The font for a description, loaded on first use; null when neither its
    // file nor a fallback can be loaded (an ERROR says so, once per family).
    const font* get_font(const font_desc& desc);
    // 0 without a font.
    std::int32_t get_line_height(const font_desc& desc);
    std::int32_t get_text_width(const std::string& text, const font_desc& desc);
    // font::fit_text with the description's font. Without a font the text
    // is kept, its width is 0 and the result false.
    bool fit_text(const std::string& text, std::int32_t max_width, const font_desc& desc, std::string& out_text,
                  std::int32_t& out_width, const std::string& suffix);

    // Lays the text out, moved for the alignment (text_alignment.h; 6 keeps
    // the position), draws it at (x, y) and returns it for drawing again.
    // Empty, drawing nothing, without a font.
    font_text draw_text(const std::string& text, float x, float y, const font_desc& desc, int alignment);
    // Draws a laid-out text with its top-left origin moved to (x, y), in the
    // current colour. Distance-field text runs the toolkit's distance-field
    // program (see set_program_switch). Nothing for an empty text or while
    // the GL settings hide text.
    void draw_text(const font_text& text, float x, float y);
    // The toolkit's program selection; null draws distance-field text with
    // whatever program is current.
    void set_program_switch(text_program_switch* programs) { programs_ = programs; }

    // The font file a family names: the file in the font folder (the current
    // folder while it is empty), else the installed file of that name, else
    // the fallback files; "" when none is there.
    std::string find_font_file(const std::string& family) const;

    bool is_scaled_mode() const { return scaled_mode_; }
    void set_scaled_mode(bool scaled) { scaled_mode_ = scaled; }
    const std::string& get_font_folder() const { return font_folder_; }
    void set_font_folder(const std::string& folder) { font_folder_ = folder; }
    // The installed TrueType families of regular weight, listed on first use.
    const std::set<std::string>& get_installed_families();

    // Forgets every font; texts laid out with them keep their atlases.
    void clear();

private:
    friend class singleton<font_manager>;
    font_manager();
    ~font_manager();

    using atlas_key = std::tuple<std::string, std::int32_t, bool>;  // file, raster size, distance field

    // Uploads a page on first use in the current context, or the glyphs
    // drawn into it since, and keeps track of it.
    bool prepare_page(const std::shared_ptr<glyph_atlas>& atlas, std::int32_t page);
    // A context is going: its atlas textures go with it, while it is current.
    void release_textures_of_current_context();

    font_rasterizer rasterizer_;
    // Null entries: fonts that could not be had, so they are not tried again.
    std::unordered_map<font_desc, std::unique_ptr<font>, font_desc_hash> fonts_;
    std::map<atlas_key, std::shared_ptr<glyph_atlas>> atlases_;
    std::set<std::string> reported_families_;
    std::string font_folder_;
    bool scaled_mode_ = true;
    bool families_listed_ = false;
    std::set<std::string> installed_families_;
    text_program_switch* programs_ = nullptr;
    // Atlases with a texture somewhere; their textures must not outlive their context.
    std::vector<std::weak_ptr<glyph_atlas>> uploaded_;
    std::uint64_t context_hook_ = 0;
};

}  // namespace kelo
