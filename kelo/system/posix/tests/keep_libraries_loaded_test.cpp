#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

namespace {

using keep_function = const char* (*)(const char*);

// Only where the leak check runs at exit (the sanitized build, whichever
// compiler made it) does the test program keep every library it loads;
// elsewhere it unloads them as the program users run does.
#if defined(KELO_SANITIZE)
constexpr bool libraries_stay = true;
#else
constexpr bool libraries_stay = false;
#endif

// SDL loads and unloads libraries as it needs them, as Mesa and the GL vendor
// library do. Where they stay, what a library holds stays held rather than
// leaked at the leak check on exit.
TEST(keep_libraries_loaded, a_library_that_sdl_unloads_stays_only_where_the_leak_check_runs)
{
    void* library = SDL_LoadObject(KELO_LIBRARY_HOLDING_A_COPY);
    ASSERT_NE(library, nullptr) << SDL_GetError();
    const auto keep = reinterpret_cast<keep_function>(SDL_LoadFunction(library, "keep_a_copy"));
    ASSERT_NE(keep, nullptr) << SDL_GetError();
    const char* kept = keep("held by the library");
    SDL_UnloadObject(library);

    void* again = dlopen(KELO_LIBRARY_HOLDING_A_COPY, RTLD_NOW | RTLD_NOLOAD);
    if (!libraries_stay) {
        EXPECT_EQ(again, nullptr) << "the library stayed where no leak check runs";
        if (again != nullptr)
            dlclose(again);
        return;
    }
    ASSERT_NE(again, nullptr) << "the library left the process";
    const auto keep_again = reinterpret_cast<keep_function>(dlsym(again, "keep_a_copy"));
    EXPECT_EQ(keep_again("another text"), kept) << "the library lost its globals";
    dlclose(again);
}

}  // namespace
