#include "ReceiverPluginSupport.h"

#include <algorithm>
#include <string_view>

namespace tarnwick::test
{

std::unique_ptr<HostedPlugin> loadPlugin(const juce::File& bundle)
{
    return std::make_unique<HostedPlugin>(bundle);
}

Track::Track(HostedPlugin& p, Signal s)
    : plugin(p), signal(std::move(s)), output((size_t) p.getNumOutputChannels())
{
}

const juce::AudioBuffer<float>& Track::run(int n)
{
    if (n < 0)
        n = plugin.getBlockSize();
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
    return block;
}

void Track::runBlocks(int count)
{
    for (int b = 0; b < count; ++b)
        run();
}

std::string field(const std::string& text, const std::string& key)
{
    for (const auto& line : lines(text))
    {
        const auto at = line.find(key + "=");
        if (at != std::string::npos && (at == 0 || line[at - 1] == '.'))
            return line.substr(at + key.size() + 1);
    }
    return {};
}

std::uint64_t newEntryId(const std::vector<RegistryEntry>& before, int role)
{
    for (const auto& e : readRegistry())
        if (e.role == role && !findEntry(before, e.id))
            return e.id;
    return 0;
}

void setDucking(HostedPlugin& receiver, const DuckingSetup& d)
{
    receiver.setParameterPlain("threshold", juce::String(d.thresholdDb));
    receiver.setParameterPlain("attack", juce::String(d.attackMs));
    receiver.setParameterPlain("release", juce::String(d.releaseMs));
    receiver.setParameterPlain("amount", juce::String(d.amountDb));
}

float windowLevel(const std::vector<Published>& published, std::int64_t position,
                  std::int64_t lookaheadSamples, int blockSize)
{
    const std::int64_t tolerance = blockSize * 3 / 2;
    const auto lo = position - std::max<std::int64_t>(lookaheadSamples, 0) - tolerance;
    const auto hi = position + tolerance;
    float level = 0.0f;
    for (const auto& p : published)
        if (p.timeline >= lo && p.timeline <= hi)
            level = std::max(level, p.level);
    return level;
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

std::vector<float> parameterValues(const HostedPlugin& plugin)
{
    std::vector<float> result;
    for (const auto& p : plugin.getParameters())
        result.push_back(p.value);
    return result;
}

} // namespace tarnwick::test
