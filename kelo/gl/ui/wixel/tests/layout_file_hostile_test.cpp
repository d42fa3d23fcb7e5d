// Layout files as outside input, read through a top widget's `load` with the
// toolkit's own item makers: depth, extreme numbers, CRLF line ends, bad
// values and truncation at every word.
#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/color_picker.h"
#include "kelo/gl/ui/wixel/combo.h"
#include "kelo/gl/ui/wixel/icon.h"
#include "kelo/gl/ui/wixel/item_factory.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/line.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/pan_zoom_slider.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/slider_2d.h"
#include "kelo/gl/ui/wixel/slider_ltc.h"
#include "kelo/gl/ui/wixel/tab_widget.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/time_bar_widget.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/value_access.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/widget_gl.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kelo::wixel {
namespace {

using kelo::test::log_capture;

// The booleans and the invalid id are the same on each call, so two tops built here differ only by
// what is read into them or set on them afterwards. Tests build a new one for each read, because a
// read that stops keeps what it had already built.
std::unique_ptr<widget> make_top()
{
    return std::make_unique<widget>("", invalid_id, true, true, false, point{0, 0});
}

// Saving to a string lets a test compare two widget trees as text, or feed a saved tree straight
// back to `load`, without touching a file.
std::string saved(item& it)
{
    std::ostringstream out;
    it.save(out);
    return out.str();
}

// Counts texts, not occurrences: a text that holds the part twice still adds one. The stop-report
// checks rely on this to tell one report from several.
int count_containing(const std::vector<std::string>& texts, const std::string& part)
{
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; }));
}

// One item of every kind the layout reader builds, each with some state of
// its own, by the first word of its block.
std::vector<std::pair<std::string, std::unique_ptr<item>>> sample_items()
{
    std::vector<std::pair<std::string, std::unique_ptr<item>>> out;
    // Takes ownership of the raw pointer at once, so an item is owned by the returned vector
    // unless a caller releases it. The locals such as `b` and `rows` stay usable for further setup
    // because the vector moves only the owning pointers, not the items.
    auto add = [&](const std::string& name, item* it) { out.emplace_back(name, std::unique_ptr<item>(it)); };

    auto* b = new button("OK", 11);
    // The line feed sits inside a value rather than between two words, so a reader that takes
    // single words would lose part of it on the way back.
    b->set_tooltip("press\nhere");
    b->set_action_on_mouse_down(true);
    add("button", b);
    auto* text = new label("first line", 12);
    text->set_string_id("labels");
    add("label", text);
    add("icon", new icon("picture", 13));
    auto* choice = new combo("pick", 14);
    // The second entry has a blank in its name for the same reason: a name has to be read as a
    // line, not as a word.
    choice->entries() = {{"one", 1}, {"two words", 2}};
    choice->set_selected(1);
    add("combo", choice);
    auto* rows = new list("rows", 15, true, false, true, point{0, 0});
    rows->insert_item(new list_item("row a", 1));
    rows->insert_item(new list_item("row b", 2));
    add("list", rows);
    add("slider_2d", new slider_2d("xy", 16, value_pair{3, 4}, value_pair{0, 0}, value_pair{10, 10}));
    add("toggle", new toggle("switch", 17, true));
    add("slider_ltc", new slider_ltc("time", 18, 25.0, 0.0, 100.0));
    add("pan_zoom_slider", new pan_zoom_slider(19, 0.25, 0.75, 0.0, 1.0));
    auto* picker = new color_picker("colour", 20);
    picker->set_caller(5, "caller");
    add("color_picker", picker);
    auto* s = new slider("volume", 21, 42.5, 0.0, 100.0);
    s->set_slider_precision(2);
    add("slider", s);
    add("line", new line("rule", 22));
    // A widget with a child of its own makes the saved block recurse, so a filter on one name
    // still tests a nested item as well as its holder.
    auto* inner = new widget("inner", 23, true, false, true, point{0, 0});
    inner->insert_item(new button("nested", 24));
    inner->set_scroll_modes(container::scroll_always, container::scroll_always);
    add("widget", inner);
    add("widget_gl", new widget_gl("gl", 25, true, true, false, point{0, 0}));
    auto* tabs = new tab_widget("tabs", 26, true, true, false, point{0, 0}, false);
    // Two pages are needed for a selection that differs from the first page; selecting tab 1 gives
    // the saved block a state worth reading back.
    tabs->insert_item(new widget("page one", 27, true, false, true, point{0, 0}));
    tabs->insert_item(new widget("page two", 28, true, false, true, point{0, 0}));
    tabs->select_tab(1);
    add("tab_widget", tabs);
    add("list_item", new list_item("loose row", 3));
    add("time_bar_widget", new time_bar_widget(29));
    return out;
}

