#pragma once

// Driving a plug-in loaded into this process's test host as a host's audio
// thread does, and reading its saved state back.
#include "tools/testhost/HostedPlugin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarnwick::test
{

/** Input sample of a channel at a sample count since the feed started. */
using Signal = std::function<float(int channel, std::int64_t sample)>;

/** Plays a signal through a plug-in block by block and keeps every output
    sample. */
class Feed
{
public:
    Feed(HostedPlugin& p, Signal s);

    /** Processes one block of n samples (the prepared block size by default);
        returns the processed block. */
    const juce::AudioBuffer<float>& run(int n = -1);
    void runBlocks(int count);

    /** Largest |sample| of the input and of the output of the last block. */
    float lastInputPeak(int channel) const;
    float lastOutputPeak(int channel) const;

    HostedPlugin& plugin;
    const Signal signal;
    std::int64_t fed = 0;
    std::vector<std::vector<float>> output; // per output channel

private:
    juce::AudioBuffer<float> block;
    std::vector<std::vector<float>> lastInput;
};

/** The bytes the plug-in's getStateInformation wrote, found inside its VST3
    component state (which the framework wraps, and follows with private data
    of its own); empty when there are none. */
juce::MemoryBlock pluginStateBytes(const HostedPlugin& plugin);

} // namespace tarnwick::test
