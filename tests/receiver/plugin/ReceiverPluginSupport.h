#pragma once

#include "BusReadback.h"
#include "DuckingReference.h"
#include "HostProcess.h"
#include "PluginBundles.h"
#include "PluginFeed.h"
#include "tools/testhost/HostedPlugin.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::test
{

/** The level bus every plug-in module maps. */

/** A fresh instance of a built bundle: stereo, 48 kHz, blocks of 512, no play head. */
std::unique_ptr<HostedPlugin> loadPlugin(const juce::File& bundle);

/** The text after "<key>=" on the first line that has it; empty when none does.
    A key matches at the start of a line or after a dot ("value" finds
    "param.4.value="). */
std::string field(const std::string& text, const std::string& key);

/** The id of an entry with that role that `before` did not hold; 0 when none. */
std::uint64_t newEntryId(const std::vector<RegistryEntry>& before, int role);

/** Sets the Receiver's envelope parameters through the host. */
void setDucking(HostedPlugin& receiver, const DuckingSetup& d);

/** A published block: its timeline position and its level. */
struct Published
{
    std::int64_t timeline = 0;
    float level = 0.0f;
};

/** The side-chain level a Receiver at `position` takes from the published blocks:
    the largest level of those that lie in [position - lookahead - tolerance,
    position + tolerance]; tolerance is one and a half blocks. */
float windowLevel(const std::vector<Published>& published, std::int64_t position,
                  std::int64_t lookaheadSamples, int blockSize);

} // namespace tarnwick::test
