/*
 * Provides helpers shared by the edition tests. They load bundles into the in-process host, map
 * four-item choices to and from normalized values, and list claimed registry ids of one role. They
 * also predict the side-chain level of each block and split a raw output file into channels.
 */
#include "EditionSupport.h"

#include "BusTestSupport.h"
#include "bus/BusRegistration.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace tarnwick::test
{

std::unique_ptr<HostedPlugin> load(const juce::File& bundle)
{
    return std::make_unique<HostedPlugin>(bundle);
}

int choiceIndex(const HostedPlugin& plugin, const char* id)
{
    // Undoes setChoice: 0.667 * 3 is about 2.0, and lround absorbs the float error.
    return (int) std::lround(plugin.getParameter(id).value * 3.0f);
}

void setChoice(HostedPlugin& plugin, const char* id, int index)
{
    plugin.setParameter(id, (float) index / 3.0f);
}

std::vector<std::uint64_t> registeredIds(const SharedAudioBus& bus, InstanceRole role)
{
    std::vector<std::uint64_t> ids;
    for (int k = 0; k < numRegistryEntries; ++k)
    {
        const auto entry = readInstanceEntry(bus.registryEntries()[k]);
        // An instanceId of 0 marks an unclaimed entry, which is skipped whatever its role.
        if (entry.instanceId != 0 && entry.role == (int) role)
            ids.push_back(entry.instanceId);
    }
    return ids;
}

std::vector<float> windowLevels(const std::vector<float>& peaks, bool nextBlockPublished)
{
    std::vector<float> levels(peaks.size());
    for (size_t k = 0; k < peaks.size(); ++k)
    {
        levels[k] = peaks[k];
        // The previous block always counts. Peaks {0, 0.5, 0, 0} give {0, 0.5, 0.5, 0}, and with
        // the next block published they give {0.5, 0.5, 0.5, 0}.
        if (k > 0)
            levels[k] = std::max(levels[k], peaks[k - 1]);
        if (nextBlockPublished && k + 1 < peaks.size())
            levels[k] = std::max(levels[k], peaks[k + 1]);
    }
    return levels;
}

std::vector<std::vector<float>> readRaw(const juce::File& file, int channels)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        throw std::runtime_error("cannot read " + file.getFullPathName().toStdString());
    // The integer division drops trailing bytes that do not make a whole frame.
    const auto frames = bytes.getSize() / sizeof(float) / (size_t) channels;
    std::vector<std::vector<float>> result((size_t) channels, std::vector<float>(frames));
    const auto* samples = static_cast<const char*>(bytes.getData());
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            // Reads each word as little-endian and copies its bits into a float, so the result
            // does not depend on the machine's byte order.
            const auto word = juce::ByteOrder::littleEndianInt(
                samples + (f * (size_t) channels + (size_t) c) * sizeof(float));
            std::memcpy(&result[(size_t) c][f], &word, sizeof(float));
        }
    return result;
}

} // namespace tarnwick::test
