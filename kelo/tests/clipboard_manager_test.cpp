/*
 * Tests clipboard data objects and the manager that passes them to and from a system clipboard.
 * The manager tests put an in-memory backend under the shared manager, then check three things:
 * the order of calls it made, the text left on the fake clipboard and the data the manager gives
 * back. Tests can also change the fake's text directly, which stands for another program copying
 * something.
 */
#include "kelo/clipboard_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using kelo::clipboard_data;

// A clipboard in memory that records what it was asked.
struct fake_clipboard {
    // Returned by open; false plays a clipboard that cannot be opened.
    bool reachable = true;
    std::optional<std::string> text;
    // Holds open, empty and set calls in order. Reads are not recorded, so the expected lists say
    // nothing about get_text.
    std::vector<std::string> calls;
};

// Keeps its state by reference, because the manager takes ownership of the backend while the test
// still has to inspect and change what it holds. The state must outlive the backend.
class fake_backend : public kelo::clipboard_backend {
public:
    explicit fake_backend(fake_clipboard& state) : state_(state) {}
    bool open() override
    {
        state_.calls.push_back("open");
        return state_.reachable;
    }
    std::optional<std::string> get_text() override { return state_.text; }
    void empty() override
    {
        state_.calls.push_back("empty");
        state_.text.reset();
    }
    bool set_text(const std::string& text) override
    {
        state_.calls.push_back("set " + text);
        state_.text = text;
        return true;
    }

private:
    fake_clipboard& state_;
};

class clipboard_manager_test : public testing::Test {
protected:
    void SetUp() override { manager()->set_backend(std::make_unique<fake_backend>(clipboard)); }
    // The manager outlives the fixture, so the backend must be detached before the clipboard
    // member it refers to is destroyed.
    void TearDown() override { manager()->set_backend(nullptr); }
    static kelo::clipboard_manager* manager() { return kelo::clipboard_manager::instance(); }

    fake_clipboard clipboard;
};

TEST(clipboard_data, text_data_reads_back_its_text_and_copies_share_the_node)
{
    const clipboard_data data = clipboard_data::from_text("abc");
    EXPECT_EQ(data.type, "text_type");
    ASSERT_TRUE(data.content);
    EXPECT_EQ(data.content->get_tag(), "text_value");
    EXPECT_EQ(data.get_text(), "abc");
    const clipboard_data copy = data;
    // Compares the pointers, not the texts: the copy refers to the same node.
    EXPECT_EQ(copy.content, data.content);
    EXPECT_EQ(copy.id, data.id);
}

TEST(clipboard_data, each_new_object_takes_the_next_id)
{
    const clipboard_data a = clipboard_data::from_text("a");
    const clipboard_data b = clipboard_data::make_empty();
    // Holds because nothing else takes an id between the two lines, so from_text and make_empty
    // may use up one id apiece and no more.
    EXPECT_EQ(b.id, a.id + 1);
}

TEST(clipboard_data, other_kinds_of_content_have_no_text)
{
    clipboard_data other = clipboard_data::from_text("abc");
    // Type and tag are checked separately: first the type is wrong with a proper node, then the
    // node's tag is wrong with a proper type. The default object at the end covers the remaining
    // case.
    other.type = "picture_type";
    EXPECT_EQ(other.get_text(), "");
    clipboard_data wrong_tag = clipboard_data::from_text("abc");
    wrong_tag.content = std::make_shared<kelo::xml_stream>("other_value", "abc");
    EXPECT_EQ(wrong_tag.get_text(), "");
    EXPECT_EQ(clipboard_data().get_text(), "");
}

TEST_F(clipboard_manager_test, copied_text_pastes_back)
{
    manager()->set_data(clipboard_data::from_text("abc"));
    // The old contents must be emptied before the new text is set; the other order would wipe out
    // the text just written.
    EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"open", "empty", "set abc"}));
    EXPECT_EQ(manager()->get_data().get_text(), "abc");
}

TEST_F(clipboard_manager_test, text_from_elsewhere_replaces_the_current_data)
{
    manager()->set_data(clipboard_data::from_text("ours"));
    clipboard.text = "theirs";
    const clipboard_data& read = manager()->get_data();
    EXPECT_EQ(read.get_text(), "theirs");
    EXPECT_EQ(read.type, "text_type");
}

TEST_F(clipboard_manager_test, without_text_on_the_clipboard_the_current_data_stays)
{
    const clipboard_data ours = clipboard_data::from_text("kept");
    manager()->set_data(ours);
    // Takes away the text that set_data wrote, so get_data finds none and has to fall back on its
    // current object, recognised by its id.
    clipboard.text.reset();
    const clipboard_data& read = manager()->get_data();
    EXPECT_EQ(read.id, ours.id);
    EXPECT_EQ(read.get_text(), "kept");
}

TEST_F(clipboard_manager_test, data_that_is_not_text_empties_the_clipboard_and_writes_nothing)
{
    clipboard.text = "before";
    clipboard_data other = clipboard_data::make_empty();
    other.type = "picture_type";
    manager()->set_data(other);
    EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"open", "empty"}));
    EXPECT_FALSE(clipboard.text.has_value());
    // The fake clipboard is empty by now, so this type can come only from the object the manager
    // kept.
    EXPECT_EQ(manager()->get_data().type, "picture_type");
}

TEST_F(clipboard_manager_test, copying_an_empty_text_empties_the_clipboard)
{
    clipboard.text = "before";
    manager()->set_data(clipboard_data::from_text(""));
    // No "set " entry: an empty text is not written, which leaves the clipboard without text and
    // not with an empty one.
    EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"open", "empty"}));
    EXPECT_FALSE(clipboard.text.has_value());
}

TEST_F(clipboard_manager_test, an_unreachable_clipboard_changes_nothing_but_the_current_data)
{
    clipboard.reachable = false;
    clipboard.text = "there";
    const clipboard_data ours = clipboard_data::from_text("ours");
    manager()->set_data(ours);
    EXPECT_EQ(clipboard.text, "there");
    EXPECT_EQ(manager()->get_data().id, ours.id);
    // One open comes from set_data and one from get_data. Neither goes on to empty or set, and
    // "there" is not taken over as the current data.
    EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"open", "open"}));
}

}  // namespace
