/*
 * Stands in for the C library's getaddrinfo: a null node or "localhost" goes on to the next
 * definition, any other name raises an atomic counter and fails.
 */
#include "kelo/network/tests/support/local_names_only.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<std::size_t> kept{0};

}  // namespace

namespace kelo::network::test {

std::size_t names_kept_from_the_name_server()
{
    return kept.load();
}

}  // namespace kelo::network::test

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    using lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    // Resolved once, on the first call; RTLD_NEXT skips this definition, which would otherwise
    // call itself.
    static const auto next = reinterpret_cast<lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node != nullptr && std::strcmp(node, "localhost") != 0) {
        ++kept;
        return EAI_NONAME;
    }
    return next(node, service, hints, result);
}
