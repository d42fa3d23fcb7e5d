#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kelo {

// The system clipboard as the clipboard manager uses it: plain text in the
// program's 8-bit encoding.
class clipboard_backend {
public:
    virtual ~clipboard_backend() = default;

    // False when the clipboard cannot be reached now; nothing else is asked then.
    virtual bool open() = 0;
    // The text on the clipboard; none when it holds no text.
    virtual std::optional<std::string> get_text() = 0;
    // Removes what the clipboard holds.
    virtual void empty() = 0;
    // Puts the text there; false when it could not.
    virtual bool set_text(const std::string& text) = 0;
};

// The platform's clipboard.
std::unique_ptr<clipboard_backend> make_system_clipboard_backend();

}  // namespace kelo