// A top widget holding the sample items whose names pass the filter.
std::string sample_layout(const std::function<bool(const std::string&)>& wanted)
{
    // The samples are built afresh on each call, since inserting them gives them away. Calls with
    // different filters therefore cannot affect each other.
    auto top = make_top();
    top->set_string_id("top id");
    // Only an item that passes the filter is released to the top widget. The others stay with the
    // temporary vector, which lives until the loop ends and then frees them.
    for (auto& [name, it] : sample_items())
        if (wanted(name))
            top->insert_item(it.release());
    return saved(*top);
}

// Follows the first child at each level and counts the item itself, so a leaf gives 1 and a
// container holding one label gives 2. Siblings after the first are ignored, which is enough for
// the chains these tests build.
std::size_t depth_of(const item& it)
{
    std::size_t depth = 0;
    for (const item* level = &it; level;) {
        ++depth;
        const auto* c = dynamic_cast<const container*>(level);
        // An item that is not a container, or a container without children, ends the walk through
        // the null pointer. Testing the count first keeps index 0 from being used on an empty
        // list.
        level = c && c->child_count() > 0 ? c->get_children()[0] : nullptr;
    }
    return depth;
}

// The shared fixture supplies `ui()`, through which the list case below sets the focus and sends a
// key.
class layout_file_hostile_test : public test::wixel_fixture {};

// ---- every widget's block --------------------------------------------------

// Writes the fuzz target's seeds when KELO_LAYOUT_SEEDS names a folder.
TEST_F(layout_file_hostile_test, the_saved_block_of_every_widget_reads_back_to_its_end)
{
    const char* seeds = std::getenv("KELO_LAYOUT_SEEDS");
    std::vector<std::string> names;
    // The names come from the samples themselves, so the count checked next fails when a child tag
    // is added without a sample for it. With 17 samples the tag table must hold 19 entries.
    for (const auto& entry : sample_items())
        names.push_back(entry.first);
    // The two base tags build a widget and a button.
    ASSERT_EQ(names.size(), layout_child_tags.size() - 2);
    // Added after the count is checked, because it is not a tag but a marker that makes the filter
    // below let each sample through.
    names.push_back("every_widget");
    for (const std::string& name : names) {
        // A pass with one name yields a top widget with a single child, so a failure points to one
        // kind of block. The last pass puts the samples side by side and shows whether one reader
        // eats into the next block.
        const std::string text =
            sample_layout([&](const std::string& n) { return name == "every_widget" || n == name; });
        auto back = make_top();
        std::istringstream in(text);
        back->load(in);
        // Must come before the extraction below, which is expected to fail at the end of the text
        // and sets the same fail bit.
        EXPECT_FALSE(in.fail()) << name;
        std::string rest;
        // Extraction skips white space, so trailing blanks and line feeds are accepted, but one
        // leftover word would mean a reader returned too early.
        EXPECT_FALSE(in >> rest) << name << ": the block was read to its end";
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement. Binary mode keeps the line feeds as they are on each platform.
        if (seeds)
            std::ofstream(std::string(seeds) + "/" + name + ".txt", std::ios::binary) << text;
    }
}

// ---- depth -----------------------------------------------------------------

TEST_F(layout_file_hostile_test, nesting_past_the_limit_stops_there_and_says_so)
{
    // 30,000 levels used to overflow the stack.
    std::string text;
    // The blocks are never closed. The first `<container>` describes the top widget itself, and
    // each later one becomes the only child of the level above.
    for (int i = 0; i < 30000; ++i)
        text += "<container> <ii> ";
    auto top = make_top();
    // Capturing starts after the top is built, so the texts counted below come from the read
    // alone.
    log_capture logs;
    std::istringstream in(text);
    top->load(in);
    EXPECT_TRUE(in.fail());
    // The levels built before the stop are kept, and the top counts as the first of them: 128
    // levels, not 128 below the top.
    EXPECT_EQ(depth_of(*top), static_cast<std::size_t>(layout_file::max_depth));
    const std::vector<std::string> texts = logs.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    // Each level is 17 bytes; reading stops before the first one past the limit.
    EXPECT_EQ(texts[0], "layout file: reading stopped in <container> at line 1, byte " +
                            std::to_string(17 * layout_file::max_depth - 1) +
                            ": containers nest deeper than 128; the rest of the layout is not read");
}

