#include "libs/zandor_monitoring/program.h"

#include "kelo/config_singleton.h"
#include "kelo/directory_registry.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/log_manager.h"
#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_repositories.h"
#include "kelo/network/remote_log_receiver.h"
#include "kelo/process_end.h"
#include "kelo/singleton.h"
#include "kelo/system/crash_report.h"
#include "kelo/system/message_box.h"
#include "kelo/system/platform.h"
#include "kelo/system/system_tools.h"
#include "libs/zandor_monitoring/application.h"
#include "libs/zandor_monitoring/frame_loop.h"

#include <iostream>
#include <utility>

namespace kelo {

namespace {

constexpr const char* log_folder = "./logs/";

void start_logging()
{
    system_tools::make_directories(log_folder, false);
    log_manager::set_log_directory(log_folder);
    log_manager* logs = log_manager::instance();
    if (logs == nullptr)
        return;
    logs->start_writing();
    network::start_remote_logging(*logs);
}

void log_stopped(int code)
{
    INFO << application::program_name << " stopped with exit code " << code;
}

int run_application(app_platform& desktop, std::unique_ptr<app_window>& window)
{
    auto app = std::make_unique<application>(desktop, make_program_view());
    std::string error;
    int code = 0;
    if (!app->start(error)) {
        const std::string text = std::string(application::program_name) + " cannot start: " + error;
        ERROR << text;
        std::cerr << text << std::endl;
        platform::show_message_box(application::program_name, text, platform::message_box_icon::error);
        code = 1;
    } else {
        INFO << application::program_name << " started";
        program_message_source messages(*app);
        system_frame_clock clock;
        code = run_frame_loop(messages, clock, [&app] {
            app->tick();
            return app->rest_ms();
        });
    }
    window = app->take_window();
    return code;
}

}  // namespace

void program_message_source::dispatch(const gl::window_message& message)
{
    app_.message_coming(message.message);
    queue_message_source::dispatch(message);
}

std::string choose_skin_folder(const std::string& from_environment)
{
    return from_environment.empty() ? std::string("./skin") : from_environment;
}

void shut_down_in_order(std::unique_ptr<app_window> window)
{
    monitoring::profiler_repositories::destroy_instance();
    config_singleton::destroy_instance();
    wixel::wixel_interface::destroy_instance();
    window.reset();
}

int run_program(app_platform& desktop)
{
    platform::keep_freed_memory_for_reuse();
    const auto claim = system_tools::claim_single_instance(instance_guid);
    if (claim == system_tools::instance_claim::held_elsewhere) {
        std::cerr << instance_text << std::endl;
        platform::show_message_box(instance_caption, instance_text, platform::message_box_icon::error);
        return 0;
    }
    // A lock that cannot be taken says nothing of another instance: the user
    // asked for the program, so it runs, unguarded, and the log says why.
    if (claim == system_tools::instance_claim::unavailable)
        WARNING << application::program_name << " runs without its single-instance lock";
    install_unhandled_exception_filter();
    platform::take_end_requests();
    platform::end_on_hangup_as_on_terminate();
    platform::ignore_broken_pipes();
    system_tools::change_directory(system_tools::get_executable_directory());
    start_logging();
    if (directory_registry* registry = directory_registry::instance())
        registry->set_directory(directory_registry::skin_key,
                                choose_skin_folder(system_tools::get_environment_variable("KELO_SKINS_DIR").raw()));

    std::unique_ptr<app_window> window;
    int code = 0;
    {
        // Said however it ends: the display lost ends it on the spot.
        const end_task stopped_line([](int exit_code) { log_stopped(exit_code); });
        code = run_application(desktop, window);
        shut_down_in_order(std::move(window));
    }
    // The display lost meanwhile may have begun the end on another thread.
    begin_ordered_end();
    log_stopped(code);
    // Every other singleton goes now, on this thread, and the log manager
    // last: it writes what is pending, and no thread of ours outlives it.
    destroy_singletons();
    return code;
}

}  // namespace kelo
