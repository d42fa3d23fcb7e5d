#pragma once

namespace kelo::cursor_id {

// The toolkit names cursors by their Windows ids.
inline constexpr int arrow = 32512;
inline constexpr int text_beam = 32513;
inline constexpr int wait = 32514;
inline constexpr int cross = 32515;
inline constexpr int up_arrow = 32516;
inline constexpr int size_nw_se = 32642;
inline constexpr int size_ne_sw = 32643;
inline constexpr int size_w_e = 32644;
inline constexpr int size_n_s = 32645;
inline constexpr int size_all = 32646;
inline constexpr int no = 32648;
inline constexpr int hand = 32649;
inline constexpr int app_starting = 32650;
inline constexpr int help = 32651;

// True for the ids the system provides; any other id names a cursor of the
// program's own.
constexpr bool is_system_cursor(int id)
{
    return (id >= arrow && id <= up_arrow) || (id >= size_nw_se && id <= help && id != 32647);
}

}  // namespace kelo::cursor_id
