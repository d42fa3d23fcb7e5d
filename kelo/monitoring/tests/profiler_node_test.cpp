/*
 * Checks how profiler nodes derive ids and paths from their parents, how the purgeable flag
 * travels down the tree, and how children with equal ids are handled. A node is built either with
 * an explicit path, as for a root, or with a parent from which its path follows. Naming a parent
 * does not enter the node among that parent's children; add_child does that separately.
 */
#include "kelo/monitoring/profiler_node.h"

#include "kelo/monitoring/profiler_id.h"
#include "kelo/string_utils.h"

#include <gtest/gtest.h>

namespace {

using kelo::monitoring::make_profiler_id;
using kelo::monitoring::profiler_node;

TEST(profiler_node, child_ids_hash_the_joined_profiler_path)
{
    // The parents cover an empty path, trailing separators of both kinds, separators alone and a
    // byte that is not valid UTF-8, since joining may treat each differently.
    const char* parents[] = {"", "HOST", "HOST\\1234", "HOST\\1234\\", "HOST/", "\\\\", "caf\xE9"};
    const char* names[] = {"draw", "", "\xE9t\xE9", "a\\b"};
    for (const char* parent_path : parents) {
        // The name "p" must not turn up in a child's path: the explicit path counts here.
        const auto parent = std::make_shared<profiler_node>(0, "p", parent_path, false);
        for (const char* name : names) {
            const std::string path = kelo::make_profiler_path(parent_path, name);
            EXPECT_EQ(parent->get_child_id(name), make_profiler_id(path)) << path;
            const profiler_node child(parent->get_child_id(name), name, false, parent);
            EXPECT_EQ(child.get_path(), path);
        }
    }
}

TEST(profiler_node, a_node_without_parent_is_its_own_name)
{
    const profiler_node lone(7, "draw", false, nullptr);
    EXPECT_EQ(lone.get_path(), "draw");
    EXPECT_EQ(lone.get_parent(), nullptr);
    EXPECT_EQ(lone.get_profiler().get_id(), 7u);
    EXPECT_TRUE(lone.get_profiler().is_cpu_timed());
    EXPECT_TRUE(lone.is_purgeable());
}

TEST(profiler_node, purge_flags_spread_down_until_a_subtree_already_agrees)
{
    const auto root = std::make_shared<profiler_node>(1, "root", "root", false);
    const auto child = std::make_shared<profiler_node>(2, "child", false, root);
    const auto grandchild = std::make_shared<profiler_node>(3, "grandchild", false, child);
    // Both links are needed: the constructor sets the way up, add_child the way down that
    // set_purgeable follows.
    root->add_child(child);
    child->add_child(grandchild);

    root->set_purgeable(false);
    EXPECT_FALSE(child->is_purgeable());
    EXPECT_FALSE(grandchild->is_purgeable());

    // Makes the grandchild differ from its ancestors, so that a visit by the next call would show.
    grandchild->set_purgeable(true);
    // The root already says "not purgeable": its subtree is not visited.
    root->set_purgeable(false);
    EXPECT_TRUE(grandchild->is_purgeable());
    // This changes the root's flag, so the call does descend; the child flips, while the
    // grandchild already agreed.
    root->set_purgeable(true);
    EXPECT_TRUE(child->is_purgeable());
    EXPECT_TRUE(grandchild->is_purgeable());
}

TEST(profiler_node, a_second_child_with_the_same_id_is_not_added)
{
    const auto root = std::make_shared<profiler_node>(1, "root", "root", false);
    const auto first = std::make_shared<profiler_node>(9, "first", false, root);
    const auto second = std::make_shared<profiler_node>(9, "second", false, root);
    EXPECT_TRUE(root->add_child(first));
    // The id alone decides: 9 is taken, so the different name does not help, and the first child
    // stays.
    EXPECT_FALSE(root->add_child(second));
    EXPECT_EQ(root->get_child(9), first);
    EXPECT_EQ(root->find_child_by_name("second"), nullptr);
}

}  // namespace
