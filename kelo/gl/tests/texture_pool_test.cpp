/*
 * Checks the pool that keeps textures for reuse, and the texel sizes its byte counts can be
 * compared with. Textures go in through store, come out through take when their shape and context
 * fit, and otherwise end up in a queue of names that update hands to a deleter. A fake deleter
 * writes those names down, so no test here needs a window or a GL context. The last two tests
 * cover the size table alone.
 */
#include "kelo/gl/gl.h"
#include "kelo/gl/texel_size.h"
#include "kelo/gl/texture_pool.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using kelo::gl::pooled_texture;
using kelo::gl::texture_pool;
using kelo::test::log_capture;

constexpr std::uint64_t gib = 1073741824ull;

// Deletes into a list instead of GL.
struct fake_deleter {
    // Grows in step with contexts: entry i of both comes from the same deleter call.
    std::vector<std::vector<std::uint32_t>> calls;
    std::vector<std::uint64_t> contexts;
    texture_pool::deleter get()
    {
        // The returned function holds this, so the fake_deleter must outlive its use.
        return [this](std::uint64_t context_id, const std::vector<std::uint32_t>& names) {
            calls.push_back(names);
            contexts.push_back(context_id);
        };
    }
};

pooled_texture rgba8(std::uint32_t name, std::int32_t width, std::int32_t height,
                     std::uint32_t target = GL_TEXTURE_2D, std::int32_t depth = 1)
{
    // The context id is not given here and keeps its default; the context test sets it afterwards.
    return {name, target, GL_RGBA8, width, height, depth};
}

TEST(texture_pool, a_kept_texture_goes_only_to_a_request_of_exactly_its_shape)
{
    texture_pool pool;
    pool.store(rgba8(7, 256, 256));
    EXPECT_EQ(pool.get_kept_bytes(), 256u * 256u * 4u);

    // Each of these four requests differs from the kept texture in one respect: target, depth,
    // format, then height.
    EXPECT_FALSE(pool.take(256, 256, 1, GL_RGBA8, GL_TEXTURE_RECTANGLE));
    EXPECT_FALSE(pool.take(256, 256, 2, GL_RGBA8, GL_TEXTURE_2D));
    EXPECT_FALSE(pool.take(256, 256, 1, GL_RGB8, GL_TEXTURE_2D));
    EXPECT_FALSE(pool.take(256, 128, 1, GL_RGBA8, GL_TEXTURE_2D));

    const auto taken = pool.take(256, 256, 1, GL_RGBA8, GL_TEXTURE_2D);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->name, 7u);
    EXPECT_EQ(pool.get_kept_bytes(), 0u);
    EXPECT_FALSE(pool.take(256, 256, 1, GL_RGBA8, GL_TEXTURE_2D));
}

TEST(texture_pool, the_oldest_of_several_fitting_textures_is_taken_first)
{
    texture_pool pool;
    pool.store(rgba8(1, 8, 8));
    pool.store(rgba8(2, 16, 16));
    pool.store(rgba8(3, 8, 8));
    // Texture 2 has another size and is passed over, so the second request gets 3 and 2 is the one
    // left.
    EXPECT_EQ(pool.take(8, 8, 1, GL_RGBA8, GL_TEXTURE_2D)->name, 1u);
    EXPECT_EQ(pool.take(8, 8, 1, GL_RGBA8, GL_TEXTURE_2D)->name, 3u);
    EXPECT_EQ(pool.get_kept_count(), 1u);
}

