/*
 * Runs the module through the test host: construction loads it and keeps the state it saves at
 * that point as the defaults. Each call to restore applies the defaults, then the input, and then
 * checks what the module was left with. Any failed check prints the harness name and its reason,
 * then aborts, which libFuzzer reports as a crash.
 */
#include "ComponentStateHarness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarnwick::test
{

// Initialisation follows declaration order, so plugin is loaded before defaults reads its state
// and before block takes its channel count.
ComponentStateHarness::ComponentStateHarness(const char* nameIn, const juce::File& bundle)
    : name(nameIn), plugin(bundle), defaults(plugin.getComponentState()),
      block(plugin.getNumBufferChannels(), 64)
{
}

void ComponentStateHarness::fail(const char* what) const
{
    std::fprintf(stderr, "%s: %s\n", name, what);
    std::abort();
}

void ComponentStateHarness::restore(const std::uint8_t* data, std::size_t size)
{
    plugin.setComponentState(defaults);
    plugin.setComponentState(juce::MemoryBlock(data, size));

    const auto values = plugin.getParameterValues();
    for (const float v : values)
        if (!(v >= 0.0f && v <= 1.0f))
            fail("a parameter left its range");

    const auto saved = plugin.getComponentState();
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    if (xml == nullptr || !xml->hasTagName("Parameters"))
        fail("the saved state is not the module's XML");
    // Restoring the module's own saved state must give back exactly the values the input left, or
    // its save and restore disagree.
    plugin.setComponentState(saved);
    if (plugin.getParameterValues() != values)
        fail("the saved state restores to other settings");

    // Cleared to silence before each run, so a non-finite sample can only come from the module's
    // processing of this restore.
    block.clear();
    plugin.processBlock(block);
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (!std::isfinite(block.getSample(c, i)))
                fail("a block after the restore is not finite");
}

} // namespace tarnwick::test
