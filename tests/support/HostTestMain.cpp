// gtest main for tests that load the built plug-ins through the test host.
#include "tools/testhost/HostRuntime.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The host's message thread, for every test of this process.
    tarnwick::HostRuntime runtime;
    return RUN_ALL_TESTS();
}
