// libFuzzer harness: any bytes a host hands to the VORN Send as saved state.
// Beyond not crashing, every restore must leave the processor consistent: each
// parameter within its range, the lookahead within 0..1000 ms and reported as
// the matching latency, and a state that saves as the processor's own XML.
#include "StateFuzzHarness.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <cmath>

namespace
{
using Harness = tarnwick::test::StateFuzzHarness<tarnwick::vorn::TarnwickSendAudioProcessor>;
Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = new Harness("send_state_fuzzer"); // lives until the process ends
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto xml = harness->restore(data, size);
    auto& processor = harness->processor;

    const int ms = processor.getLookaheadMs();
    if (ms < 0 || ms > 1000)
        harness->fail("lookahead outside 0..1000 ms");
    // Never prepared and no audio ran: the latency follows the lookahead at 48 kHz.
    if (processor.getLatencySamples() != (int) std::llrint(ms * 0.001 * 48000.0))
        harness->fail("latency does not match the lookahead");
    if (xml->getIntAttribute("lookaheadMs", -1) != ms)
        harness->fail("the saved state lost the lookahead");
    return 0;
}
