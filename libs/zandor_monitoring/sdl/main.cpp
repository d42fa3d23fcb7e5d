#include "libs/zandor_monitoring/program.h"
#include "libs/zandor_monitoring/sdl/sdl_app_platform.h"

int main()
{
    kelo::sdl_app_platform platform;
    return kelo::run_program(platform);
}
