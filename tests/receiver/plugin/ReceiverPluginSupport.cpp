#include "ReceiverPluginSupport.h"

#include <algorithm>
#include <string_view>

namespace tarnwick::test
{

std::unique_ptr<HostedPlugin> loadPlugin(const juce::File& bundle)
{
    return std::make_unique<HostedPlugin>(bundle);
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

} // namespace tarnwick::test
