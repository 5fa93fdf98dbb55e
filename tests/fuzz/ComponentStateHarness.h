#pragma once

// What every component state fuzzer does: one instance of a built module,
// loaded by the test host as a DAW loads it, takes each input as its VST3
// component state, so the bytes go through the framework's wrapper before they
// reach the module. Each input is restored over the module's default state (so
// a finding reproduces on its own) and must leave the module consistent.
#include "tools/testhost/HostRuntime.h"
#include "tools/testhost/HostedPlugin.h"

#include <cstddef>
#include <cstdint>

namespace tarnwick::test
{

class ComponentStateHarness
{
public:
    ComponentStateHarness(const char* name, const juce::File& bundle);

    /** Restores the input, then checks that every parameter is within its
        range, that the module saves a state of its own XML which restores to
        the same settings, and that it still processes a block into finite
        samples; aborts when a check fails. */
    void restore(const std::uint8_t* data, std::size_t size);

private:
    [[noreturn]] void fail(const char* what) const;

    const char* name;
    HostRuntime runtime; // before the plug-in, which needs it to the end
    HostedPlugin plugin;
    juce::MemoryBlock defaults;
    juce::AudioBuffer<float> block;
};

} // namespace tarnwick::test
