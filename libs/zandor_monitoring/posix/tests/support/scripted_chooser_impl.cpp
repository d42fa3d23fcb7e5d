/*
 * Writes a shell script named zenity into the test's folder and builds an environment whose PATH
 * finds it first, so a child started with it gets the prepared answer. The other two helpers make
 * a recording pair under the folder's records, then hand its path to use_chooser_answering, which
 * replaces the caller's environment.
 */
#include "libs/zandor_monitoring/posix/tests/support/scripted_chooser.h"

#include "kelo/directory_registry.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/child_process.h"

#include <cstdlib>
#include <filesystem>

namespace kelo::test {

namespace fs = std::filesystem;

void use_chooser_answering(const temp_folder& folder, const std::string& display,
                           std::vector<std::string>& environment, const std::string& answer)
{
    const std::string bin = folder / "bin";
    fs::create_directories(bin);
    // Single quotes make the shell take spaces and dollar signs in the answer literally; a quote
    // inside it would end the string early.
    write_text_file(bin + "/zenity", "#!/bin/sh\nprintf '%s\\n' '" + answer + "'\n");
    fs::permissions(bin + "/zenity", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    environment = environment_with({{"DISPLAY", display},
                                    {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                    {"XDG_RUNTIME_DIR", folder / "run"},
                                    {"PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")}});
}

void use_chooser_answering_300_threads(const temp_folder& folder, const std::string& display,
                                       std::vector<std::string>& environment)
{
    fs::create_directory(folder / "records");
    use_chooser_answering(folder, display, environment,
                          monitoring::test::write_pair_without_ids(folder / "records", "many",
                                                                   monitoring::test::long_thread_names(300, 40)));
}

std::string use_recording_chooser(const temp_folder& folder, const std::string& display,
                                  std::vector<std::string>& environment)
{
    const std::string records = folder / "records";
    fs::create_directory(records);
    // The key must name this folder before the pair is recorded. It is overwritten afterwards, so
    // a directory set earlier is not kept.
    directory_registry::instance()->set_directory(directory_registry::records_key, records);
    const std::string pair = monitoring::test::record_fixture_pair(3);
    directory_registry::instance()->set_directory(directory_registry::records_key, "");
    use_chooser_answering(folder, display, environment, pair);
    return pair;
}

}  // namespace kelo::test
