/*
 * Swaps the interface singleton for a new one around each test, so no state carries over.
 */
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

namespace kelo::wixel::test {

void wixel_fixture::SetUp()
{
    wixel_interface::destroy_instance();
    ui_ = wixel_interface::instance();
    ASSERT_NE(ui_, nullptr);
    ui_->set_platform(std::make_unique<fake_ui_platform>(platform_));
    ui_->set_text_metrics(std::make_unique<fixed_text_metrics>(text_));
    // The lookup captures this and reads skin_tiles_ at each call, so tiles a test adds after
    // SetUp still count.
    ui_->set_skin_tile_lookup([this](std::int32_t type, std::int32_t) -> std::optional<extent> {
        const auto found = skin_tiles_.find(type);
        if (found == skin_tiles_.end())
            return std::nullopt;
        return found->second;
    });
}

void wixel_fixture::TearDown()
{
    wixel_interface::destroy_instance();
    ui_ = nullptr;
}

}  // namespace kelo::wixel::test
