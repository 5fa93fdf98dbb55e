#include "SendPluginSupport.h"

#include "PluginBundles.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace tarnwick::test
{
namespace
{
std::string runPeer(const std::vector<std::string>& args)
{
    PeerProcess peer(args);
    if (const int status = peer.wait(); status != 0)
        throw std::runtime_error("bus_peer " + args.at(0) + " failed with " +
                                 std::to_string(status));
    return peer.output();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}
} // namespace

std::unique_ptr<HostedPlugin> loadSend()
{
    return std::make_unique<HostedPlugin>(bundles::sendVorn());
}

std::vector<BusEvent> readSlot(int slot, int count)
{
    std::vector<BusEvent> events;
    for (const auto& line :
         lines(runPeer({"dump", realBus, std::to_string(slot), std::to_string(count)})))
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

std::int64_t freshTimeline()
{
    // Positive, far above any position a test starts at, and a billion
    // samples apart from one call to the next.
    static const std::int64_t base =
        (std::int64_t) 1 << 40 |
        (juce::Random::getSystemRandom().nextInt64() & (((std::int64_t) 1 << 50) - 1));
    static std::int64_t calls = 0;
    return base + 1000000000 * ++calls;
}

std::vector<RegistryEntry> readRegistry()
{
    std::vector<RegistryEntry> entries;
    for (const auto& line : lines(runPeer({"registry", realBus})))
    {
        RegistryEntry e;
        unsigned long long id = 0;
        long long last = 0;
        if (std::sscanf(line.c_str(), "entry=%d id=%llu role=%d lookahead=%d active=%lld last=%lld",
                        &e.index, &id, &e.role, &e.lookaheadMs, &e.activeSinceMs, &last) == 6)
        {
            e.id = id;
            entries.push_back(e);
        }
    }
    return entries;
}

std::optional<RegistryEntry> findEntry(const std::vector<RegistryEntry>& entries, std::uint64_t id)
{
    for (const auto& e : entries)
        if (e.id == id)
            return e;
    return std::nullopt;
}

const juce::AudioBuffer<float>& Feed::run(int n)
{
    const int channels = plugin.getNumBufferChannels();
    block.setSize(channels, n, false, false, true);
    block.clear();
    lastInput.assign((size_t) plugin.getNumInputChannels(), {});
    for (int c = 0; c < plugin.getNumInputChannels(); ++c)
        for (int i = 0; i < n; ++i)
        {
            const float x = signal(c, fed + i);
            block.setSample(c, i, x);
            lastInput[(size_t) c].push_back(x);
        }
    plugin.processBlock(block);
    for (size_t c = 0; c < output.size(); ++c)
        output[c].insert(output[c].end(), block.getReadPointer((int) c),
                         block.getReadPointer((int) c) + n);
    fed += n;
    return block;
}

float Feed::lastInputPeak(int channel) const
{
    float peak = 0.0f;
    for (const float x : lastInput.at((size_t) channel))
        peak = std::max(peak, std::abs(x));
    return peak;
}

float Feed::lastOutputPeak(int channel) const
{
    return block.getMagnitude(channel, 0, block.getNumSamples());
}

juce::MemoryBlock pluginStateBytes(const HostedPlugin& plugin)
{
    const auto state = plugin.getComponentState();
    const std::string_view bytes(static_cast<const char*>(state.getData()), state.getSize());
    const auto at = bytes.find("VC2!");
    if (at == std::string_view::npos || bytes.size() < at + 8)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt(bytes.data() + at + 4);
    return juce::MemoryBlock(bytes.data() + at, std::min(bytes.size() - at, 9 + (size_t) length));
}

std::unique_ptr<juce::XmlElement> componentXml(const HostedPlugin& plugin)
{
    const auto bytes = pluginStateBytes(plugin);
    return juce::AudioProcessor::getXmlFromBinary(bytes.getData(), (int) bytes.getSize());
}

juce::MemoryBlock stateBlob(const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(xml, blob);
    return blob;
}

} // namespace tarnwick::test
