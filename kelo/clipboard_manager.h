#pragma once

#include "kelo/clipboard_data.h"
#include "kelo/singleton.h"
#include "kelo/system/clipboard_backend.h"

#include <memory>

namespace kelo {

// Exchanges data with the system clipboard; only plain text reaches the
// system. Used from the main thread only: it has no lock of its own.
class clipboard_manager : public singleton<clipboard_manager> {
public:
    // The program's own clipboard format. Only named: nothing is exchanged in it.
    static constexpr const char* format_name = "KELO_CLIPBOARD_FORMAT";

    // Reads the clipboard: text there replaces the current data; otherwise,
    // or when the clipboard cannot be reached, the current data stays.
    const clipboard_data& get_data();
    // Keeps the data as current and writes it: the clipboard is emptied, then
    // receives the text of text data when that text is not empty.
    void set_data(const clipboard_data& data);

    // Replaces the system clipboard (tests).
    void set_backend(std::unique_ptr<clipboard_backend> backend);

private:
    friend class singleton<clipboard_manager>;
    clipboard_manager();
    ~clipboard_manager();

    clipboard_data current_data_ = clipboard_data::make_empty();
    std::unique_ptr<clipboard_backend> backend_;
};

}  // namespace kelo
