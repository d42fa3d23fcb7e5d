#pragma once

#include <cstddef>

// The network tests look names up on this host only. Their program carries
// its own getaddrinfo, found before the C library's: "localhost" is looked up
// as usual (the hosts file answers it), any other name is answered as
// unknown at once, because the name server that would be asked may be off
// this host, as a send may not be.
namespace kelo::network::test {

// The look-ups answered as unknown so far.
std::size_t names_kept_from_the_name_server();

}  // namespace kelo::network::test
