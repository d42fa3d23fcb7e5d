// Linked into an executable, never into a library: a dlopen the executable
// defines comes before the C library's (and a sanitizer's) for every caller
// in the process.
#include <dlfcn.h>

// Every library the process loads at run time stays until the process ends.
// Libraries load others behind the program's back (SDL its GL library, that
// one the GL vendor's, Mesa its driver and LLVM), and one that left early
// would take its globals along: what they held would then look leaked at the
// leak check on exit, allocated from a module the report cannot name, which
// no suppression by library name can match.
extern "C" void* dlopen(const char* file, int mode) noexcept
{
    using dlopen_function = void* (*)(const char*, int);
    static const auto next = reinterpret_cast<dlopen_function>(dlsym(RTLD_NEXT, "dlopen"));
    return next(file, mode | RTLD_NODELETE);
}
