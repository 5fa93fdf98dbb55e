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

std::int64_t freshTimeline()
{
    static std::int64_t next =
        ((std::int64_t) 1 << 43) +
        (juce::Random::getSystemRandom().nextInt64() & (((std::int64_t) 1 << 40) - 1));
    next += 100000000;
    return next;
}

int choiceIndex(const HostedPlugin& plugin, const char* id)
{
    return (int) std::lround(plugin.getParameter(id).value * 3.0f);
}

void setChoice(HostedPlugin& plugin, const char* id, int index)
{
    plugin.setParameter(id, (float) index / 3.0f);
}

std::vector<BusEvent> readSlot(int slot)
{
    PeerProcess peer({"dump", SharedAudioBus::defaultSuffix, std::to_string(slot), "256"});
    if (const int status = peer.wait(); status != 0)
        throw std::runtime_error("bus_peer dump failed with " + std::to_string(status));

    std::vector<BusEvent> events;
    std::istringstream lines(peer.output());
    for (std::string line; std::getline(lines, line);)
    {
        unsigned long long number = 0;
        long long timeline = 0;
        BusEvent e;
        if (std::sscanf(line.c_str(), "event=%llu timeline=%lld samples=%d peak0=%f peak1=%f",
                        &number, &timeline, &e.numSamples, &e.peak[0], &e.peak[1]) == 5)
        {
            e.timeline = timeline;
            events.push_back(e);
        }
    }
    return events;
}

std::vector<BusEvent> eventsAt(const std::vector<BusEvent>& events, std::int64_t timeline)
{
    std::vector<BusEvent> found;
    for (const auto& e : events)
        if (e.timeline == timeline)
            found.push_back(e);
    return found;
}

std::vector<std::uint64_t> registeredIds(const SharedAudioBus& bus, InstanceRole role)
{
    std::vector<std::uint64_t> ids;
    for (int k = 0; k < numRegistryEntries; ++k)
    {
        const auto entry = readInstanceEntry(bus.registryEntries()[k]);
        if (entry.instanceId != 0 && entry.role == (int) role)
            ids.push_back(entry.instanceId);
    }
    return ids;
}

Feed::Feed(HostedPlugin& p, Signal s)
    : plugin(p), signal(std::move(s)), output((size_t) p.getNumOutputChannels())
{
}

void Feed::run()
{
    const int n = plugin.getBlockSize();
    block.setSize(plugin.getNumBufferChannels(), n, false, false, true);
    block.clear();
    for (int c = 0; c < plugin.getNumInputChannels(); ++c)
        for (int i = 0; i < n; ++i)
            block.setSample(c, i, signal(c, fed + i));
    plugin.processBlock(block);
    for (size_t c = 0; c < output.size(); ++c)
        output[c].insert(output[c].end(), block.getReadPointer((int) c),
                         block.getReadPointer((int) c) + n);
    fed += n;
}

void Feed::runBlocks(int count)
{
    for (int b = 0; b < count; ++b)
        run();
}

std::vector<float> windowLevels(const std::vector<float>& peaks, bool nextBlockPublished)
{
    std::vector<float> levels(peaks.size());
    for (size_t k = 0; k < peaks.size(); ++k)
    {
        levels[k] = peaks[k];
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
    const auto frames = bytes.getSize() / sizeof(float) / (size_t) channels;
    std::vector<std::vector<float>> result((size_t) channels, std::vector<float>(frames));
    const auto* samples = static_cast<const char*>(bytes.getData());
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            const auto word = juce::ByteOrder::littleEndianInt(
                samples + (f * (size_t) channels + (size_t) c) * sizeof(float));
            std::memcpy(&result[(size_t) c][f], &word, sizeof(float));
        }
    return result;
}

} // namespace tarnwick::test
