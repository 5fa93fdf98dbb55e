// libFuzzer harness: any bytes a host hands to a built module as its VST3
// component state. Built once per module, TARNWICK_FUZZ_BUNDLE naming it.
#include "ComponentStateHarness.h"

#include <cstdlib>

namespace
{
tarnwick::test::ComponentStateHarness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = new tarnwick::test::ComponentStateHarness(TARNWICK_FUZZ_NAME,
                                                        juce::File(TARNWICK_FUZZ_BUNDLE));
    // Before the framework's static objects go: the plug-in and the host's
    // message thread are shut down while the framework is whole.
    std::atexit(
        []
        {
            delete harness;
            harness = nullptr;
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    harness->restore(data, size);
    return 0;
}
