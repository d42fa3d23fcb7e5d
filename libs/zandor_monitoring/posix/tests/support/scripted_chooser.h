#pragma once

#include "kelo/tests/support/temp_folder.h"

#include <string>
#include <vector>

namespace kelo::test {

// The desktop's chooser, scripted on PATH: it answers with `answer`, which
// holds no quote.
void use_chooser_answering(const temp_folder& folder, const std::string& display,
                           std::vector<std::string>& environment, const std::string& answer);

// A recording pair of 300 threads with long names and no ids, in the
// folder's records, and the chooser answering with it.
void use_chooser_answering_300_threads(const temp_folder& folder, const std::string& display,
                                       std::vector<std::string>& environment);

// A recording pair made by the project's recorder, as a user would keep it,
// and the desktop's chooser, scripted on PATH: it answers with the pair's
// header. The pair's header path; empty when none could be made.
std::string use_recording_chooser(const temp_folder& folder, const std::string& display,
                                  std::vector<std::string>& environment);

}  // namespace kelo::test
