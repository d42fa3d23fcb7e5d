#include "libs/zandor_monitoring/application.h"

#include "kelo/directory_registry.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/mouse_data.h"
#include "kelo/gl/ui/wixel/ui_platform.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/log_manager.h"
#include "kelo/log_stream.h"
#include "kelo/string_utils.h"
#include "kelo/system/platform.h"
#include "kelo/system/system_tools.h"
#include "kelo/system/win32_messages.h"
#include "libs/zandor_monitoring/frame_loop.h"
#include "libs/zandor_monitoring/program_icon.h"
#include "libs/zandor_monitoring/screen_list.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace kelo {

namespace {

// Mouse record kinds.
constexpr std::int32_t mouse_press = 0;
constexpr std::int32_t mouse_release = 1;
constexpr std::int32_t mouse_drag = 3;

std::string skin_folder()
{
    directory_registry* registry = directory_registry::instance();
    return registry != nullptr ? registry->get_directory(directory_registry::skin_key) : std::string();
}

}  // namespace

application::application(app_platform& platform, std::unique_ptr<program_view> view)
    : named_object("interface"), platform_(platform), view_(std::move(view))
{
    if (!view_)
        view_ = make_program_view();
    load_config();
    // A missing or bad logo leaves the picture empty: the About box shows no logo.
    picture<4>::load_png(make_path(skin_folder(), logo_file, ""), logo_, false);
}

application::~application()
{
    // What the program cost in drawing over its run.
    if (first_frame_logged_)
        INFO << frames_drawn_ << " frames drawn";
    save_config();
    logo_texture_.delete_data();
    view_.reset();
}

void application::on_close()
{
    save_config();
}

bool application::start(std::string& error)
{
    name_ = program_name;
    // The skin's images and the default font's glyphs are made on threads
    // of their own while the window and its GL context are made.
    if (wixel::wixel_interface* ui = wixel::wixel_interface::instance())
        ui->preload(skin_folder());
    window_ = platform_.create_window(name_, start_rect, skin_folder(), error);
    if (window_)
        noticed_ = window_size();
    if (!window_)
        return false;

    const picture<4> icon = window_icon(icon_file);
    window_->set_title(name_);
    window_->set_icon(icon.get_pixels(), static_cast<int>(icon.get_width()), static_cast<int>(icon.get_height()));

    wixel::wixel_interface* ui = wixel::wixel_interface::instance();
    if (ui == nullptr) {
        error = "the user interface is not available";
        return false;
    }
    ui->set_callback([this](wixel::event& e) { wixel_event(e); });
    ui->set_mouse_callback([this](wixel::mouse_data& mouse) { wixel_mouse_event(mouse); });

    fill_gui();

    ui->set_window_offset(0, 0);
    ui->set_zoom(1.0f);
    // Top containers no longer snap to each other when dragged.
    ui->set_snap_distance(0);
    ui->set_window_selection(false);
    ui->set_visual_transparency(1.0f);
    ui->set_visual_color_1({0.9333, 0.1529, 0.1568, 1.0});
    ui->set_visual_color_2({1.0, 0.4156, 0.2235, 1.0});
    add_quit_shortcut();
    update_screens();
    return true;
}

void application::tick()
{
    const bool changed = settle();
    update_screens();
    if (!window_)
        return;
    // Only a frame something asked for is drawn: at rest the window costs nothing.
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    if (ui != nullptr && changed)
        ui->request_frame();
    // Out of sight, the request waits for the window to be shown again.
    if (!window_->is_shown() || (ui != nullptr && !ui->frame_wanted()))
        return;
    window_->render();
    platform_.end_frame();
    ++frames_drawn_;
    if (!first_frame_logged_) {
        // How long a user looks at an empty window.
        first_frame_logged_ = true;
        INFO << "first frame drawn " << static_cast<long long>(platform::get_process_age_ms()) << " ms after launch";
    }
}

bool application::settle()
{
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    bool changed = false;
    unsettled_ = false;
    for (int round = 0; round < settle_rounds; ++round) {
        // What the events change is laid out before the frame that shows it,
        // not in a frame after it.
        const bool delivered = ui != nullptr && ui->queued_event_count() > 0;
        if (delivered)
            ui->throw_all_events();
        bool round_changed = view_->update();
        round_changed = fit_window() || round_changed;
        if (!delivered && !round_changed) {
            // Settled: a round after changes found none left.
            unsettled_ = false;
            return changed;
        }
        changed = changed || round_changed;
        unsettled_ = round_changed || (ui != nullptr && ui->queued_event_count() > 0);
    }
    // A last round that only delivered events which changed nothing and
    // queued none leaves the layout settled.
    if (!unsettled_)
        return changed;
    if (!settle_limit_logged_) {
        // Once: a view that changes at every update would say it every frame.
        settle_limit_logged_ = true;
        WARNING << "a frame is drawn before its layout settled: still changing in the last of " << settle_rounds
                << " rounds of settling";
    }
    return changed;
}

