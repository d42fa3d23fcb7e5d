#include "kelo/system/system_tools.h"

#include "kelo/log_stream.h"
#include "kelo/system/cursor_ids.h"
#include "kelo/system/sdl/sdl_video.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <set>

namespace kelo {

namespace {

std::optional<SDL_SystemCursor> system_cursor_of(int id)
{
    switch (id) {
    case cursor_id::arrow: return SDL_SYSTEM_CURSOR_ARROW;
    case cursor_id::text_beam: return SDL_SYSTEM_CURSOR_IBEAM;
    case cursor_id::wait: return SDL_SYSTEM_CURSOR_WAIT;
    case cursor_id::cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case cursor_id::size_nw_se: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case cursor_id::size_ne_sw: return SDL_SYSTEM_CURSOR_SIZENESW;
    case cursor_id::size_w_e: return SDL_SYSTEM_CURSOR_SIZEWE;
    case cursor_id::size_n_s: return SDL_SYSTEM_CURSOR_SIZENS;
    case cursor_id::size_all: return SDL_SYSTEM_CURSOR_SIZEALL;
    case cursor_id::no: return SDL_SYSTEM_CURSOR_NO;
    case cursor_id::hand: return SDL_SYSTEM_CURSOR_HAND;
    case cursor_id::app_starting: return SDL_SYSTEM_CURSOR_WAITARROW;
    // The up arrow and the help cursor have no SDL counterpart.
    case cursor_id::up_arrow:
    case cursor_id::help: return SDL_SYSTEM_CURSOR_ARROW;
    default: return std::nullopt;
    }
}

}  // namespace

// Cursors made once per shape and kept; SDL's video is held while any exists.
struct system_tools::cursor_state {
    std::optional<sdl::video_reference> video;
    std::map<SDL_SystemCursor, SDL_Cursor*> cursors;
    std::set<int> reported_ids;
    std::set<SDL_SystemCursor> reported_shapes;

    bool ensure_video()
    {
        if (!video)
            video.emplace();
        if (!video->is_usable()) {
            // Try again on a later call: a display may come.
            video.reset();
            return false;
        }
        return true;
    }

    // A shape SDL cannot make or show is said once, with SDL's word and the
    // driver: on one that draws nowhere no display answered the program.
    void report_failure(SDL_SystemCursor shape, int id)
    {
        if (reported_shapes.insert(shape).second)
            WARNING.module("system") << "the cursor " << id << " cannot be shown on SDL's video driver \""
                                     << outside_text(sdl::current_video_driver()) << "\": " << sdl::last_error();
    }

    ~cursor_state()
    {
        for (const auto& entry : cursors)
            SDL_FreeCursor(entry.second);
    }
};

system_tools::system_tools() : cursors_(std::make_unique<cursor_state>()) {}

system_tools::~system_tools() = default;

key_modifiers_state system_tools::get_modifier_keys()
{
    const SDL_Keymod held = SDL_GetModState();
    key_modifiers_state state;
    state.ctrl = (held & KMOD_CTRL) != 0;
    state.alt = (held & KMOD_ALT) != 0;
    state.shift = (held & KMOD_SHIFT) != 0;
    return state;
}

void system_tools::set_cursor_shape(int id)
{
    std::optional<SDL_SystemCursor> shape = system_cursor_of(id);
    if (!shape) {
        // The program ships no cursors of its own: such an id shows the arrow.
        if (cursors_->reported_ids.insert(id).second)
            WARNING.module("system") << "no cursor " << id << " in this program, the arrow is shown instead";
        shape = SDL_SYSTEM_CURSOR_ARROW;
    }
    if (!cursors_->ensure_video())
        return;
    SDL_Cursor*& cursor = cursors_->cursors[*shape];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(*shape);
    if (cursor)
        SDL_SetCursor(cursor);
    // SDL refuses a cursor it does not know of only through its error.
    if (!cursor || SDL_GetCursor() != cursor)
        cursors_->report_failure(*shape, id);
}

void system_tools::set_cursor_position(int x, int y, std::uint32_t window_id)
{
    if (!cursors_->ensure_video())
        return;
    SDL_Window* window = window_id != 0 ? SDL_GetWindowFromID(window_id) : nullptr;
    SDL_WarpMouseInWindow(window, x, y);
}

void system_tools::hide_cursor()
{
    if (cursors_->ensure_video())
        SDL_ShowCursor(SDL_DISABLE);
}

void system_tools::show_cursor()
{
    if (cursors_->ensure_video())
        SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace kelo
