#include "kelo/monitoring/view/recording_open.h"

#include "kelo/outside_text.h"

#include <algorithm>

namespace kelo::monitoring {

namespace {

// A box names this many of a list at most and counts the rest: a recording
// of hundreds of threads would make it taller than any window.
constexpr std::size_t names_listed = 5;

// "a, b, c, d, e and 295 more".
std::string listed(const std::vector<std::string>& names)
{
    std::string text;
    const std::size_t shown = std::min(names.size(), names_listed);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i == 0 ? "" : ", ") + quote_for_box(names[i], quoted_name_limit);
    if (names.size() > shown)
        text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

// "1 frame", "5 frames".
std::string counted(std::uint64_t count, const char* thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// How many of the frames the header counts were loaded: a recording that
// lost only lines beyond them has them all.
std::string frames_loaded(const std::string& shown, const recording_load_notes& notes)
{
    if (static_cast<std::uint64_t>(notes.frames) >= notes.header_frames) {
        const std::string all =
            notes.header_frames == 1 ? std::string("the one frame") : "all " + counted(notes.header_frames, "frame");
        return "The recording " + shown + " was opened with " + all + " its header counts";
    }
    return "The recording " + shown + " was opened in part: " + std::to_string(notes.frames) + " of the " +
           counted(notes.header_frames, "frame") + " its header counts " + (notes.frames == 1 ? "was" : "were") +
           " loaded";
}

std::string partial_text(const std::string& shown, const recording_load_notes& notes)
{
    std::string text = frames_loaded(shown, notes) + ", from " + counted(notes.lines, "data line") + ".";
    for (const std::string& omission : notes.omissions)
        text += " " + omission;
    return text;
}

std::string unmatched_text(const std::string& shown, const recording_open_result& result)
{
    return "The values of the recording " + shown +
           " cannot be matched to its rows: its header names no profiler ids, and no host name known here (" +
           listed(result.hosts_tried) + ") gives the ids of its data lines for the thread" +
           (result.unmatched_threads.size() > 1 ? "s " : " ") + listed(result.unmatched_threads) +
           ". Its rows show \"...\".";
}

}  // namespace

std::string describe_recording_open(const std::string& path, const recording_open_result& result)
{
    const std::string shown = quote_for_box(path, quoted_name_limit);
    if (!result.loaded)
        return "The recording " + shown + " could not be opened: " + result.notes.failure;
    std::string text;
    if (!result.notes.omissions.empty())
        text = partial_text(shown, result.notes);
    if (!result.unmatched_threads.empty())
        text += (text.empty() ? "" : "\n") + unmatched_text(shown, result);
    return text;
}

std::string describe_unusable_choice(const gl::open_file_choice& choice)
{
    if (choice.result == gl::choice_outcome::chosen || choice.result == gl::choice_outcome::cancelled)
        return "";
    return "No recording was opened: " + choice.reason;
}

}  // namespace kelo::monitoring
