/*
 * Pins the text each socket error code turns into and shows that the last error is kept separately
 * for each thread. The codes go straight into error_to_string() or set_last_socket_error(), so no
 * socket is opened and no real failure is needed.
 */
#include "kelo/network/socket_error.h"

#include "kelo/network/socket.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelo::network {
namespace {

TEST(socket_error, every_known_code_has_its_winsock_name)
{
    struct case_ {
        std::int32_t code;
        const char* name;
    };
    // Codes are the Winsock numbers, but the names carry the KELO_SOCKET_ERROR_ prefix: 10040
    // gives KELO_SOCKET_ERROR_MSGSIZE, not WSAEMSGSIZE.
    const case_ cases[] = {
        {10004, "KELO_SOCKET_ERROR_INTR"},         {10013, "KELO_SOCKET_ERROR_ACCES"},
        {10014, "KELO_SOCKET_ERROR_FAULT"},        {10022, "KELO_SOCKET_ERROR_INVAL"},
        {10032, "KELO_SOCKET_ERROR_PIPE"},         {10035, "KELO_SOCKET_ERROR_WOULDBLOCK"},
        {10036, "KELO_SOCKET_ERROR_INPROGRESS"},   {10038, "KELO_SOCKET_ERROR_NOTSOCK"},
        {10040, "KELO_SOCKET_ERROR_MSGSIZE"},      {10045, "KELO_SOCKET_ERROR_OPNOTSUPP"},
        {10048, "KELO_SOCKET_ERROR_ADDRINUSE"},    {10049, "KELO_SOCKET_ERROR_ADDRNOTAVAIL"},
        {10050, "KELO_SOCKET_ERROR_NETDOWN"},      {10051, "KELO_SOCKET_ERROR_NETUNREACH"},
        {10052, "KELO_SOCKET_ERROR_NETRESET"},     {10053, "KELO_SOCKET_ERROR_CONNABORTED"},
        {10054, "KELO_SOCKET_ERROR_CONNRESET"},    {10055, "KELO_SOCKET_ERROR_NOBUFS"},
        {10056, "KELO_SOCKET_ERROR_ISCONN"},       {10057, "KELO_SOCKET_ERROR_NOTCONN"},
        {10058, "KELO_SOCKET_ERROR_SHUTDOWN"},     {10060, "KELO_SOCKET_ERROR_TIMEDOUT"},
        {10061, "KELO_SOCKET_ERROR_CONNREFUSED"},  {10065, "KELO_SOCKET_ERROR_HOSTUNREACH"},
        {10093, "KELO_SOCKET_ERROR_NOTINITIALISED"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(socket::error_to_string(c.code), c.name) << c.code;
}

TEST(socket_error, an_unknown_code_is_named_and_printed)
{
    testing::internal::CaptureStdout();
    const std::string name = socket::error_to_string(10107);
    // Capturing ends before the checks, so that a failure message from them is not swallowed with
    // the captured output.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(name, "WSA_UNKNOWN_ERROR : 10107");
    // An unknown code is reported twice in different words: in the returned name and on standard
    // output.
    EXPECT_EQ(printed, "Default error : 10107\n");
}

TEST(socket_error, the_last_error_belongs_to_the_calling_thread)
{
    set_last_socket_error(socket_error::message_size);
    // Starts at -1 so that the expected 0 can only come from the other thread's own read.
    std::int32_t seen_elsewhere = -1;
    std::thread other([&] { seen_elsewhere = get_last_socket_error(); });
    // The join makes the plain integer safe to read here.
    other.join();
    EXPECT_EQ(seen_elsewhere, 0);
    // Neither the other thread's read nor this one clears the value, so the string below can still
    // be made from it.
    EXPECT_EQ(get_last_socket_error(), socket_error::message_size);
    EXPECT_EQ(socket::get_last_error_string(), "KELO_SOCKET_ERROR_MSGSIZE");
}

}  // namespace
}  // namespace kelo::network