TEST_F(layout_file_hostile_test, nesting_up_to_the_limit_is_read_whole)
{
    std::string text;
    // The ids run from 0 at the top to 127 at the innermost container, all different, so that no
    // two levels compete for the same registry entry.
    for (int i = 0; i < layout_file::max_depth; ++i)
        text += "<container> <ci> <item> <id> " + std::to_string(i) + " </id> </item> </ci> <ii> ";
    // A label in the innermost container shows that the limit counts nested containers only: an
    // item that is not one may still sit below the last level.
    text += "<label> </label>";
    // The closing words repeat as often as the opening ones. With one pair too few the text would
    // end inside a block and the read would fail for a reason other than depth.
    for (int i = 0; i < layout_file::max_depth; ++i)
        text += " </ii> </container>";
    auto top = make_top();
    log_capture logs;
    std::istringstream in(text);
    top->load(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(depth_of(*top), static_cast<std::size_t>(layout_file::max_depth) + 1) << "and the label";
    EXPECT_TRUE(logs.take_texts().empty());
    // Of the 128 ids the top's own is not in its registry, which leaves 127. The label gives no id
    // and adds nothing.
    EXPECT_EQ(top->get_registry().size(), static_cast<std::size_t>(layout_file::max_depth) - 1)
        << "every level below the top is registered there";
}

TEST_F(layout_file_hostile_test, items_placed_far_out_in_a_deep_tree_keep_the_farthest_position)
{
    // Each level as far out as a layout may place it: 128 of them add up past 32 bits.
    std::string text;
    // Here 16777216 times 128 is 2147483648, one more than a signed 32-bit coordinate can hold,
    // and the label adds one more step. The y values do the same on the negative side, so both
    // ends of the range are tried at once.
    for (int i = 0; i < layout_file::max_depth; ++i)
        text += "<container>\n<ci> <item>\n<po> 16777216 -16777216 </po> <pp> 0 </pp> </item>\n </ci> <ii> ";
    text += "<label>\n<label_item> <item>\n<po> 16777216 -16777216 </po> <pp> 0 </pp> </item>\n </label_item> "
            "</label>";
    for (int i = 0; i < layout_file::max_depth; ++i)
        text += " </ii>\n</container>\n";
    auto top = make_top();
    std::istringstream in(text);
    top->load(in);
    ASSERT_FALSE(in.fail());
    const item* deepest = top.get();
    // Index 0 is used without a check because each container in this text holds exactly one child
    // and the chain ends in a label, where the cast gives null.
    while (const auto* c = dynamic_cast<const container*>(deepest))
        deepest = c->get_children()[0];
    // The sum has to stay at the end of the range instead of wrapping to the other side, which
    // would turn a far right position into a far left one. The negative end lies one further from
    // zero than the positive one, hence the extra -1.
    EXPECT_EQ(deepest->global_position(), (point{item::no_limit, -item::no_limit - 1}));
}

// ---- numbers ---------------------------------------------------------------

std::string item_block(const std::string& fields)
{
    return "<item>\n" + fields + " </item>\n";
}

// Builds a whole layout whose outer block describes the top widget: its own item with id 1 first,
// then the container's fields, then the children. The fields are put in unwrapped, so a test can
// pass broken text through it.
std::string in_container(const std::string& fields, const std::string& children = "")
{
    return "<container>\n<ci> " + item_block("<id> 1 </id>") + " </ci> " + fields + " " + children +
           " </container>\n";
}

// Wraps a block in the `<ii>` pair a container expects around each child. Several results can be
// joined to give several children.
std::string child(const std::string& block)
{
    return "<ii> " + block + " </ii>\n";
}

TEST_F(layout_file_hostile_test, extreme_numbers_are_brought_within_what_items_can_use)
{
    // The bound that sizes, margins, knob and line widths are expected to end at when the text
    // gives more.
    constexpr std::int32_t most = layout_file::max_pixels;
    struct case_t {
        const char* what;
        std::string text;
        // Runs after the text has been read and the sizes computed, so it sees the values the
        // toolkit works with, not just those the reader stored.
        std::function<void(widget&)> check;
    };
    // Shared by a button and an icon, so two item kinds take in the same extremes. Each number is
    // one the stream can parse; the point is a readable value out of range, which must be
    // corrected without stopping the read.
    const std::string big_item = item_block(
        "<id> 5 </id> <st> 2147483647 </st> <po> -2147483648 2147483647 </po> <do> 2147483647 -2147483648 </do> "
        "<pp> 2000000000 </pp> <si> 2147483647 2147483647 </si> <ls> -5 2147483647 </ls> "
        "<fc> 5 -3 1e300 0.5 </fc> <fs> 2000000000 </fs>");
    const case_t cases[] = {
        {"margins, spacing and sizes of a container",
         in_container("<eo> 2147483647 </eo> <io> -2147483648 </io> <si> 2147483647 2147483647 </si> "
                      "<mns> 50 2147483647 </mns> <mxs> 10 -1 </mxs> <bs> 2147483647 2147483647 </bs> "
                      "<is> 2147483647 2147483647 </is> <av> 1e30 </av> <cs> -1 2147483647 </cs>",
                      child("<button>\n<button_item> " + big_item + " </button_item> </button>") +
                          child("<icon>\n<icon_item> " + big_item + " </icon_item> </icon>")),
         [&](widget& top) {
             EXPECT_EQ(top.get_edge_margin(), most);
             // A negative spacing is raised to 0, while the too large margin above is lowered to
             // the pixel limit.
             EXPECT_EQ(top.get_inner_spacing(), 0);
             EXPECT_EQ(top.min_size(), (extent{50, most}));
             // The text asks for a largest size of 10 by -1 against a smallest size of 50 by the
             // pixel limit. Both parts are lifted to the smallest size, so the two can never
             // contradict each other.
             EXPECT_EQ(top.max_size(), (extent{50, most})) << "never below the minimum";
             EXPECT_EQ(top.get_fade(), 1.0f);
             ASSERT_EQ(top.child_count(), 2u);
             const item& b = *top.get_children()[0];
             EXPECT_EQ(b.get_skin_type(), 65536);
             EXPECT_EQ(b.get_placement(), 11);
             EXPECT_EQ(b.size(), (extent{most, most}));
             // The width of -5 becomes 0 and the height comes down to the limit: each part is
             // corrected by itself.
             EXPECT_EQ(b.get_label_size(), (extent{0, most}));
             EXPECT_EQ(b.get_font().size, layout_file::max_font_size);
             // The channels 5, -3, 1e300 and 0.5 become 1, 0, 1 and 0.5, so a value already
             // between 0 and 1 passes unchanged.
             EXPECT_EQ(b.get_colors()[0], (rgba{1.0, 0.0, 1.0, 0.5}));
         }},
        {"a scroll bar scrolled far beyond its end",
         in_container("<ar> 0 </ar> <si> 100 50 </si> <uvsb> 2 </uvsb> <vsb> <slider>\n<value> 1e300 </value> "
                      "<min_value> -1e300 </min_value> <max_value> 1e300 </max_value> </slider> </vsb>",
                      child("<label>\n<label_item> " + item_block("<si> 80 2000 </si>") + " </label_item> </label>")),
         [&](widget& top) {
             auto* bar = dynamic_cast<slider*>(top.get_v_scroll_bar());
             ASSERT_NE(bar, nullptr);
             // The bar's own range in the text runs to 1e300, yet its value ends at 1. The
             // container's scroll bar therefore works as a share of the way, whatever range a
             // layout gives it.
             EXPECT_EQ(bar->get_value(), 1.0);
             top.compute_size();
             ASSERT_TRUE(top.is_v_scroll_shown());
             const point shifted = top.get_children()[0]->get_display_offset();
             // The label is 2000 high in a widget 50 high. At value 1 the children move up by the
             // content height less the visible height, hence the minus sign; a larger shift would
             // scroll past the content.
             EXPECT_EQ(shifted.y, -(top.get_content_size().height - top.height())) << "scrolled to the end";
         }},
        {"a pan-zoom slider's knobs wider than any slider",
         child("<pan_zoom_slider>\n<low_value> -1e300 </low_value> <high_value> 1e300 </high_value> "
               "<knob_size> 2000000000 </knob_size> </pan_zoom_slider>"),
         [&](widget& top) {
             auto* range = dynamic_cast<pan_zoom_slider*>(top.get_children()[0]);
             ASSERT_NE(range, nullptr);
             EXPECT_EQ(range->get_knob_size(), most);
             EXPECT_EQ(range->get_low_value(), -1.0e15);
             EXPECT_EQ(range->get_high_value(), 1.0e15);
             // A knob far wider than the slider leaves no room for it to travel. Pressing the
             // mouse makes the slider turn a position into a knob and a value under that
             // condition, and the press must still be handled.
             range->mouse_on({5, 5});
             mouse_state press;
             press.state = mouse_state::pressed;
             press.local_position = {5, 5};
             EXPECT_TRUE(range->mouse_event(press));
         }},
        {"a slider's value and decimals",
         child("<slider>\n<value> 1e300 </value> <min_value> -1e300 </min_value> "
               "<slider_precision> 2000000000 </slider_precision> "
               "<slider_edit_precision> -2000000000 </slider_edit_precision> </slider>"),
         [&](widget& top) {
             auto* s = dynamic_cast<slider*>(top.get_children()[0]);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->get_value(), 1.0e15);
             EXPECT_EQ(s->get_min_value(), -1.0e15);
             // Two billion decimals come down to 17, and the negative count below stops at -1.
             EXPECT_EQ(s->get_slider_precision(), 17);
             EXPECT_EQ(s->get_slider_edit_precision(), -1);
             // Written out in full, 1e15 has 16 digits; with a point and 17 decimals that is 34
             // characters. The bound of 64 leaves room for this but not for a text that grows with
             // the requested precision.
             EXPECT_LT(s->get_value_text().size(), 64u);
         }},
        {"a combo's selection of no entry",
         child("<combo>\n<ci> <name>\nonly\n</name>\n<id> 4 </id> </ci> <selected> 2000000000 </selected> "
               "<highlighted> -7 </highlighted> </combo>"),
         [&](widget& top) {
             auto* c = dynamic_cast<combo*>(top.get_children()[0]);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->get_entry_count(), 1);
             // The list has one entry, so neither 2000000000 nor -7 names one. Both become -1, no
             // entry, rather than the nearest valid index, which would select something the layout
             // never asked for.
             EXPECT_EQ(c->get_selected_index(), -1);
             EXPECT_EQ(c->get_highlighted(), -1);
         }},
        {"a line wider than any screen",
         child("<line>\n<line_width> 1e30 </line_width> </line>"),
         [&](widget& top) {
             auto* l = dynamic_cast<line*>(top.get_children()[0]);
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->get_line_width(), static_cast<float>(most));
         }},
        {"a time bar's times beyond any clock",
         child("<time_bar_widget>\n<current_time> <time>\n<usec> 1e300 </usec> </time> </current_time> "
               "<max_time_frame> <time>\n<time_frame> 9223372036854775807 </time_frame> </time> </max_time_frame> "
               "</time_bar_widget>"),
         [&](widget& top) {
             auto* bar = dynamic_cast<time_bar_widget*>(top.get_children()[0]);
             ASSERT_NE(bar, nullptr);
             EXPECT_EQ(bar->get_current_time().get_microseconds(), 1.0e15);
             EXPECT_EQ(bar->get_max_time_frame().get_microseconds(), 1.0e15);
             // The limit of 1e15 microseconds is 1e9 seconds, and at 30 frames a second that makes
             // 30,000,000,000 frames. The count needs more than 32 bits, and the largest 64-bit
             // number in the text is cut down to it.
             EXPECT_EQ(bar->get_max_time_frame().get_total_frames(), 30'000'000'000);
         }},
        {"list rows taller than any screen, then the Down key",
         child("<list>\n<list_container> " +
               in_container("<ar> 0 </ar>", child("<list_item>\n<custom_id>\n1\n</custom_id>\n</list_item>") +
                                                child("<list_item>\n<custom_id>\n2\n</custom_id>\n</list_item>")) +
               " </list_container> <items_size> 100 2147483647 </items_size> </list>"),
         [&](widget& top) {
             auto* rows = dynamic_cast<list*>(top.get_children()[0]);
             ASSERT_NE(rows, nullptr);
             ASSERT_EQ(rows->row_count(), 2);
             EXPECT_EQ(rows->get_items_size(), (extent{100, most}));
             // The key goes to whatever has the focus, so the first row takes it before the key is
             // sent. Moving down then selects the row with index 1.
             ui().set_focus(rows->get_list_item_at_index(0));
             EXPECT_TRUE(ui().keyboard_event(40, 1));
             EXPECT_EQ(rows->get_selected(), 1);
             container* scrolled = rows->get_scroll_container();
             ASSERT_NE(scrolled, nullptr);
             const auto* bar = dynamic_cast<const double_value_access*>(scrolled->get_v_scroll_bar());
             ASSERT_NE(bar, nullptr);
             // The rows are as tall as a size may be, so bringing the second one into view takes a
             // very long way. Only a move in the right direction is required, not that one key
             // press gets there.
             EXPECT_GT(bar->get_value(), 0.0) << "one step towards the row";
         }},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        auto top = make_top();
        // Texts that start with `<container>` are whole layouts that set fields of the top widget;
        // the others are child blocks and get a plain container around them here.
        const std::string text = c.text.rfind("<container>", 0) == 0 ? c.text : in_container("", c.text);
        std::istringstream in(text);
        top->load(in);
        EXPECT_FALSE(in.fail());
        // Adding up margins, spacings and sizes that are each at their limit is part of the test,
        // so the sizes are computed for each case before its check.
        top->compute_size();
        c.check(*top);
    }
}

