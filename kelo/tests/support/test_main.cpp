#include "kelo/singleton.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The program's own shutdown: every singleton, the log manager last.
    kelo::destroy_singletons();
    return result;
}
