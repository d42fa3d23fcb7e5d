/*
 * Pins the ids of known paths to fixed numbers and checks that a hash resumed from a saved state
 * ends in the id of the whole path.
 */
#include "kelo/monitoring/profiler_id.h"

#include <gtest/gtest.h>

namespace {

TEST(profiler_id, hashes_paths_over_signed_bytes_like_every_host)
{
    struct case_ {
        const char* path;
        std::uint32_t id;
    };
    const case_ cases[] = {
        {"", 0u},
        {"a", 3392050242u},
        {"abc", 3977453403u},
        // 0xE9 counts as -23; unsigned bytes would give 2102098517.
        {"\xE9", 1083721983u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelo::monitoring::make_profiler_id(c.path), c.id) << c.path;
}

TEST(profiler_id, continues_from_a_saved_state)
{
    kelo::monitoring::profiler_id_hash parent;
    parent.add("HOST\\1234");
    // The state is taken without finish() on the parent, so hashing goes on as if the path had
    // never been split.
    kelo::monitoring::profiler_id_hash child(parent.get_state());
    child.add("\\draw");
    EXPECT_EQ(child.finish(), kelo::monitoring::make_profiler_id("HOST\\1234\\draw"));
}

}  // namespace