// ---- line ends -------------------------------------------------------------

TEST_F(layout_file_hostile_test, crlf_line_ends_read_as_line_feeds)
{
    const std::string text = sample_layout([](const std::string& n) { return n != "list"; });
    std::string crlf;
    // A carriage return goes before each line feed, including those inside values such as the
    // button's tooltip, as an editor that converts the whole file would do.
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    auto plain = make_top();
    std::istringstream plain_in(text);
    plain->load(plain_in);
    auto windows = make_top();
    log_capture logs;
    std::istringstream windows_in(crlf);
    windows->load(windows_in);
    EXPECT_FALSE(windows_in.fail());
    // Odd line ends must pass without any message, not merely be survived: a closing word read
    // with a carriage return attached would show up here as a fault.
    EXPECT_TRUE(logs.take_texts().empty());
    EXPECT_EQ(windows->get_string_id(), "top id");
    ASSERT_EQ(windows->child_count(), plain->child_count());
    // Comparing the two counts would not notice if both reads lost the same children. With the
    // list left out 16 samples go in, so this floor catches that.
    EXPECT_GE(windows->child_count(), 15u);
    // A carriage return kept in a name, an id or a tooltip would be written out again and make the
    // two texts differ.
    EXPECT_EQ(saved(*windows), saved(*plain));
}

