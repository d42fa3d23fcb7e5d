#include "kelo/monitoring/view/main_view.h"

namespace kelo::monitoring {

// The toolkit has no menus yet: the view is built without them.
void main_view::fill_view_menu(wixel::container&) {}

std::int32_t main_view::fill_actions_menu(wixel::container&)
{
    return 0;
}

std::shared_ptr<wixel::container> main_view::make_row_menu()
{
    return nullptr;
}

void main_view::fill_plot_menu(wixel::container&) {}

void main_view::rebuild_column_menu(wixel::container&) {}

}  // namespace kelo::monitoring