std::uint32_t application::rest_ms() const
{
    const std::uint32_t rest = interface_rest_ms();
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    if (!pull_due_ || ui == nullptr)
        return rest;
    // A pull let go that still waits for answers is taken up when the wait ends.
    const std::uint64_t now = ui->platform().now_ms();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(rest, *pull_due_ > now ? *pull_due_ - now : 0));
}

std::uint32_t application::interface_rest_ms() const
{
    // What is left unsettled is taken up by the next tick, as soon as the budget allows.
    if (unsettled_)
        return 0;
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    if (ui == nullptr)
        return rest_until_message;
    if (window_ && !window_->is_shown()) {
        // Events still waiting are delivered by a tick, seen or not; a
        // frame waits for the message that shows the window again.
        return ui->queued_event_count() > 0 ? 0 : rest_until_message;
    }
    const std::optional<std::uint64_t> due = ui->time_to_frame_ms();
    if (!due)
        return rest_until_message;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(*due, rest_until_message - 1));
}

bool application::fit_window()
{
    wixel::container* top = top_widget();
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    const wixel::item* view = ui != nullptr ? ui->get_item(view_base_id, wixel::item_type::widget) : nullptr;
    if (top == nullptr || view == nullptr || !window_)
        return false;
    // Taken before anything is asked: a notice answers only what was asked before it.
    const size_news news = take_answers(window_->take_size_notices());
    bool from_outside = news == size_news::from_outside;
    if (view_->grip_held()) {
        if (news != size_news::none)
            given_while_held_ = from_outside;
        if (from_outside) {
            // While its grip is held the view follows the pointer, whatever
            // the window system gives: the window is asked again for the
            // view's size.
            from_outside = false;
            asked_.reset();
        }
    } else if (std::exchange(given_while_held_, false) && news == size_news::none) {
        // Let go: a last move read with the release is asked for, as each
        // move of the pull is. Then the size the window was held at is its
        // own, as a size from outside is, and what the pull asked for no
        // longer waits: a late grant of it changes the window, and the view
        // takes its height.
        if (view_laid_out_ != view->size()) {
            top->set_auto_resize(true);
            ask_for_size(top->size());
        }
        waiting_.clear();
        from_outside = true;
    }
    from_outside = pull_answered(*view) || from_outside;
    const wixel::extent given = window_size();
    if (!from_outside && view_laid_out_ == view->size() && window_laid_out_ == given)
        return false;
    const wixel::extent before = top->size();
    const wixel::extent view_before = view->size();
    // The top widget's own size around the view is the size to ask for.
    top->set_auto_resize(true);
    bool asked = false;
    if (from_outside)
        take_given_height(*top, *view, given);
    else
        asked = ask_for_size(top->size());
    // What the window system gave counts, asked for or not: a tiling window
    // manager keeps its own size, and asking again would fight it. The bar
    // and its buttons then span the window, and scroll bars reach what does
    // not fit.
    const wixel::extent laid = window_size();
    if (top->size() != laid)
        top->set_size(laid.width, laid.height);
    view_laid_out_ = view->size();
    window_laid_out_ = laid;
    return asked || top->size() != before || view->size() != view_before;
}

bool application::pull_answered(const wixel::item& view)
{
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    const std::uint64_t now = ui != nullptr ? ui->platform().now_ms() : 0;
    if (view_->grip_held()) {
        grip_was_held_ = true;
        pull_due_.reset();
        return false;
    }
    if (std::exchange(grip_was_held_, false))
        pull_due_ = now + pull_answer_wait_ms;
    // The view's last size is asked for first: a move read with the release.
    if (!pull_due_ || view_laid_out_ != view.size() || (!waiting_.empty() && now < *pull_due_))
        return false;
    // Whatever the answers were and in whatever order they came (grants,
    // clamps, refusals told as the size the window has, late grants of
    // older requests), the window's size is the one it was last told, and
    // an answer still to come is a size from outside.
    pull_due_.reset();
    waiting_.clear();
    return true;
}

void application::take_given_height(wixel::container& top, const wixel::item& view, const wixel::extent& given)
{
    std::int32_t room = given.height - (top.size().height - view.size().height);
    // A window narrower than the view shows the top widget's scroll bar along its foot.
    if (given.width < top.size().width)
        room -= wixel::container::scroll_bar_room;
    view_->take_height(room);
    // The view's size now is the window's: nothing to ask for.
    asked_ = top.size();
}

