#pragma once

#include "libs/zandor_monitoring/app_platform.h"
#include "libs/zandor_monitoring/frame_loop.h"

#include <memory>
#include <string>

namespace kelo {

class application;

// Names the lock that keeps the program to one instance per user.
inline constexpr const char* instance_guid = "{5D0C3A4E-7B51-4F2A-9C3E-2A61B8D4E907}";
inline constexpr const char* instance_caption = "QOR Netvarro";
inline constexpr const char* instance_text =
    "Another instance of QOR Netvarro is already running, please close/kill it first.";

// The window's messages, each told to the application before it is handled.
class program_message_source : public queue_message_source {
public:
    explicit program_message_source(application& app) : app_(app) {}
    void dispatch(const gl::window_message& message) override;

private:
    application& app_;
};

// The skin folder: the environment's KELO_SKINS_DIR, "./skin" when empty.
std::string choose_skin_folder(const std::string& from_environment);

// The order the singletons rely on, once the application is gone: the
// repositories (and with them the profiling network's threads), the
// settings, the toolkit while the window's GL context is still there, then
// the window.
void shut_down_in_order(std::unique_ptr<app_window> window);

// The whole program: the heap keeping what frames free, one instance, the
// crash report writer, its own folder as working folder, ./logs/ with the
// log manager writing, the skin folder, the application and its frame
// loop, then the ordered shutdown with the log manager last. 0 when it ran
// (or another instance runs), 1 when the window could not be opened. A lock
// that cannot be taken does not keep it from running.
int run_program(app_platform& platform);

}  // namespace kelo
