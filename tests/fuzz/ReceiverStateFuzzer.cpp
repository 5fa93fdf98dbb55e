// libFuzzer harness: any bytes a host hands to the VORN Receiver as saved
// state. Beyond not crashing, every restore must leave each parameter within
// its range and a state that saves as the processor's own XML.
#include "StateFuzzHarness.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

namespace
{
using Harness = tarnwick::test::StateFuzzHarness<tarnwick::vorn::TarnwickReceiverAudioProcessor>;
Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = new Harness("receiver_state_fuzzer"); // lives until the process ends
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    harness->restore(data, size);
    return 0;
}
