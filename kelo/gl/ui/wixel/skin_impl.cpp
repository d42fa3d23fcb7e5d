/*
 * Loads the skin's images into GL textures and hands them out by type, state and variant. preload
 * may decode the files on another thread; init_textures then takes those images, or reads from
 * disk what is not among them, and uploads them, so it needs a current GL context and preload does
 * not. get_texture falls back from hover and selected to the free image. Misses go through
 * skin_names, which remembers a key's file name and whether it was reported.
 */
#include "kelo/gl/ui/wixel/skin.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"
#include "kelo/picture.h"
#include "kelo/string_utils.h"
#include "kelo/system/system_tools.h"
#include "kelo/timing/time.h"

#include <utility>

namespace kelo::wixel {

skin_names& skin_names::process()
{
    static skin_names names;
    return names;
}

void skin_names::add(int key, const std::string& file_name)
{
    // try_emplace leaves an existing entry as it is, so loading the skin again neither renames a
    // key nor makes a report already given due again.
    entries_.try_emplace(key, entry{true, file_name});
}

bool skin_names::take_report(int key, std::string& file_name)
{
    const auto found = entries_.find(key);
    if (found == entries_.end() || !found->second.report_pending || found->second.file_name.empty())
        return false;
    found->second.report_pending = false;
    file_name = found->second.file_name;
    return true;
}

const skin_names::entry* skin_names::find(int key) const
{
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

skin::skin(skin_names& names, clock now_ms) : names_(&names), now_ms_(std::move(now_ms))
{
    if (!now_ms_)
        now_ms_ = [] { return static_cast<std::int64_t>(get_system_time_ms()); };
}

skin::~skin()
{
    clear();
}

void skin::preload(const std::string& folder)
{
    // Without this the new task would start while the earlier one still decodes, as the assignment
    // below waits for the old future only after the launch.
    if (preloaded_.valid())
        preloaded_.wait();
    preload_folder_ = folder;
    // The folder is captured by value, as the task outlives this call, and the task touches no
    // member of the skin.
    preloaded_ = std::async(std::launch::async, [folder] {
        decoded_images images;
        for (const skin_row& row : skin_table) {
            const std::string path = make_path(folder, row.file, std::string());
            if (images.count(path) != 0 || !system_tools::file_exists(path))
                continue;
            // A file that cannot be read is kept without pixels: it was
            // reported once here and is not read again.
            picture_rgba image;
            picture_rgba::load_png(path, image, false);
            images.emplace(path, std::move(image));
        }
        return images;
    });
}

skin::decoded_images skin::take_preloaded(const std::string& folder)
{
    if (!preloaded_.valid())
        return {};
    // Waits for a decode still running, and get empties the future: the images serve one
    // init_textures, and a later one reads from disk.
    decoded_images images = preloaded_.get();
    if (folder != preload_folder_)
        return {};
    return images;
}

void skin::init_textures(const std::string& folder)
{
    clear();
    folder_ = folder;
    const decoded_images preloaded = take_preloaded(folder);
    for (const skin_row& row : skin_table) {
        const int tile_count = row.file == skin_grid_color_file ? 1 : tile_count_;
        const std::string path = make_path(folder_, row.file, std::string());
        const auto decoded = preloaded.find(path);
        // Nothing was preloaded for this path, perhaps because the file was not there then, so the
        // disk is tried now.
        if (decoded == preloaded.end()) {
            set_image(path, row.type, row.state, tile_count);
            continue;
        }
        names_->add(skin_key(row.type, row.state), extract_file_name(path, true));
        if (decoded->second.get_pixels() != nullptr)
            upload_image(decoded->second, row.type, row.state, tile_count);
    }
}

void skin::set_image(const std::string& path, int type, int state, int tile_count)
{
    // Registered before the file is looked for, so that report_missing can name it when it is
    // absent.
    names_->add(skin_key(type, state), extract_file_name(path, true));
    if (!system_tools::file_exists(path))
        return;

    picture_rgba image;
    if (!picture_rgba::load_png(path, image, false) || image.get_pixels() == nullptr)
        return;
    upload_image(image, type, state, tile_count);
}

void skin::upload_image(const picture_rgba& image, int type, int state, int tile_count)
{
    auto texture = std::make_unique<gl::texture_tiled>(true);
    texture->set_tile_count(static_cast<std::uint32_t>(tile_count));
    texture->allocate(static_cast<std::int32_t>(image.get_width()), static_cast<std::int32_t>(image.get_height()),
                      image.get_pixels(), GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
    gl::gl_assert("kelo/gl/ui/wixel/skin", __LINE__);
    if (!texture->is_valid())
        return;
    // Skin images are drawn well below their size: mipmaps keep them smooth.
    texture->upload_mipmaps(image.get_pixels(), static_cast<std::int32_t>(image.get_width()),
                            static_cast<std::int32_t>(image.get_height()));
    const std::uint32_t name = texture->get_texture_id();
    // The function is null where the driver lacks direct state access; the texture is then bound
    // to set its filters, and the target is left with no texture bound.
    if (glTextureParameteri != nullptr) {
        glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    set_texture(std::move(texture), type, state, 0);
}

void skin::set_texture(std::unique_ptr<gl::texture> texture, int type, int state, int variant)
{
    // Refused before textures_ is touched: an empty slot would make find_texture report the key as
    // known and stop the fallback to the free image.
    if (!texture || !texture->is_valid())
        return;
    auto& variants = textures_[skin_key(type, state)];
    auto& slot = variants[variant];
    KELO_ASSERT(slot == nullptr, "skin::set_texture : texture already exists");
    // The old texture goes now: a reload or a second registration must not
    // keep GL textures nobody can reach.
    slot = std::move(texture);
}

// Gives two answers: the return value says whether the key has an entry at all, found whether the
// variant is in it. get_texture falls back only on the first, so a hover entry without the wanted
// variant gives null and not the free image.
bool skin::find_texture(int key, int variant, gl::texture*& out, bool& found) const
{
    const auto variants = textures_.find(key);
    if (variants == textures_.end())
        return false;
    const auto texture = variants->second.find(variant);
    found = texture != variants->second.end() && texture->second != nullptr;
    out = found ? texture->second.get() : nullptr;
    return true;
}

bool skin::get_texture(gl::texture*& out, int type, int state, int variant)
{
    out = nullptr;
    // Types meant to have no texture succeed with a null pointer, so true does not promise a
    // texture.
    if (is_no_texture_skin_type(type))
        return true;
    bool found = false;
    if (find_texture(skin_key(type, state), variant, out, found))
        return found;
    const bool falls_back = state == skin_state_hover || state == skin_state_selected;
    if (falls_back && find_texture(skin_key(type, skin_state_free), variant, out, found))
        return found;
    report_missing(type, state);
    return false;
}

gl::texture* skin::get_texture(int type, int state)
{
    gl::texture* texture = nullptr;
    get_texture(texture, type, state);
    return texture;
}

void skin::report_missing(int type, int state)
{
    // A state without a row of its own was looked up as the free image: its
    // file is the one to name.
    int key = skin_key(type, state);
    if (!names_->contains(key) && state != skin_state_free)
        key = skin_key(type, skin_state_free);
    if (names_->contains(key)) {
        std::string file_name;
        if (names_->take_report(key, file_name))
            WARNING << "Could not find texture for skin : " << type << " (" << file_name << ")";
        return;
    }
    // An unknown type has no entry to mark as reported, so only the limiter holds back its
    // repeats.
    log_rate_limited(unknown_type_limiter_, log_level::warning,
                     "Skin type " + std::to_string(type) + " could not be found in the list of available skins!",
                     now_ms_());
}

void skin::clear()
{
    textures_.clear();
}

std::size_t skin::get_texture_count() const
{
    std::size_t count = 0;
    for (const auto& [key, variants] : textures_)
        count += variants.size();
    return count;
}

}  // namespace kelo::wixel