application::size_news application::take_answers(const std::vector<desktop_size>& notices)
{
    size_news news = size_news::none;
    for (const desktop_size& notice : notices) {
        const wixel::extent size{notice.width, notice.height};
        // The size the window has, told again (a refusal, a manager's own
        // notice after the server's, a move), changes nothing.
        if (size == std::exchange(noticed_, size))
            continue;
        // A size asked for answers that request and every one before it,
        // which a manager answers first or skips. Any other is the window
        // system's own (a manager's clamp or tile, another program's), and
        // no request waits for an answer any more.
        const auto granted = std::find(waiting_.begin(), waiting_.end(), size);
        const bool from_outside = granted == waiting_.end();
        waiting_.erase(waiting_.begin(), from_outside ? waiting_.end() : granted + 1);
        news = from_outside ? size_news::from_outside : size_news::granted;
    }
    return news;
}

bool application::ask_for_size(const wixel::extent& wanted)
{
    if (asked_ == wanted)
        return false;
    asked_ = wanted;
    if (window_size() == wanted && waiting_.empty())
        return false;
    if (waiting_.size() == max_waiting)
        waiting_.pop_front();
    waiting_.push_back(wanted);
    window_->resize_to(wanted.width, wanted.height);
    return true;
}

wixel::extent application::window_size() const
{
    const window_rect rect = window_->get_rect();
    return {rect.width, rect.height};
}

void application::wixel_event(wixel::event& e)
{
    switch (e.id) {
    case top_widget_id:
        if (e.event_type == wixel::event_kind::closed) {
            show_quit_box();
            // Closing the widget never hides the program.
            if (wixel::container* top = top_widget())
                top->show();
        } else if (e.event_type == wixel::event_kind::collapsed) {
            if (window_)
                window_->minimize();
            if (wixel::container* top = top_widget())
                top->restore();
        }
        return;
    case quit_box_id:
        show_quit_box();
        return;
    case quit_id:
        if (e.i_value != 0)
            platform_.post_quit(0);
        return;
    case save_config_id:
        save_config();
        return;
    case open_log_id:
        if (log_manager* logs = log_manager::instance())
            platform_.open_with_desktop(logs->get_log_file_path());
        return;
    case about_id:
        about();
        return;
    default:
        view_->wixel_event(e);
        return;
    }
}

void application::wixel_mouse_event(wixel::mouse_data& mouse)
{
    if (mouse.item_id != top_widget_id)
        return;
    wixel::container* top = top_widget();
    if (top == nullptr || !window_)
        return;

    // The record's point is in the window as it stood when the record was
    // made; records that waited behind a move would misplace the window.
    // The pointer's desktop point at that moment is the measure.
    const desktop_point pointer = platform_.pointer_at_message();
    const int bar_height = top->bar_size().height;
    switch (mouse.action) {
    case mouse_press:
        drag_.end();
        if (window_drag::starts_drag(mouse.button, mouse.y, bar_height))
            drag_.begin(pointer, window_->get_rect());
        return;
    case mouse_release:
        // The release's own point ends the drag: the desktop may have
        // dropped the last move, or the pointer moved after it.
        if (drag_.is_active())
            follow_drag(pointer, bar_height);
        drag_.end();
        return;
    case mouse_drag:
        if (drag_.is_active())
            follow_drag(pointer, bar_height);
        return;
    default:
        return;
    }
}

void application::follow_drag(const desktop_point& pointer, int bar_height)
{
    const window_rect to =
        window_drag::keep_bar_reachable(drag_.moved_to(pointer), bar_height, platform_.get_screens());
    if (drag_.take_request(to))
        window_->move_to({to.x, to.y});
}

void application::message_coming(std::uint32_t message)
{
    switch (message) {
    case wm_lbuttondown:
    case wm_lbuttondblclk:
    case wm_rbuttondown:
    case wm_rbuttondblclk:
    case wm_mbuttondown:
    case wm_mbuttondblclk:
        update_screens();
        break;
    default:
        break;
    }
}

void application::update_screens()
{
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    if (ui == nullptr || !window_)
        return;
    std::vector<window_rect> screens = platform_.get_screens();
    const window_rect rect = window_->get_rect();
    if (screens_set_ && screens == screens_ && rect.x == screens_window_.x && rect.y == screens_window_.y)
        return;
    ui->set_screens(window_screens(screens, rect));
    screens_ = std::move(screens);
    screens_window_ = rect;
    screens_set_ = true;
}

wixel::container* application::top_widget() const
{
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    if (ui == nullptr)
        return nullptr;
    return dynamic_cast<wixel::container*>(ui->get_item(top_widget_id, wixel::item_type::widget));
}

void application::load_config()
{
    // Nothing is read: opening it only checks that it is there.
    if (std::FILE* file = system_tools::open_file(config_file, "rb"))
        std::fclose(file);
}

void application::save_config()
{
    // Rewritten empty.
    if (std::FILE* file = system_tools::open_file(config_file, "wb"))
        std::fclose(file);
}

}  // namespace kelo
