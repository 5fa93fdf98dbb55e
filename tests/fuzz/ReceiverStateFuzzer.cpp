// libFuzzer harness: any bytes a host hands to the VORN Receiver as saved
// state. Beyond not crashing, every restore must leave each parameter within
// its range and a state that saves as the processor's own XML.
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
using Processor = tarnwick::vorn::TarnwickReceiverAudioProcessor;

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
    std::fprintf(stderr, "receiver_state_fuzzer: %s\n", what);
    std::abort();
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
    processor.setStateInformation(harness->defaults.getData(), (int) harness->defaults.getSize());
    processor.setStateInformation(data, (int) std::min<std::size_t>(size, 1 << 20));

    for (auto* parameter : processor.getParameters())
        if (const float v = parameter->getValue(); !(v >= 0.0f && v <= 1.0f))
            fail("a parameter left its range");

    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    if (xml == nullptr || !xml->hasTagName("Parameters"))
        fail("the saved state is not the processor's XML");
    return 0;
}
