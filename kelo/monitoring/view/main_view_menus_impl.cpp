#include "kelo/monitoring/view/main_view.h"

namespace kelo::monitoring {

// Menus are not in the toolkit yet: the column drop-down keeps its title.
void main_view::rebuild_column_menu(wixel::container&) {}

}  // namespace kelo::monitoring
