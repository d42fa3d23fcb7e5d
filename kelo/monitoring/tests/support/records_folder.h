#pragma once

#include "kelo/directory_registry.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <string>

namespace kelo::monitoring::test {

// A test whose records folder (path registry key 17) is a fresh temporary
// folder: recordings and settings files never land in the working folder.
class records_folder_test : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        previous_ = directory_registry::instance()->get_directory(directory_registry::records_key);
        directory_registry::instance()->set_directory(directory_registry::records_key, folder_.path());
    }
    void TearDown() override
    {
        directory_registry::instance()->set_directory(directory_registry::records_key, previous_);
    }

    std::string path(const std::string& name) const { return folder_ / name; }

    kelo::test::temp_folder folder_;

private:
    std::string previous_;
};

}  // namespace kelo::monitoring::test
