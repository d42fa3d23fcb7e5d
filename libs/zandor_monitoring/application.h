#pragma once

#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/geometry.h"
#include "kelo/named_object.h"
#include "kelo/picture.h"
#include "kelo/process_end.h"
#include "libs/zandor_monitoring/app_platform.h"
#include "libs/zandor_monitoring/program_view.h"
#include "libs/zandor_monitoring/window_drag.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelo::wixel {
class container;
class item;
class widget;
struct event;
struct mouse_data;
}  // namespace kelo::wixel

namespace kelo {

// The program object: it owns the main window and the monitoring view, builds
// the top widget that fills the window, answers the program's own commands
// (quit, minimise, About, the log file, the settings file) and hands every
// other event to the view. Main thread only.
class application : public named_object {
public:
    static constexpr std::int32_t top_widget_id = 11;
    static constexpr std::int32_t view_base_id = 1000;
    static constexpr const char* program_name = "zandor_monitoring";
    static constexpr window_rect start_rect{120, 120, 1280, 720};
    static constexpr const char* config_file = "qor_zandor_monitoring.config";
    static constexpr const char* logo_file = "qor_logo_white_100x44.png";
    // The window's icon in the working folder, when one is there.
    static constexpr const char* icon_file = "qor.png";
    static constexpr std::int32_t title_bar_height = 20;
    // The most requests for a size that wait for their answers; the oldest
    // is given up for a new one. A window manager that refuses leaves them
    // waiting, and a size from outside that matches one would be taken for
    // its answer.
    static constexpr std::size_t max_waiting = 16;
    // How long a pull let go waits for its answers before the view takes
    // the window's size as it stands: a busy manager answers within it.
    static constexpr std::uint64_t pull_answer_wait_ms = 500;

    // Event ids the application answers.
    static constexpr std::int32_t save_config_id = 3;
    static constexpr std::int32_t quit_box_id = 4;
    static constexpr std::int32_t quit_id = 5;
    static constexpr std::int32_t open_log_id = 7;
    static constexpr std::int32_t about_id = 10;

    // Loads the settings file and the logo of the skin folder (registry key 2).
    application(app_platform& platform, std::unique_ptr<program_view> view);
    ~application() override;
    application(const application&) = delete;
    application& operator=(const application&) = delete;

    void on_close() override;

    // Opens the window, binds the interface's callbacks to this object,
    // builds the GUI and sets the interface's colours and the quit shortcut.
    // False, with the reason in error, when the window cannot be opened.
    bool start(std::string& error);
    // Rounds of settling a frame takes at most: a view that keeps changing
    // must not hold the frame back. The first frame drawn with changes left
    // says so in the log.
    static constexpr int settle_rounds = 4;

    // One frame: the waiting events delivered, the view's update and the
    // window fitted to the view (fit_window), again until nothing changes
    // (at most settle_rounds), the interface's screen list following the
    // screens and the window's place, then, only when something changed or
    // moves and the window is shown, drawing and the textures released
    // during the frame. What is asked for while the window is out of sight
    // is drawn once it is shown again.
    void tick();
    // A window message (its number) is about to be handled. Before a press
    // the interface's screen list is read again: a burst of messages holds
    // the next tick off, and the pull or drag the press begins is bounded
    // by the screens as they are at the press (a desktop switched to since).
    void message_coming(std::uint32_t message);
    // After a tick: how long the program may rest before its next tick when
    // no message comes. 0 while a frame is wanted or changes are left from
    // the last settling; until the interface's next frame is due (a caret's
    // turn, a tooltip's wait, a fade's step); rest_until_message when
    // nothing is due. Nothing else in a tick changes with time alone. While
    // the window is minimised or hidden a frame is no reason to wake: only
    // changes and events left for the next tick are, and the message that
    // shows the window again ends the rest.
    // A pull of the grip let go that waits for its answers is due a tick
    // when the wait ends.
    std::uint32_t rest_ms() const;
    void wixel_event(wixel::event& e);
    void wixel_mouse_event(wixel::mouse_data& mouse);
    // The top widget (made once) and, inside it, the view's container.
    void fill_gui();
    void about();
    // The About box's content; the caller owns it.
    wixel::widget* fill_about();
    void show_quit_box();
    void load_config();
    void save_config();

