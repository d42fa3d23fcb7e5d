/*
 * Answers configuration queries from values fixed in the program. Toggles sit in a constant table
 * ordered by id, so a lookup is a checked subtraction and an array access, with no search and no
 * lock. The retention period is a member of the singleton and is read under its mutex.
 */
#include "kelo/config_singleton.h"

#include "kelo/kelo_assert.h"

#include <array>

namespace kelo {

namespace {

// Constant for the life of the program: each entry is a build-time switch.
constexpr std::array<toggle_entry, 50> toggles = {{
    {21, "Show Item Bounds", false},
    {22, "Show Item Ids", false},
    {23, "Show Layout Grid", false},
    {24, "Log Event Queue", false},
    {25, "Log Undo Actions", false},
    {26, "Smooth Scrolling", true},
    {27, "Window Snapping", true},
    {28, "Slow Motion Animations", false},
    {29, "Tooltips", true},
    {30, "Log Texture Uploads", false},
    {31, "Tex Cache Recycler", true},
    {32, "Show Texture Pool Stats", false},
    {33, "Force Software Text", false},
    {34, "Show Font Atlas", false},
    {35, "Log Shader Parameters", false},
    {36, "Wireframe Mode", false},
    {37, "Keyboard Shortcuts", true},
    {38, "Log Mouse Input", false},
    {39, "Log Keyboard Input", false},
    {40, "Drag And Drop", true},
    {41, "Show Drop Targets", false},
    {42, "Log Layout Passes", false},
    {43, "Show Frame Counter", false},
    {44, "Dev Mode Debug", false},
    {45, "Log Network Traffic", false},
    {46, "Use Profiler V2 (WIP)", false},
    {47, "Profile GPU Queries", false},
    {48, "Show Thread Usage", false},
    {49, "Log Mesh Hosts", false},
    {50, "Multicast Loopback", true},
    {51, "Verbose Sockets", false},
    {52, "Record Raw Datagrams", false},
    {53, "Show Hidden Profilers", false},
    {54, "Plot Smoothing", false},
    {55, "Plot Grid Labels", false},
    {56, "Search Case Sensitive", false},
    {57, "Highlight Local Host", false},
    {58, "Show Inactive Hosts", false},
    {59, "Compact Rows", false},
    {60, "Show Row Depth", false},
    {61, "Auto Expand Hosts", true},
    {62, "Remember Selection", true},
    {63, "Confirm Quit", true},
    {64, "Log Skin Loading", false},
    {65, "Reload Skin On Change", false},
    {66, "Screenshots", true},
    {67, "Screenshot Pop-ups", false},
    {68, "Log Clipboard", false},
    {69, "Log Crash Reports", false},
    {70, "Crash Reports", true},
}};

}  // namespace

bool config_singleton::get_toggle(int id) const
{
    // Both bounds are excluded, which leaves 21 to 70, exactly the 50 entries of the table.
    if (!KELO_ASSERT(id > menu_cs_begin_static && id < menu_cs_end_static))
        return false;
    // The position is the id less 21: id 31 reads entry 10, and id 70 reads entry 49, the last.
    // The id stored in the entry is not compared, so the table must stay sorted and without gaps,
    // and a new toggle needs the array size and the end bound raised with it.
    return toggles[static_cast<std::size_t>(id - 21)].value;
}

std::span<const toggle_entry> config_singleton::get_toggles()
{
    // The span refers to the static table itself, so it stays valid for the whole run.
    return toggles;
}

std::uint64_t config_singleton::get_log_retention_days() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return log_retention_days_;
}

}  // namespace kelo
