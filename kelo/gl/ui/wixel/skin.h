#pragma once

#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/skin_table.h"
#include "kelo/picture.h"
#include "kelo/rate_limiter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>

namespace kelo::wixel {

// Which file each skin key was registered with, whether or not the file
// was there, and whether its missing texture is still to be reported. One
// registry serves the whole process and outlives reloads, so a missing
// image is reported once per run. Main thread only.
class skin_names {
public:
    struct entry {
        bool report_pending = true;
        std::string file_name;
    };

    // The registry that skins use unless given their own.
    static skin_names& process();

    // Adds the key with its report pending; a known key keeps its entry.
    void add(int key, const std::string& file_name);
    bool contains(int key) const { return entries_.count(key) != 0; }
    // The file name of a pending report, which is taken: true once per key,
    // and never for a key without a name.
    bool take_report(int key, std::string& file_name);
    const entry* find(int key) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::map<int, entry> entries_;
};

// The skin textures every item draws its frame, buttons and icons with:
// PNG images of the skin folder, one per skin type and state (see
// skin_table). Items ask for the state they are in; hover and selected fall
// back to the free image where a type has none of its own. A missing folder
// or image leaves its key without texture and the item draws plainer.
// Textures are made and released on the GL thread; lookups of a folder
// whose images are all missing make no GL call.
class skin {
public:
    // Milliseconds of the system clock, for the rate of the unknown-type warning.
    using clock = std::function<std::int64_t()>;

    explicit skin(skin_names& names = skin_names::process(), clock now_ms = {});
    virtual ~skin();
    skin(const skin&) = delete;
    skin& operator=(const skin&) = delete;

    // Starts decoding the table's images from the folder on a thread of its
    // own: decoding is most of a skin's loading and needs no GL, so it runs
    // while the window and its GL context are made. init_textures of the
    // same folder takes the images from it.
    void preload(const std::string& folder);
    // Forgets every texture and registers every row of the table from the folder.
    void init_textures(const std::string& folder);
    // Registers the file's name under the key, then loads the image when the
    // file exists and stores it as a tiled texture of that many tiles.
    void set_image(const std::string& path, int type, int state, int tile_count);
    // Stores a valid texture under the type, state and variant, and frees
    // the one it replaces (with a contract report: a key is loaded once).
    // A null or invalid texture is dropped.
    void set_texture(std::unique_ptr<gl::texture> texture, int type, int state, int variant = 0);
    // The texture of the type and state (state 2 or 3 without an image of
    // its own: the free one). True with no texture for the types drawn
    // without one; false when there is none to draw, after a warning the
    // first time a registered key is asked for, or at most every 10 s for a
    // type the table does not know.
    bool get_texture(gl::texture*& out, int type, int state, int variant = 0);
    // get_texture's texture, null when there is none.
    gl::texture* get_texture(int type, int state);
    // Frees every texture; the name registry keeps its entries.
    void clear();

    const std::string& get_folder() const { return folder_; }
    int get_tile_count() const { return tile_count_; }
    std::size_t get_texture_count() const;

private:
    // The images a preload decoded, by path: none for a missing file, one
    // without pixels for a file that could not be read.
    using decoded_images = std::map<std::string, picture_rgba>;

    // The preloaded images of the folder (after waiting for them); none
    // without a preload of that folder.
    decoded_images take_preloaded(const std::string& folder);
    // Stores the image as a tiled texture of that many tiles, with mipmaps.
    void upload_image(const picture_rgba& image, int type, int state, int tile_count);
    // False when no texture was stored under the key; else found tells
    // whether the variant has one (then out).
    bool find_texture(int key, int variant, gl::texture*& out, bool& found) const;
    void report_missing(int type, int state);

    std::string folder_;
    std::map<int, std::map<int, std::unique_ptr<gl::texture>>> textures_;
    int tile_count_ = skin_default_tile_count;
    skin_names* names_ = nullptr;
    clock now_ms_;
    rate_limiter unknown_type_limiter_{10000};
    std::string preload_folder_;
    std::future<decoded_images> preloaded_;
};

}  // namespace kelo::wixel