    // The window outlives the application: main takes it before deleting the
    // application and destroys it after the toolkit's GL objects.
    std::unique_ptr<app_window> take_window() { return std::move(window_); }

    const std::string& get_program_name() const { return name_; }
    app_window* get_window() const { return window_.get(); }
    bool is_dragging() const { return drag_.is_active(); }
    const picture<4>& get_logo() const { return logo_; }
    const gl::texture_rect& get_logo_texture() const { return logo_texture_; }

private:
    // How long the interface may rest: rest_ms without the pull's wait.
    std::uint32_t interface_rest_ms() const;
    // The top widget when it exists.
    wixel::container* top_widget() const;
    // Ctrl+Alt+Shift+Q: quits without asking.
    void add_quit_shortcut();
    // Moves the window by the pointer's travel since the drag's press.
    void follow_drag(const desktop_point& pointer, int bar_height);
    // Delivers what waits, updates the view and fits the window to it
    // until none of them changes anything; true when any did. Changes left
    // after the last round are kept for the next tick.
    bool settle();
    // When the view or the window's size changed: a new size the window
    // system gave that answers no request of the program's (a window
    // manager's, another program's) sets the view's height; else the window
    // system is asked once for each size the top widget takes around the
    // view. The top widget is laid out at the size the window has. True
    // when either changed.
    bool fit_window();
    // Once a pull of the grip is let go and every request it made is
    // answered, or pull_answer_wait_ms passed without an answer (a manager
    // that refuses, or tells nothing): true, once, and nothing waits any
    // more. The view then takes the height of the window as it stands.
    bool pull_answered(const wixel::item& view);
    // The view takes the height that fills a window of the size given, as
    // its grip would.
    void take_given_height(wixel::container& top, const wixel::item& view, const wixel::extent& given);
    // What the window system's notices told, by the last new size among them.
    enum class size_news { none, granted, from_outside };
    // The window system's notices of the window's size, in turn. A new size
    // asked for answers that request and every one before it (a manager
    // may skip to the latest); any other new size is the window system's
    // own, and no request waits any more. The size the window has, told
    // again, changes nothing.
    size_news take_answers(const std::vector<desktop_size>& notices);
    // Asks the window system for the size unless it was asked already.
    // With other requests waiting it asks even for the size the window has:
    // the window is on its way to another.
    bool ask_for_size(const wixel::extent& wanted);
    // The window's size as the window system gave it.
    wixel::extent window_size() const;
    // Hands the interface the desktop's screens in window pixels when they
    // or the window's place changed.
    void update_screens();

    app_platform& platform_;
    std::string name_;
    std::unique_ptr<app_window> window_;
    std::unique_ptr<program_view> view_;
    picture<4> logo_;
    gl::texture_rect logo_texture_{true};
    window_drag drag_;
    // The size the window system was last asked for, or that the view took
    // from the window.
    std::optional<wixel::extent> asked_;
    // The sizes asked for whose answers have not come, oldest first.
    std::deque<wixel::extent> waiting_;
    // The size the window system's last notice gave.
    wixel::extent noticed_;
    // While the grip was held the window system gave a size of its own that
    // no grant has replaced since: the view takes it once the grip is let
    // go, and no request of the pull waits for its answer any more.
    bool given_while_held_ = false;
    // The grip was held at the last fitting, and when a pull let go stops
    // waiting for its answers.
    bool grip_was_held_ = false;
    std::optional<std::uint64_t> pull_due_;
    // The view's and the window's sizes the top widget was last laid out for.
    std::optional<wixel::extent> view_laid_out_;
    std::optional<wixel::extent> window_laid_out_;
    // What the interface's screen list was made from.
    std::vector<window_rect> screens_;
    window_rect screens_window_;
    bool screens_set_ = false;
    bool first_frame_logged_ = false;
    long long frames_drawn_ = 0;
    bool settle_limit_logged_ = false;
    // The last settling ended with its last round still changing.
    bool unsettled_ = false;
    // The settings file is written however the program ends.
    end_task config_saved_{[this](int) { save_config(); }};
};

}  // namespace kelo
