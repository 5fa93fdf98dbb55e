#pragma once

#include "HostProcess.h"
#include "PluginBundles.h"
#include "bus/SharedAudioBus.h"
#include "tools/testhost/HostedPlugin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarnwick::test
{

/** A fresh instance of a built bundle, loaded into this process's host. */
std::unique_ptr<HostedPlugin> load(const juce::File& bundle);

/** A timeline position far from any other test's, a hundred million samples
    on from the previous one, so this process's events can be told apart from
    anything else on the real bus. */
std::int64_t freshTimeline();

/** A four-item choice ("bus", "receiver") as its index. */
int choiceIndex(const HostedPlugin& plugin, const char* id);
void setChoice(HostedPlugin& plugin, const char* id, int index);

/** One complete level event as another process reads it off the real bus. */
struct BusEvent
{
    std::int64_t timeline = 0;
    int numSamples = 0;
    float peak[2] = {0.0f, 0.0f};
};

/** The newest complete events of a slot, read by a bus_peer process. */
std::vector<BusEvent> readSlot(int slot);
std::vector<BusEvent> eventsAt(const std::vector<BusEvent>& events, std::int64_t timeline);

/** Registry ids of the given role that are claimed now, read off the real bus. */
std::vector<std::uint64_t> registeredIds(const SharedAudioBus& bus, InstanceRole role);

/** Input sample of a channel at a sample count since the feed started. */
using Signal = std::function<float(int channel, std::int64_t sample)>;

/** Plays a signal through a plug-in block by block, as a host's audio thread
    does, and keeps every output channel. */
class Feed
{
public:
    Feed(HostedPlugin& p, Signal s);

    /** Processes one block of the prepared size. */
    void run();
    void runBlocks(int count);

    HostedPlugin& plugin;
    const Signal signal;
    std::int64_t fed = 0;
    std::vector<std::vector<float>> output;

private:
    juce::AudioBuffer<float> block;
};

/** The side-chain level a Receiver finds in each block when a Send published
    `peaks`, one per block of 512, at the same timeline positions: its window
    of one and a half blocks also takes the neighbouring blocks' events, the
    next one only when that was published already. */
std::vector<float> windowLevels(const std::vector<float>& peaks, bool nextBlockPublished);

/** Interleaved 32-bit floats, as the test host's "output raw" writes them,
    split into channels. */
std::vector<std::vector<float>> readRaw(const juce::File& file, int channels);

} // namespace tarnwick::test
