/*
 * Pairs the system clipboard with a kept copy, which still serves when the clipboard cannot be
 * opened.
 */
#include "kelo/clipboard_manager.h"

namespace kelo {

clipboard_manager::clipboard_manager() : backend_(make_system_clipboard_backend()) {}

clipboard_manager::~clipboard_manager() = default;

const clipboard_data& clipboard_manager::get_data()
{
    if (!backend_ || !backend_->open())
        return current_data_;
    // Each successful read builds new data, so the id changes even when the text is the same.
    if (auto text = backend_->get_text())
        current_data_ = clipboard_data::from_text(*text);
    return current_data_;
}

void clipboard_manager::set_data(const clipboard_data& data)
{
    current_data_ = data;
    if (!backend_ || !backend_->open())
        return;
    // Emptied before the type check, so data that is not text still clears the old text.
    backend_->empty();
    if (data.type != clipboard_data::text_type)
        return;
    const std::string text = data.get_text();
    if (!text.empty())
        backend_->set_text(text);
}

void clipboard_manager::set_backend(std::unique_ptr<clipboard_backend> backend)
{
    backend_ = std::move(backend);
}

}  // namespace kelo
