#pragma once

#include "kelo/gl/ui/wixel/tests/support/fake_ui_platform.h"
#include "kelo/gl/ui/wixel/tests/support/fixed_text_metrics.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace kelo::wixel::test {

// A fresh interface per test with the fake platform, fixed-advance text
// (7 pixels a character, 14 a line) and a skin table the test fills.
// The interface is destroyed after each test, with every tree it holds.
class wixel_fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    wixel_interface& ui() { return *ui_; }

    wixel_interface* ui_ = nullptr;
    fake_ui_platform::state platform_;
    fixed_text_metrics::settings text_;
    // Tile sizes by skin type, for state 1.
    std::map<std::int32_t, extent> skin_tiles_;
};

}  // namespace kelo::wixel::test