// ---- bad values and cut files ----------------------------------------------

TEST_F(layout_file_hostile_test, a_bad_value_stops_reading_and_names_the_element_and_its_place)
{
    const std::string text = "<container>\n"
                             "<ii> <label>\n<label_item> <item>\n<id> 3 </id> </item>\n </label_item> </label> </ii>\n"
                             "<ii> <button>\n<button_item> <item>\n<id> 4 </id> <si> 20 abc </si> </item>\n"
                             " </button_item> </button> </ii>\n"
                             "<ii> <icon>\n<icon_item> <item>\n<id> 5 </id> </item>\n </icon_item> </icon> </ii>\n"
                             "</container>\n";
    auto top = make_top();
    log_capture logs;
    std::istringstream in(text);
    top->load(in);
    EXPECT_TRUE(in.fail()) << "the caller is told";
    const std::vector<std::string> texts = logs.take_texts();
    ASSERT_EQ(texts.size(), 1u) << "one report, no contract noise";
    // The byte is found from the text rather than written as a number. It is the offset of the
    // first letter of the bad word itself, not of the `<si>` that holds it; the 20 before it was
    // read without trouble.
    const std::size_t byte = text.find("abc");
    EXPECT_EQ(texts[0], "layout file: reading stopped in <si> at line 8, byte " + std::to_string(byte) +
                            ": a value that cannot be read; the rest of the layout is not read");
    ASSERT_EQ(top->child_count(), 2u) << "what came before stays; the rest is not read";
    EXPECT_EQ(top->get_children()[0]->get_id(), 3);
    // The button's id stands before the bad size in its block, so it is already set when reading
    // stops. The unfinished button stays in the tree, and the icon after it is never built.
    EXPECT_EQ(top->get_children()[1]->get_id(), 4);
}

