#pragma once

#include "BusReadback.h"
#include "HostProcess.h"
#include "PluginBundles.h"
#include "PluginFeed.h"
#include "bus/SharedAudioBus.h"
#include "tools/testhost/HostedPlugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::test
{

/** A fresh instance of a built bundle, loaded into this process's host. */
std::unique_ptr<HostedPlugin> load(const juce::File& bundle);

/** A four-item choice ("bus", "receiver") as its index. */
int choiceIndex(const HostedPlugin& plugin, const char* id);
void setChoice(HostedPlugin& plugin, const char* id, int index);

/** Registry ids of the given role that are claimed now, read off the real bus. */
std::vector<std::uint64_t> registeredIds(const SharedAudioBus& bus, InstanceRole role);

/** The side-chain level a Receiver finds in each block when a Send published
    `peaks`, one per block of 512, at the same timeline positions: its window
    of one and a half blocks also takes the neighbouring blocks' events, the
    next one only when that was published already. */
std::vector<float> windowLevels(const std::vector<float>& peaks, bool nextBlockPublished);

/** Interleaved 32-bit floats, as the test host's "output raw" writes them,
    split into channels. */
std::vector<std::vector<float>> readRaw(const juce::File& file, int channels);

} // namespace tarnwick::test
