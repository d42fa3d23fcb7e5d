/*
 * Exercises saving and loading the mesh network settings of a profiler manager as a text file of
 * nested elements. One test does a full round trip; the others feed files that lack the expected
 * wrapper, absent files, awkward bytes and targets that cannot be written. The tests build their
 * managers through the fixture, write below its records folder, and judge a load by its result,
 * the state of the mesh and the captured log. A log capture has to exist before the call whose
 * messages it counts.
 */
#include "kelo/monitoring/profiler_network_settings.h"

#include "kelo/monitoring/profiler_network_manager.h"
#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/network/tests/support/loopback.h"
#include "kelo/outside_text.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <string>
#include <vector>

namespace kelo::monitoring {
namespace {

using kelo::test::read_text_file;
using kelo::test::write_text_file;
using kelo::network::server_info;

class network_settings_test : public kelo::monitoring::test::records_folder_test {
protected:
    std::unique_ptr<profiler_network_manager> make_manager()
    {
        // Each manager gets a fresh thread map, so the two managers of the round trip share no
        // state and equal settings can only have come through the file.
        return std::make_unique<profiler_network_manager>(std::make_shared<shared_thread_map>());
    }

    // What a load may change of a mesh.
    struct mesh_state {
        std::vector<std::string> names;
        bool a_sends_to_b = false;
        bool b_sends_to_a = false;
        std::uint16_t port = 0;
        std::string group;
        // The defaulted comparison covers each member, so a field added here is compared at once,
        // but state_of must fill it too.
        bool operator==(const mesh_state&) const = default;
    };
    static mesh_state state_of(const profiler_network_manager& manager)
    {
        const auto& mesh = manager.get_mesh_network();
        // The values go in by position, in the order the members are declared; swapping the two
        // destination flags would still compile. Only servers named A and B are asked about, so
        // tests have to use those names.
        return {mesh.get_server_names(), mesh.has_destination("A", "B"), mesh.has_destination("B", "A"),
                mesh.get_port(), mesh.get_multicast_ip()};
    }
};

TEST_F(network_settings_test, the_hosts_port_and_group_are_saved_in_the_wrapper_and_loaded_back)
{
    // Stream output under this facet groups digits in threes with a dot: 50001 would be written as
    // 50.001, which is no longer the same number when read back.
    struct grouped_digits : std::numpunct<char> {
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::uint16_t port = kelo::network::test::free_port();
    auto saved = make_manager();
    auto& mesh = saved->get_mesh_network();
    // The addresses given here do not appear in the expected file text below: of a server, only
    // its name and destinations are saved.
    mesh.set_servers("A", {{"A", "127.0.0.1", false}, {"B", "127.0.0.2", false}});
    mesh.set_destination_enabled("A", "B", true);
    mesh.set_destination_enabled("B", "A", true);
    mesh.set_port(port);
    mesh.set_multicast_ip("239.1.2.3");
    const std::string file = get_default_settings_path();
    EXPECT_EQ(file, path("default_project.kv"));

    // A port is a number, not a figure of the user's locale.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new grouped_digits));
    // The locale owns the facet made with new and deletes it. It is global just for this call,
    // because a stream takes the global locale when it is constructed.
    const bool written = save_network_settings(file, *saved);
    // Restored before the assertion, since a failed ASSERT leaves the test at once and the
    // grouping locale would stay in force for later tests.
    std::locale::global(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(read_text_file(file), "<profiler_network_manager>\n<network>\n<mesh_network>\n"
                                    "<server>\n<name>\nA\n</name>\n<destinations>\nB\n</destinations>\n</server>\n"
                                    "<server>\n<name>\nB\n</name>\n<destinations>\nA\n</destinations>\n</server>\n"
                                    "<port>\n" + std::to_string(port) + "\n</port>\n"
                                    "<multicast_ip>\n239.1.2.3\n</multicast_ip>\n</mesh_network>\n"
                                    "\n</network>\n</profiler_network_manager>\n");

    // Loaded into a running manager, whose mesh comes back up.
    auto loaded = make_manager();
    loaded->set_timers_enabled(false);
    // The manager starts on a port asked for separately, so the load has to move a mesh that is
    // already running to the port in the file.
    loaded->get_mesh_network().set_port(kelo::network::test::free_port());
    loaded->set_running(true);
    ASSERT_TRUE(load_network_settings(file, *loaded));
    EXPECT_EQ(state_of(*loaded), state_of(*saved));
    EXPECT_TRUE(loaded->get_mesh_network().is_running());
}

TEST_F(network_settings_test, a_file_without_the_network_element_in_the_wrapper_loads_nothing)
{
    // B is named only as a destination and there is no multicast group, so the block also shows
    // that a partial mesh description loads.
    const std::string block = "<mesh_network>\n<server>\n<name>\nA\n</name>\n<destinations>\nB\n</destinations>\n"
                              "</server>\n<port>\n50001\n</port>\n</mesh_network>\n";
    struct case_ {
        const char* what;
        std::string text;
        bool loaded;
    };
    // The wrapper must be the first element of the file and must hold the network element; an
    // unrelated element inside the wrapper, such as view, is passed over.
    const case_ cases[] = {
        {"a bare mesh block", block, false},
        {"a wrapper without network", "<profiler_network_manager>\n" + block + "</profiler_network_manager>\n", false},
        {"another element first", "<settings>\n</settings>\n<profiler_network_manager>\n<network>\n" + block +
                                      "</network>\n</profiler_network_manager>\n",
         false},
        {"an empty file", "", false},
        {"an element beside network", "<profiler_network_manager>\n<view>\n3\n</view>\n<network>\n" + block +
                                          "\n</network>\n</profiler_network_manager>\n",
         true},
    };
    for (const auto& c : cases) {
        auto manager = make_manager();
        // Taken before the load, to prove that a refused file leaves the mesh as it was rather
        // than half changed.
        const mesh_state before = state_of(*manager);
        write_text_file(path("chosen.kv"), c.text);
        kelo::test::log_capture log;
        EXPECT_EQ(load_network_settings(path("chosen.kv"), *manager), c.loaded) << c.what;
        if (c.loaded) {
            EXPECT_EQ(manager->get_mesh_network().get_port(), 50001) << c.what;
            EXPECT_TRUE(manager->get_mesh_network().has_destination("A", "B")) << c.what;
        } else {
            EXPECT_EQ(state_of(*manager), before) << c.what;
            EXPECT_EQ(log.count_containing("holds no network settings; nothing was loaded."), 1) << c.what;
        }
    }
}

TEST_F(network_settings_test, loading_a_missing_file_reports_it_and_never_creates_it)
{
    auto manager = make_manager();
    kelo::test::log_capture log;
    EXPECT_FALSE(load_network_settings(path("absent.kv"), *manager));
    EXPECT_FALSE(std::filesystem::exists(path("absent.kv")));
    EXPECT_EQ(log.count_containing("Profiler: Cannot open the network settings file " + path("absent.kv")), 1);
}

TEST_F(network_settings_test, hostile_names_and_values_of_a_chosen_file_are_logged_in_lines_of_valid_utf8)
{
    // The longest quote of a long text, plus 300 bytes for the fixed words of a message around it.
    constexpr std::size_t bound = kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 300;
    for (const auto& hostile : kelo::test::hostile_texts()) {
        auto manager = make_manager();
        kelo::test::log_capture log;
        load_network_settings(path(hostile.text + " absent.kv"), *manager);
        write_text_file(path(hostile.text + " empty.kv"), "");
        load_network_settings(path(hostile.text + " empty.kv"), *manager);
        // The same text stands as port and as multicast group, so this one load may log more than
        // one message; hence the lower bound of three texts for three loads.
        write_text_file(path("values.kv"), "<profiler_network_manager>\n<network>\n<mesh_network>\n<port>\n" +
                                               hostile.text + "\n</port>\n<multicast_ip>\n" + hostile.text +
                                               "\n</multicast_ip>\n</mesh_network>\n</network>\n"
                                               "</profiler_network_manager>\n");
        load_network_settings(path("values.kv"), *manager);
        const auto texts = log.take_texts();
        EXPECT_GE(texts.size(), 3u) << hostile.what;
        kelo::test::expect_clean_log_texts(texts, hostile.what, 0, bound);
    }
}

TEST_F(network_settings_test, saving_where_no_file_can_be_written_reports_failure)
{
    auto manager = make_manager();
    write_text_file(path("plain"), "a file, not a folder");
    std::filesystem::create_directory(path("folder.kv"));
    // Three ways to fail: the parent folder is absent, the parent is a plain file, and the target
    // itself is a folder.
    for (const std::string& target : {path("missing/default_project.kv"), path("plain/default_project.kv"),
                                      path("folder.kv")}) {
        kelo::test::log_capture log;
        EXPECT_FALSE(save_network_settings(target, *manager)) << target;
        EXPECT_EQ(log.count_containing("Profiler: Cannot write the network settings file " + target), 1) << target;
    }
    // A failed save must not leave behind the folder it lacked.
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

}  // namespace
}  // namespace kelo::monitoring
