// libFuzzer harness: any bytes a host hands to the VORN Send as saved state.
// Beyond not crashing, every restore must leave the processor consistent: each
// parameter within its range, the lookahead within 0..1000 ms and reported as
// the matching latency, and a state that saves as the processor's own XML.
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
using Processor = tarnwick::vorn::TarnwickSendAudioProcessor;

struct Harness
{
    juce::ScopedJuceInitialiser_GUI framework;
    Processor processor;
    juce::MemoryBlock defaults;

    Harness() { processor.getStateInformation(defaults); }
};

Harness* harness = nullptr;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "send_state_fuzzer: %s\n", what);
    std::abort();
}

void checkConsistent(Processor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const float v = parameter->getValue();
        if (!(v >= 0.0f && v <= 1.0f))
            fail("a parameter left its range");
    }

    const int ms = processor.getLookaheadMs();
    if (ms < 0 || ms > 1000)
        fail("lookahead outside 0..1000 ms");
    // Never prepared and no audio ran: the latency follows the lookahead at 48 kHz.
    if (processor.getLatencySamples() != (int) std::llrint(ms * 0.001 * 48000.0))
        fail("latency does not match the lookahead");

    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    if (xml == nullptr || !xml->hasTagName("Parameters"))
        fail("the saved state is not the processor's XML");
    if (xml->getIntAttribute("lookaheadMs", -1) != ms)
        fail("the saved state lost the lookahead");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = new Harness(); // lives until the process ends, as libFuzzer expects
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& processor = harness->processor;
    // Every input starts from the same state, so a finding reproduces on its own.
    processor.setStateInformation(harness->defaults.getData(), (int) harness->defaults.getSize());
    processor.setStateInformation(data, (int) std::min<std::size_t>(size, 1 << 20));
    checkConsistent(processor);
    return 0;
}
