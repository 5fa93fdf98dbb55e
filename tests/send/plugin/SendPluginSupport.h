#pragma once

#include "BusReadback.h"
#include "tools/testhost/HostedPlugin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnwick::test
{

/** A fresh instance of the built VORN Send bundle: stereo, 48 kHz, blocks of 512. */
std::unique_ptr<HostedPlugin> loadSend();

/** Input sample of a channel at a sample count since the feed started. */
using Signal = std::function<float(int channel, std::int64_t sample)>;

/** Plays a signal through a plug-in block by block, as a host's audio thread
    does, and keeps every output channel. */
class Feed
{
public:
    Feed(HostedPlugin& p, Signal s)
        : plugin(p), signal(std::move(s)), output((size_t) p.getNumOutputChannels())
    {
    }

    HostedPlugin& plugin;
    const Signal signal;
    std::int64_t fed = 0;
    std::vector<std::vector<float>> output;

    /** Processes one block of n samples; returns the processed block. */
    const juce::AudioBuffer<float>& run(int n);
    void runBlocks(int count)
    {
        for (int b = 0; b < count; ++b)
            run(plugin.getBlockSize());
    }

    /** Largest |sample| of the input and of the output of the last block. */
    float lastInputPeak(int channel) const;
    float lastOutputPeak(int channel) const;

private:
    juce::AudioBuffer<float> block;
    std::vector<std::vector<float>> lastInput;
};

/** The bytes the plug-in's getStateInformation wrote, found inside its VST3
    component state (which the framework wraps, and follows with private data
    of its own); empty when there are none. */
juce::MemoryBlock pluginStateBytes(const HostedPlugin& plugin);

/** Those bytes parsed; null when they are not the expected XML. */
std::unique_ptr<juce::XmlElement> componentXml(const HostedPlugin& plugin);

/** What setStateInformation of the plug-in expects: "VC2!", length, XML, 0. */
juce::MemoryBlock stateBlob(const juce::XmlElement& xml);

} // namespace tarnwick::test
