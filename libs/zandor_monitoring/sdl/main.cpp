#include "kelo/system/message_box.h"
#include "libs/zandor_monitoring/program.h"
#include "libs/zandor_monitoring/sdl/sdl_app_platform.h"

int main()
{
    // Before any thread: a box process shows its box here and ends.
    kelo::platform::serve_message_box_if_asked();
    kelo::sdl_app_platform platform;
    return kelo::run_program(platform);
}