// ---- streams that hold no layout -------------------------------------------

TEST_F(layout_file_hostile_test, a_stream_without_a_layout_is_a_failed_read)
{
    // A fixed seed gives the same bytes on each run, so this case cannot start with a tag by
    // chance on one run and not on another.
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // A PNG signature and the start of its header chunk.
    const char png_start[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0";
    // The length is passed because the bytes contain NULs, at which a plain C string would end.
    // One is taken off for the terminator that the compiler adds to the literal.
    const std::string png(png_start, sizeof png_start - 1);
    const std::pair<const char*, std::string> cases[] = {
        {"1 MB of random bytes", noise},
        {"a PNG file", png},
        {"1 MB of NUL bytes", std::string(1 << 20, '\0')},
        {"nothing", ""},
        {"blanks and line feeds", " \n\n  \r\n"},
        {"a closing word", "</widget>\n"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        auto top = make_top();
        // Set before the read to show that a text without a layout leaves the widget as it was,
        // unlike a layout that breaks off half way.
        top->set_string_id("kept");
        log_capture logs;
        std::istringstream in(text);
        top->load(in);
        EXPECT_TRUE(in.fail()) << "the caller is told";
        EXPECT_EQ(top->child_count(), 0u);
        EXPECT_EQ(top->get_string_id(), "kept");
        EXPECT_EQ(logs.take_texts(),
                  std::vector<std::string>{"layout file: reading stopped in <widget> at line 1, byte 0: the text holds "
                                           "no layout: it does not begin with a tag; the rest of the layout is not read"});
    }
}

// ---- where reading stops ---------------------------------------------------

TEST_F(layout_file_hostile_test, a_stop_names_the_innermost_element_it_was_in)
{
    const std::string row = "<list_item>\n<custom_id>\n1\n</custom_id>\n</list_item>";
    // Leaves the list block open on purpose, so that the reader is still inside it when the fields
    // run out.
    const auto in_list = [](const std::string& fields) { return "<list>\n" + fields; };
    // Each text is paired with the element the report must name. After a complete `<editable>` the
    // text ends in the list, so `<list>` is named. A bad `<usec>` is put down to `<current_time>`,
    // the element around the time block, because that block has a reader of its own.
    const std::pair<std::string, const char*> cases[] = {
        {in_list("<msi> x</msi>"), "<msi>"},
        {in_list("<items_size> 100 x </items_size>"), "<items_size>"},
        {in_list("<selected> x </selected>"), "<selected>"},
        {in_list("<auto_size_mode> x </auto_size_mode>"), "<auto_size_mode>"},
        {in_list("<list_container> " +
                 in_container("", child("<list_item>\n<custom_id>\nx\n</custom_id>\n</list_item>")) +
                 " </list_container>"),
         "<custom_id>"},
        {in_list("<list_container> " +
                 in_container("", child(row) + child("<list_item>\n<list_item_toggle>\n<toggle>\n<value> x </value> "
                                                     "</toggle> </list_item_toggle> </list_item>")) +
                 " </list_container>"),
         "<value>"},
        {in_list("<editable> 1 </editable>"), "<list>"},
        {"<label>\n<label_info_item>\n<label_name>\n", "<label_name>"},
        {"<label>\n<label_info_item>\n<label_name>\na\n</label_name>\n<label_width>\n", "<label_width>"},
        {"<combo>\n<ci> <name>\n", "<name>"},
        {"<time_bar_widget>\n<current_time> <time>\n<usec> x </usec> </time> </current_time>", "<current_time>"},
    };
    for (const auto& [block, element] : cases) {
        SCOPED_TRACE(block);
        auto top = make_top();
        log_capture logs;
        // The text ends in the child's block or goes on with words its reader cannot take.
        std::istringstream in("<container>\n<ii> " + block);
        top->load(in);
        EXPECT_TRUE(in.fail());
        const std::vector<std::string> texts = logs.take_texts();
        // A stop inside nested blocks passes through the reader of each outer block on its way
        // out. Only one of them may report it, and the next check makes sure that it is the
        // innermost.
        ASSERT_EQ(count_containing(texts, "layout file: reading stopped in "), 1);
        EXPECT_EQ(count_containing(texts, "layout file: reading stopped in " + std::string(element) + " at line "), 1)
            << texts.back();
        // The time block's reader checks its own closing words.
        EXPECT_EQ(count_containing(texts, "KELO_ASSERT"), count_containing(texts, "timing/time_impl"))
            << texts.front();
    }
}

// ---- repeated faults -------------------------------------------------------

TEST_F(layout_file_hostile_test, a_fault_repeated_in_one_block_is_reported_once_with_its_count)
{
    const auto repeated = [](const std::string& fault, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += fault;
        return text;
    };
    // The message has the same start for the layout readers' own faults; the time block's reader
    // gives no message, so its case expects the count alone.
    const auto expected = [](const std::string& closing) { return "layout block: expected " + closing; };
    struct case_t {
        const char* what;
        std::string text;
        std::string assertion;
        std::string message;
    };
    // In `<eo> 3 x` the value 3 is fine, but x stands where `</eo>` belongs. The reader takes x as
    // that closing word, notes the fault and goes on, so 10000 copies give 10000 faults and a read
    // that still succeeds.
    const case_t cases[] = {
        {"a container's margin", in_container(repeated("<eo> 3 x ", 10000)), "token == \"</eo>\"",
         expected("</eo>") + " (10000 times)"},
        {"a list's selection", in_container("", child("<list>\n" + repeated("<selected> 0 x ", 10000) + "</list>")),
         "token == \"</selected>\"", expected("</selected>") + " (10000 times)"},
        {"a row's custom id",
         in_container("", child("<list>\n<list_container> " +
                                in_container("", child("<list_item>\n" + repeated("<custom_id> 4 x ", 10000) +
                                                       "</list_item>")) +
                                " </list_container> </list>")),
         "token == \"</custom_id>\"", expected("</custom_id>") + " (10000 times)"},
        {"a time block",
         in_container("", child("<time_bar_widget>\n<current_time> <time>\n" + repeated("<usec> 5 x ", 10000) +
                                "</time> </current_time> </time_bar_widget>")),
         "token == \"</usec>\"", "(10000 times)"},
        {"as many blocks with the same fault", in_container("", repeated(child("<label>\n<text_mode> 1 x </label>"), 10000)),
         "token == \"</text_mode>\"", expected("</text_mode>") + " (10000 times)"},
        {"one fault keeps its plain report", in_container("<eo> 3 x"), "token == \"</eo>\"", expected("</eo>")},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        auto top = make_top();
        log_capture logs;
        std::istringstream in(c.text);
        top->load(in);
        // A wrong closing word is a fault in the text but does not stop the read, in contrast to a
        // value that cannot be parsed.
        EXPECT_FALSE(in.fail());
        const std::vector<std::string> texts = logs.take_texts();
        ASSERT_EQ(texts.size(), 1u);
        // The line feed after the message is part of the search. It makes the last case prove that
        // a single fault carries no count, since anything added to the message would break the
        // match.
        EXPECT_NE(texts[0].find("\nAssertion: " + c.assertion + "\nMsg: " + c.message + "\n"), std::string::npos)
            << texts[0];
    }
}

TEST_F(layout_file_hostile_test, a_check_that_is_not_about_the_text_is_logged_before_the_read_ends)
{
    // Code a reader calls may fail a check of its own: its report must be in
    // the log at once, should what follows crash. The reader's own faults
    // still wait for the outermost block's end.
    log_capture logs;
    // The text starts at `<inner>` because a block is read from just after its opening word. The x
    // in place of `</value>` is the reader's own fault and comes before the failed check, so the
    // order in the log shows which of the two was held back.
    std::istringstream in("<inner> <value> 1 x <other> </inner> </outer>");
    std::vector<std::string> logged_at_the_check;
    layout_file::read_block(in, "<outer>", [&](const std::string&) {
        layout_file::read_block(in, "<inner>", [&](const std::string& word) {
            if (word == "<value>") {
                std::int32_t value = 0;
                layout_file::read_value(in, word, value);
            } else if (word == "<other>") {
                KELO_ASSERT(1 + 1 == 3, "not about the text");
                // Taking the texts also empties the capture. What is found here was logged while
                // both blocks were still open, and the later call sees only what came after it.
                logged_at_the_check = logs.take_texts();
            }
        });
    });
    EXPECT_FALSE(in.fail());
    // Exactly one text: the failed check is there, and the earlier fault about `</value>` is not
    // there yet.
    ASSERT_EQ(logged_at_the_check.size(), 1u);
    EXPECT_NE(logged_at_the_check[0].find("\nMsg: not about the text\n"), std::string::npos) << logged_at_the_check[0];
    const std::vector<std::string> at_the_end = logs.take_texts();
    ASSERT_EQ(at_the_end.size(), 1u);
    EXPECT_NE(at_the_end[0].find("\nMsg: layout block: expected </value>\n"), std::string::npos) << at_the_end[0];
}

// Every proper prefix that ends after a word, with what each one logged.
void for_each_cut(const std::string& text, const std::function<void(std::size_t, bool, const std::vector<std::string>&)>& check)
{
    log_capture logs;
    // `end` is the length of the prefix. It starts just past the first word, so the shortest cut
    // already opens a layout, and it stays below the full size, so the complete text is never
    // tried. The text must contain a blank or a line feed.
    for (std::size_t end = text.find_first_of(" \n") + 1; end < text.size(); ++end) {
        if (text[end - 1] != ' ' && text[end - 1] != '\n')
            continue;
        auto top = make_top();
        std::istringstream in(text.substr(0, end));
        top->load(in);
        // Taking the texts after each cut empties the shared capture, so a cut is judged only by
        // its own reports.
        check(end, in.fail(), logs.take_texts());
        // Stops at the first cut that fails a check. The cuts run into the hundreds, and one
        // broken reader would otherwise repeat nearly the same failure for many of them.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST_F(layout_file_hostile_test, a_layout_cut_at_any_word_stops_with_one_report)
{
    // The list's and its rows' readers are checked below without their contract reports.
    const std::string text =
        sample_layout([](const std::string& n) { return n != "list" && n != "list_item"; });
    int cuts = 0;
    for_each_cut(text, [&](std::size_t end, bool failed, const std::vector<std::string>& texts) {
        ++cuts;
        EXPECT_TRUE(failed) << "cut at " << end;
        EXPECT_EQ(count_containing(texts, "layout file: reading stopped in "), 1) << "cut at " << end;
        // The time block's reader checks its own closing word.
        const int time_block = count_containing(texts, "timing/time_impl");
        EXPECT_EQ(texts.size(), 1u + time_block) << "cut at " << end << " after: " << text.substr(end - 60, 60);
    });
    // Guards against a test that passes because it did nothing: if the samples stopped being
    // saved, few cuts would be left and the checks above would hardly run.
    EXPECT_GT(cuts, 500);

    // The two filters are exact opposites, so between them the two runs cut through the block of
    // each sample.
    const std::string rows = sample_layout([](const std::string& n) { return n == "list" || n == "list_item"; });
    for_each_cut(rows, [&](std::size_t end, bool failed, const std::vector<std::string>& texts) {
        EXPECT_TRUE(failed) << "cut at " << end;
        EXPECT_EQ(count_containing(texts, "layout file: reading stopped in "), 1) << "cut at " << end;
    });
}

}  // namespace
}  // namespace kelo::wixel
