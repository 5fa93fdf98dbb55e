#pragma once

// What both state fuzzers do around their own checks: one processor for the
// whole run, every input restored over the processor's default state (so a
// finding reproduces on its own), and the checks every restore must pass.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tarnwick::test
{

template <typename Processor> class StateFuzzHarness
{
public:
    explicit StateFuzzHarness(const char* nameIn) : name(nameIn)
    {
        processor.getStateInformation(defaults);
    }

    [[noreturn]] void fail(const char* what) const
    {
        std::fprintf(stderr, "%s: %s\n", name, what);
        std::abort();
    }

    /** Restores the input over the defaults, then checks that every parameter
        is within its range and that the state saves as the processor's own
        XML, which it returns. */
    std::unique_ptr<juce::XmlElement> restore(const std::uint8_t* data, std::size_t size)
    {
        processor.setStateInformation(defaults.getData(), (int) defaults.getSize());
        processor.setStateInformation(data, (int) std::min<std::size_t>(size, 1 << 20));

        for (auto* parameter : processor.getParameters())
            if (const float v = parameter->getValue(); !(v >= 0.0f && v <= 1.0f))
                fail("a parameter left its range");

        juce::MemoryBlock saved;
        processor.getStateInformation(saved);
        auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
        if (xml == nullptr || !xml->hasTagName("Parameters"))
            fail("the saved state is not the processor's XML");
        return xml;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    Processor processor;

private:
    const char* name;
    juce::MemoryBlock defaults;
};

} // namespace tarnwick::test
