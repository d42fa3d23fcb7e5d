#pragma once

#include "kelo/system/message_box.h"

#include <string>

namespace kelo::test {

// In a box process of these tests a stand-in takes the box in place of the
// screen: it writes what it was given to files in the folder the first
// variable names (caption, text, icon, the threads its process runs, the
// descriptors it holds open, numbers in order, and its process's status), then gives the answer the
// second one names: "shown", "not shown", "dies" (its process is killed),
// or "system" (the platform's own box is tried, as the program's is).
inline constexpr const char* stand_in_folder_variable = "KELO_TEST_BOX_FOLDER";
inline constexpr const char* stand_in_answer_variable = "KELO_TEST_BOX_ANSWER";

bool stand_in_for_the_screen(const std::string& caption, const std::string& text, platform::message_box_icon icon);

}  // namespace kelo::test
