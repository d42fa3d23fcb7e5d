#pragma once

#include "kelo/network/send_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace kelo::network::test {

// The send guard for a whole test program: a send that could leave the host
// fails the test instead of going out. Each program that sends registers it
// once with testing::AddGlobalTestEnvironment.
class loopback_only_environment : public testing::Environment {
public:
    void SetUp() override
    {
        set_send_guard([](const std::string& reason) { ADD_FAILURE() << "send refused: " << reason; });
    }
    void TearDown() override { set_send_guard({}); }
};

}  // namespace kelo::network::test
