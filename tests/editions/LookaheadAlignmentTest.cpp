// What the host compensates is what the plug-ins delay, for all four modules,
// in the orders real hosts use: prepared first, the project's state restored
// afterwards and never prepared again (the host only reads the latency anew),
// or a lookahead chosen while the transport stands and blocks keep coming.
#include "DelayedSignal.h"
#include "EditionSupport.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{
namespace
{
constexpr int blockSize = 512;

// Below a Receiver's threshold (-35 dB is 0.0178) over the whole run, so
// only the delay shows.
const Signal ramp = [](int c, std::int64_t n)
{ return (c == 0 ? 1.0f : -0.5f) * (float) (n + 1) * 1.0e-7f; };

// The plug-in's own state with its lookahead set as a saved project has it: a
// Receiver's "lookahead" choice, a Send's "lookaheadMs" property.
juce::MemoryBlock stateWithLookahead(const juce::File& bundle, bool isSend, int ms)
{
    auto donor = load(bundle);
    if (!isSend)
    {
        donor->setParameterPlain("lookahead", ms == 0 ? "OFF" : std::to_string(ms) + " ms");
        return donor->getComponentState();
    }
    const auto component = donor->getComponentState();
    const std::string_view bytes(static_cast<const char*>(component.getData()),
                                 component.getSize());
    const auto at = bytes.find("VC2!");
    if (at == std::string_view::npos)
        return {};
    auto xml = juce::AudioProcessor::getXmlFromBinary(bytes.data() + at, (int) (bytes.size() - at));
    if (xml == nullptr)
        return {};
    xml->setAttribute("lookaheadMs", ms);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(*xml, blob);
    return blob;
}

struct Module
{
    const char* name;
    juce::File (*bundle)();
    bool isSend;
};
const Module modules[] = {
    {"Receiver VORN", &bundles::receiverVorn, false},
    {"Receiver base", &bundles::receiverBase, false},
    {"Send VORN", &bundles::sendVorn, true},
    {"Send base", &bundles::sendBase, true},
};
} // namespace

TEST(LookaheadAlignment, AStateRestoredAfterThePrepareDelaysByTheLatencyItReports)
{
    for (const auto& module : modules)
        for (const int ms : {200, 1000})
        {
            SCOPED_TRACE(std::string(module.name) + ", " + std::to_string(ms) + " ms");
            const auto state = stateWithLookahead(module.bundle(), module.isSend, ms);
            ASSERT_GT(state.getSize(), 0u);

            auto plugin = load(module.bundle()); // the host prepares it as it loads
            plugin->setPlayHeadSamples(freshTimeline());
            plugin->setComponentState(state);
            const int latency = 48 * ms;
            ASSERT_EQ(plugin->waitForLatencySamples(latency, 3000), latency);

            Feed feed{*plugin, ramp};
            feed.runBlocks(latency / blockSize + 20);
            EXPECT_TRUE(isDelayedBy(feed.output, ramp, latency));
            EXPECT_EQ(plugin->getLatencySamples(), latency);
        }
}

TEST(LookaheadAlignment, ALookaheadChosenWhileStoppedDelaysByTheLatencyItReports)
{
    for (const auto& module : modules)
    {
        if (module.isSend)
            continue; // a Send has no lookahead of its own to choose
        SCOPED_TRACE(module.name);
        auto plugin = load(module.bundle());
        plugin->setPlayHeadSamples(freshTimeline());
        plugin->setTransportPlaying(false);
        Feed{*plugin, [](int, std::int64_t) { return 0.0f; }}.runBlocks(4);

        plugin->setParameterPlain("lookahead", "200 ms");
        ASSERT_EQ(plugin->waitForLatencySamples(9600, 3000), 9600);

        plugin->setTransportPlaying(true);
        Feed feed{*plugin, ramp};
        feed.runBlocks(40);
        EXPECT_TRUE(isDelayedBy(feed.output, ramp, 9600));
    }
}

} // namespace tarnwick::test
