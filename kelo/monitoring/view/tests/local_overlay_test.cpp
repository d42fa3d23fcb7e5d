/*
 * Checks the profiler table drawn over the running program. The fixture offers a container and
 * overlay_sources whose functions read its members, so a test changes threads_ and fills again to
 * see new rows. The first fill makes a head, a body and a GPU line; later fills replace the body's
 * rows. One test goes through the repository instead, with a local_overlay set as its GUI, to
 * follow the pause toggle from its event to the frozen rows.
 */
#include "kelo/monitoring/view/local_overlay.h"

#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/monitoring/profiler_repository_v1.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelo::monitoring {

namespace wixel = kelo::wixel;

namespace {

// The parts are found by their distance from this id: the body at +1, the pause toggle at +2 and
// the GPU line at +3.
constexpr std::int32_t overlay_id = 700;

// The call count comes from the number of add() calls. With 0 calls the stats stay empty, which is
// how the tests make a thread's root.
std::shared_ptr<profiler> cpu_timed(const std::string& name, std::int32_t calls, double ms)
{
    auto made = std::make_shared<profiler>(name, true, false);
    for (std::int32_t i = 0; i < calls; ++i)
        made->get_cpu_stats().add(ms);
    return made;
}

class local_overlay_test : public wixel::test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        target_ = new wixel::widget("Overlay", overlay_id, true, true, false, {});
        ui().insert_container(target_);
        // The functions read the members at the time of a fill, so a test can change threads_ or
        // now_ without setting the sources again.
        sources_.threads = [this] { return threads_; };
        sources_.gpu = [] { return overlay_sources::gpu_figures{0.0, 0.5, 0.25}; };
        sources_.now_ms = [this] { return now_; };
        sources_.scale = [] { return cell_scale{}; };
    }

    wixel::widget& body()
    {
        auto* found = dynamic_cast<wixel::widget*>(target_->get_item(overlay_id + 1, wixel::widget::type_code));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // The texts and widths of a body row's labels.
    std::vector<std::pair<std::string, std::int32_t>> row(std::size_t index)
    {
        std::vector<std::pair<std::string, std::int32_t>> cells;
        auto* line = dynamic_cast<wixel::container*>(body().get_children().at(index));
        for (wixel::item* cell : line->get_children())
            cells.emplace_back(cell->get_name(), cell->width());
        return cells;
    }
    std::string gpu_line() { return target_->get_item(overlay_id + 3, wixel::label::type_code)->get_name(); }

    profiler_repository_v1 repository_;
    wixel::widget* target_ = nullptr;
    std::vector<overlay_entry> threads_;
    double now_ = 1000.0;
    overlay_sources sources_;
};

}  // namespace

TEST_F(local_overlay_test, a_disabled_repository_leaves_the_container_alone)
{
    // A repository is disabled until set_enabled(true), so nothing may be inserted here.
    fill_overlay(repository_, *target_, sources_);
    EXPECT_EQ(target_->child_count(), 0u);
}

TEST_F(local_overlay_test, the_table_is_built_once_and_its_rows_refilled)
{
    repository_.set_enabled(true);
    // One chain, 4242 > Frame > Draw > Mesh. The body lists it depth first, so Mesh is row 3 of 4.
    threads_ = {{cpu_timed("4242", 0, 0), {{cpu_timed("Frame", 2, 1.0), {{cpu_timed("Draw", 1, 0.5), {{cpu_timed("Mesh", 1, 0.25), {}}}}}}}}};
    fill_overlay(repository_, *target_, sources_);
    ASSERT_EQ(target_->child_count(), 3u);
    wixel::item* head = target_->get_children()[0];
    auto* pause = dynamic_cast<wixel::toggle*>(target_->get_item(overlay_id + 2, wixel::toggle::type_code));
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(pause->value());
    EXPECT_EQ(pause->width(), 20);
    // A frame time of 0 gives no rate, so a dash stands where the fps would be.
    EXPECT_EQ(gpu_line(), "GPU - frame: 0.0 ms (- fps)  latency: 0.500 ms  wait: 0.250 ms");

    ASSERT_EQ(body().child_count(), 4u);
    EXPECT_EQ(row(0).size(), 2u);  // a thread root: indent and name
    const auto mesh = row(3);
    // Indent and name, then nine figures. For Mesh the indent of 45 and the name's 355 add up to
    // 400. The last four cells are dashes, since cpu_timed() fills CPU stats alone.
    ASSERT_EQ(mesh.size(), 11u);
    EXPECT_EQ(mesh[0].second, 45);
    EXPECT_EQ(mesh[1], std::make_pair(std::string("Mesh"), 355));
    EXPECT_EQ(mesh[2].first, "    1");
    for (std::size_t i = 7; i < 11; ++i)
        EXPECT_EQ(mesh[i].first, "-") << i;

    // A second call refills the body only.
    threads_ = {{cpu_timed("17", 0, 0), {}}};
    fill_overlay(repository_, *target_, sources_);
    // The same pointer as before shows that the head outlived the second fill.
    EXPECT_EQ(target_->get_children()[0], head);
    ASSERT_EQ(body().child_count(), 1u);
    EXPECT_EQ(row(0)[1].first, "17");
}

TEST_F(local_overlay_test, without_threads_the_gpu_line_is_all_zero)
{
    repository_.set_enabled(true);
    fill_overlay(repository_, *target_, sources_);
    // The source still reports 0.5 and 0.25, but without threads those figures are left out and
    // the rate reads 0, not a dash.
    EXPECT_EQ(gpu_line(), "GPU - frame: 0.0 ms (0 fps)  latency: 0.000 ms  wait: 0.000 ms");
    EXPECT_EQ(body().child_count(), 0u);
}

TEST_F(local_overlay_test, the_pause_toggle_freezes_the_rows_and_changes_its_look)
{
    repository_.set_enabled(true);
    repository_.set_gui(std::make_unique<local_overlay>(repository_, sources_));
    threads_ = {{cpu_timed("4242", 0, 0), {}}};
    repository_.fill_container(*target_);
    // The repository learned the container's id from the fill; the pause event below is recognised
    // by its distance from it.
    EXPECT_EQ(repository_.get_container_id(), overlay_id);
    ASSERT_EQ(body().child_count(), 1u);

    wixel::event pause;
    pause.id = overlay_id + 2;
    pause.b_value = true;
    EXPECT_TRUE(repository_.wixel_event(pause));
    EXPECT_TRUE(repository_.is_paused());
    auto* toggle = dynamic_cast<wixel::toggle*>(target_->get_item(overlay_id + 2, wixel::toggle::type_code));
    EXPECT_EQ(toggle->get_skin_type(), profiler_repository_v1::paused_look);

    // The source has no threads now, yet the paused table keeps its one row. The fill after the
    // pause ends empties it.
    threads_.clear();
    repository_.fill_container(*target_);
    EXPECT_EQ(body().child_count(), 1u);

    pause.b_value = false;
    EXPECT_TRUE(repository_.wixel_event(pause));
    EXPECT_EQ(toggle->get_skin_type(), profiler_repository_v1::running_look);
    repository_.fill_container(*target_);
    EXPECT_EQ(body().child_count(), 0u);

    wixel::event other;
    // An id the overlay does not use has to be reported as not handled, so that others can take
    // the event.
    other.id = overlay_id + 5;
    EXPECT_FALSE(repository_.wixel_event(other));
}

}  // namespace kelo::monitoring
