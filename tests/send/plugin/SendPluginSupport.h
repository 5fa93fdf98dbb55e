#pragma once

#include "BusTestSupport.h"
#include "tools/testhost/HostedPlugin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnwick::test
{

/** The level bus every plug-in module maps. */
inline constexpr const char* realBus = "SharedAudioBus_v7";

/** A fresh instance of the built VORN Send bundle: stereo, 48 kHz, blocks of 512. */
std::unique_ptr<HostedPlugin> loadSend();

/** One complete level event as another process reads it off the bus. */
struct BusEvent
{
    std::int64_t timeline = 0;
    int numSamples = 0;
    float peak[2] = {0.0f, 0.0f};
};

/** The newest complete events of a slot, read by a second process. */
std::vector<BusEvent> readSlot(int slot, int count = 256);

/** The events of `events` at a timeline position (normally one). */
std::vector<BusEvent> eventsAt(const std::vector<BusEvent>& events, std::int64_t timeline);

/** A timeline position far from any other test's, so that this process's
    events can be told apart from anything else on the real bus. */
std::int64_t freshTimeline();

/** A registry entry as another process reads it. */
struct RegistryEntry
{
    int index = -1;
    std::uint64_t id = 0;
    int role = 0;
    int lookaheadMs = 0;
    long long activeSinceMs = 0;
};

std::vector<RegistryEntry> readRegistry();
std::optional<RegistryEntry> findEntry(const std::vector<RegistryEntry>& entries, std::uint64_t id);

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