TEST(texture_pool, passing_the_limit_evicts_the_oldest_until_within_it_with_one_info_each)
{
    texture_pool pool;
    EXPECT_EQ(pool.get_memory_limit(), 2 * gib);
    log_capture capture;
    // 16384 x 16384 texels at 4 bytes are 2^30 bytes, one gib.
    pool.store(rgba8(1, 16384, 16384));  // 1 GiB
    pool.store(rgba8(2, 16384, 8192));   // 0.5 GiB
    pool.store(rgba8(3, 16384, 8192));   // 2 GiB in all: at the limit, kept
    EXPECT_TRUE(capture.take().empty());
    EXPECT_EQ(pool.get_kept_bytes(), 2 * gib);

    // Evicting 1 brings 3 GiB down to 2, which is the limit and therefore enough.
    pool.store(rgba8(4, 16384, 16384));  // 3 GiB: 1 goes
    auto messages = capture.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "Tex manager full, releasing textures : 3 GB");
    EXPECT_EQ(messages[0].level, kelo::log_level::info);
    EXPECT_EQ(pool.get_kept_bytes(), 2 * gib);

    // The newcomer takes 1.5 GiB. Each message gives the total before its eviction: 3.5 less 0.5
    // for texture 2, 3 less 0.5 for 3, 2.5 less 1 for 4, which leaves 1.5.
    pool.store(rgba8(5, 16384, 24576));  // 3.5 GiB: 2, 3 and 4 go
    messages = capture.take();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, "Tex manager full, releasing textures : 3.5 GB");
    EXPECT_EQ(messages[1].message, "Tex manager full, releasing textures : 3 GB");
    EXPECT_EQ(messages[2].message, "Tex manager full, releasing textures : 2.5 GB");
    EXPECT_EQ(pool.get_kept_bytes(), 3 * gib / 2);
    EXPECT_EQ(pool.get_kept_count(), 1u);
    // Eviction merely queues the names, as store has no deleter to call.
    EXPECT_EQ(pool.get_pending_deletions(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(pool.take(16384, 24576, 1, GL_RGBA8, GL_TEXTURE_2D)->name, 5u);
}

TEST(texture_pool, a_name_queued_twice_is_deleted_once_and_only_at_the_next_update)
{
    texture_pool pool;
    fake_deleter deleter;
    pool.queue_delete(5);
    pool.queue_delete(9);
    pool.queue_delete(5);
    EXPECT_TRUE(deleter.calls.empty());
    pool.update(deleter.get());
    ASSERT_EQ(deleter.calls.size(), 1u);
    // The repeated 5 keeps its first place in the queue.
    EXPECT_EQ(deleter.calls[0], (std::vector<std::uint32_t>{5, 9}));
    pool.update(deleter.get());
    EXPECT_EQ(deleter.calls.size(), 1u);  // nothing left: no call
}

TEST(texture_pool, clearing_queues_every_kept_name_and_keeps_no_bytes)
{
    texture_pool pool;
    fake_deleter deleter;
    pool.store(rgba8(1, 4, 4));
    pool.store(rgba8(2, 4, 4, GL_TEXTURE_RECTANGLE));
    // Both targets are emptied, and the names wait for update in the order they were stored.
    pool.clear();
    EXPECT_EQ(pool.get_kept_bytes(), 0u);
    EXPECT_FALSE(pool.take(4, 4, 1, GL_RGBA8, GL_TEXTURE_2D));
    pool.update(deleter.get());
    ASSERT_EQ(deleter.calls.size(), 1u);
    EXPECT_EQ(deleter.calls[0], (std::vector<std::uint32_t>{1, 2}));
}

TEST(texture_pool, names_belong_to_their_context_when_taken_and_when_deleted)
{
    texture_pool pool;
    fake_deleter deleter;
    pooled_texture in_first = rgba8(1, 8, 8);
    in_first.context_id = 11;
    pooled_texture in_second = rgba8(1, 8, 8);
    in_second.context_id = 12;
    pool.store(in_first);
    pool.store(in_second);
    EXPECT_FALSE(pool.take(8, 8, 1, GL_RGBA8, GL_TEXTURE_2D, 13));
    // The older texture has the same name and shape but belongs to context 11, so it is passed
    // over.
    const auto taken = pool.take(8, 8, 1, GL_RGBA8, GL_TEXTURE_2D, 12);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->context_id, 12u);

    // The same name in two contexts is two textures: both are deleted, each
    // in its own context.
    pool.queue_delete(4, 12);
    // Queues name 1 of context 11, the texture still kept. The queue then holds 4 in 12, 1 in 11
    // and 1 in 12, with the second 4 dropped. Update makes one call per context, in order of first
    // appearance: 12 with {4, 1}, then 11 with {1}.
    pool.clear();
    pool.queue_delete(1, 12);
    pool.queue_delete(4, 12);
    pool.update(deleter.get());
    EXPECT_EQ(deleter.contexts, (std::vector<std::uint64_t>{12, 11}));
    EXPECT_EQ(deleter.calls, (std::vector<std::vector<std::uint32_t>>{{4, 1}, {1}}));
}

TEST(texel_size, formats_count_their_standard_sizes_and_the_legacy_exceptions)
{
    struct case_ {
        std::uint32_t format;
        std::uint32_t bits;
    };
    // The bare numbers 1 to 4 are GL's old component counts, at 8 bits each. The luminance formats
    // count as much as GL_RGB and GL_RGBA, more than their own components would need.
    const case_ cases[] = {
        {1, 8},          {2, 16},         {3, 24},          {4, 32},
        {GL_RGB, 24},    {GL_RGBA, 32},   {GL_RGB8, 24},    {GL_RGBA8, 32},
        {GL_RGBA16F, 64}, {GL_RGB32F, 96}, {GL_RGBA32F, 128}, {GL_R8, 8},
        {GL_RG8, 16},    {GL_RGB10_A2, 32}, {GL_SRGB8_ALPHA8, 32}, {GL_RGBA16UI, 64},
        {GL_RG8_SNORM, 16}, {GL_LUMINANCE, 24}, {GL_LUMINANCE_ALPHA, 32}, {GL_DEPTH_COMPONENT, 32},
        {GL_DEPTH_STENCIL, 64}, {GL_RGB4, 12}, {GL_RGB5, 15},
    };
    log_capture capture;
    for (const case_& c : cases)
        EXPECT_EQ(kelo::gl::get_bits_per_texel(c.format), c.bits) << std::hex << c.format;
    // Known formats, the odd ones included, must pass without a message.
    EXPECT_TRUE(capture.take().empty());
    // Whole bytes per texel: 12 bits count one byte.
    EXPECT_EQ(kelo::gl::get_texture_bytes(GL_RGB4, 10, 10, 1), 100u);
    // 3 x 5 x 2 texels at 4 bytes each.
    EXPECT_EQ(kelo::gl::get_texture_bytes(GL_RGBA8, 3, 5, 2), 120u);
}

TEST(texel_size, an_unknown_format_is_reported_and_counts_128_bits)
{
    log_capture capture;
    // The fallback equals the largest size in the table above, that of GL_RGBA32F. The assertion
    // is logged once and the call still returns.
    EXPECT_EQ(kelo::gl::get_bits_per_texel(0x12345), 128u);
    EXPECT_EQ(capture.count_containing("KELO_ASSERT\n"), 1);
}

}  // namespace
