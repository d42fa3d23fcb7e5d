// A library that keeps what it was given in its globals for as long as it is
// loaded, as a GL driver keeps the names of the entry points it made.
#include <cstring>

namespace {

char* kept = nullptr;

}  // namespace

extern "C" const char* keep_a_copy(const char* text)
{
    if (kept == nullptr)
        kept = strdup(text);
    return kept;
}
