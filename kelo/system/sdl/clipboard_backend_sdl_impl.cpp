/*
 * Serves the program's clipboard through SDL, converting between SDL's UTF-8 and the program's
 * Windows-1252 text in both directions. Call open() first: it takes the hold on SDL's video that
 * the other calls rely on.
 */
#include "kelo/system/clipboard_backend.h"

#include "kelo/system/sdl/sdl_video.h"
#include "kelo/text_encoding.h"

#include <SDL.h>

namespace kelo {

namespace {

// SDL's clipboard lives in its video subsystem, held while the backend lives.
class sdl_clipboard_backend final : public clipboard_backend {
public:
    bool open() override
    {
        // An unusable reference is replaced, so a later open() tries again after a failure.
        if (!video_ || !video_->is_usable())
            video_.emplace();
        return video_->is_usable();
    }

    std::optional<std::string> get_text() override
    {
        if (!SDL_HasClipboardText())
            return std::nullopt;
        char* text = SDL_GetClipboardText();
        if (!text)
            return std::nullopt;
        std::string result = text_encoding::utf8_to_windows_1252(text);
        // SDL allocated the text, so SDL must free it.
        SDL_free(text);
        // Empty text counts as no text.
        if (result.empty())
            return std::nullopt;
        return result;
    }

    void empty() override { SDL_SetClipboardText(""); }

    bool set_text(const std::string& text) override
    {
        return SDL_SetClipboardText(text_encoding::windows_1252_to_utf8(text).c_str()) == 0;
    }

private:
    std::optional<sdl::video_reference> video_;
};

}  // namespace

std::unique_ptr<clipboard_backend> make_system_clipboard_backend()
{
    return std::make_unique<sdl_clipboard_backend>();
}

}  // namespace kelo
