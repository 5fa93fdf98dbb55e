// The VORN Receiver's saved state, through the host's state calls.
#include "DamagedStates.h"
#include "DelayedSignal.h"
#include "HostileStates.h"
#include "ReceiverPluginSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarnwick::test
{
namespace
{
// Settings away from every default, the lookahead included.
void setEverything(HostedPlugin& receiver)
{
    receiver.setParameter("receiver", 2.0f / 3.0f);
    receiver.setParameter("sync_enabled", 1.0f);
    setDucking(receiver, {-20.0f, 140.0f, 900.0f, 27.5f});
    receiver.setParameter("bypass", 1.0f);
    receiver.setParameterPlain("lookahead", "500 ms");
    receiver.setParameter("eq_carve", 1.0f);
    receiver.setParameter("meter_source", 1.0f);
    receiver.setParameterPlain("carve_freq", "3.5k");
    receiver.setParameterPlain("carve_depth", "18");
    receiver.setParameterPlain("carve_width", "2.25");
}
} // namespace

TEST(ReceiverPluginState, RestoringIntoAFreshInstanceGivesBackTheSameBytes)
{
    auto original = loadPlugin(bundles::receiverVorn());
    setEverything(*original);
    ASSERT_EQ(original->waitForLatencySamples(24000, 2000), 24000);

    const auto saved = original->getState();
    auto restored = loadPlugin(bundles::receiverVorn());
    ASSERT_NE(restored->getParameterValues(), original->getParameterValues());
    restored->setState(saved);
    EXPECT_EQ(restored->getParameterValues(), original->getParameterValues());
    EXPECT_TRUE(restored->getState() == saved);
    // Restored while no audio runs: the lookahead is the latency at once.
    EXPECT_EQ(restored->waitForLatencySamples(24000, 2000), 24000);

    // The plug-in's own bytes: magic, length, the XML on one line, a zero; the
    // tree holds the thirteen parameters in plain units and nothing else.
    const auto bytes = pluginStateBytes(*restored);
    ASSERT_GT(bytes.getSize(), 9u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes.begin()), 0x21324356u); // "VC2!"
    const auto length = (size_t) juce::ByteOrder::littleEndianInt(bytes.begin() + 4);
    ASSERT_EQ(bytes.getSize(), 9 + length);
    EXPECT_EQ(bytes[8 + length], 0);
    const auto text = juce::String::fromUTF8(bytes.begin() + 8, (int) length);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>")) << text;
    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getNumAttributes(), 0);
    EXPECT_EQ(xml->getNumChildElements(), 13);
    const std::pair<const char*, double> plain[] = {{"receiver", 2.0},      {"attack", 140.0},
                                                    {"amount", 27.5},       {"lookahead", 4.0},
                                                    {"carve_freq", 3500.0}, {"carve_width", 2.25}};
    for (const auto& [id, value] : plain)
    {
        const auto* param = xml->getChildByAttribute("id", id);
        ASSERT_NE(param, nullptr) << id;
        EXPECT_NEAR(param->getDoubleAttribute("value"), value, 1.0e-4) << id;
    }
}

TEST(ReceiverPluginState, DamagedEmptyOrForeignStateChangesNothing)
{
    auto receiver = loadPlugin(bundles::receiverVorn());
    setEverything(*receiver);
    ASSERT_EQ(receiver->waitForLatencySamples(24000, 2000), 24000);

    const auto before = receiver->getComponentState();
    const auto parametersBefore = receiver->getParameterValues();
    const auto good = pluginStateBytes(*receiver);
    ASSERT_GT(good.getSize(), 9u);

    for (const auto& [what, bytes] : damagedStates(good))
    {
        SCOPED_TRACE(what);
        receiver->setComponentState(bytes);
        EXPECT_TRUE(receiver->getComponentState() == before);
        EXPECT_EQ(receiver->getParameterValues(), parametersBefore);
    }
    EXPECT_EQ(receiver->getLatencySamples(), 24000);
}

// The framework's tag test ignores case: a root "PARAMETERS" (a preset file's)
// or "parameters" would replace the whole tree, every parameter it lacks
// falling back to its default, and the next saved state would carry it.
TEST(ReceiverPluginState, ARootThatDiffersOnlyInCaseIsRefused)
{
    auto receiver = loadPlugin(bundles::receiverVorn());
    receiver->setParameterPlain("amount", "30");
    receiver->setParameterPlain("lookahead", "100 ms");
    ASSERT_EQ(receiver->waitForLatencySamples(4800, 2000), 4800);
    const auto before = receiver->getComponentState();
    const auto declaration = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    for (const auto* root : {"PARAMETERS", "parameters"})
    {
        SCOPED_TRACE(root);
        receiver->setComponentState(hostile::stateBlob(
            declaration + "<" + root + "><PARAM id=\"attack\" value=\"300\"/></" + root + ">"));
        EXPECT_TRUE(receiver->getComponentState() == before);
    }
    EXPECT_EQ(receiver->getLatencySamples(), 4800);
}

// A project state restored while the transport plays would move the delay
// audibly: delay and latency keep their values until the transport stops
// (blocks still coming), then change together.
TEST(ReceiverPluginState, AStateRestoredWhilePlayingTakesEffectOnceTheTransportStops)
{
    auto donor = loadPlugin(bundles::receiverVorn());
    donor->setParameterPlain("lookahead", "100 ms");
    const auto saved = donor->getState();

    auto receiver = loadPlugin(bundles::receiverVorn());
    receiver->setPlayHeadSamples(freshTimeline());
    const Signal ramp = [](int c, std::int64_t n)
    { return (c == 0 ? 1.0f : -0.5f) * (float) (n + 1) * 1.0e-7f; };
    Feed playing{*receiver, ramp};
    playing.runBlocks(4);
    receiver->setState(saved);
    for (int k = 0; k < 30; ++k)
    {
        playing.run();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(receiver->getLatencySamples(), 0);
    EXPECT_TRUE(isDelayedBy(playing.output, ramp, 0)) << "moved while playing";

    receiver->setTransportPlaying(false);
    Feed stopped{*receiver, [](int, std::int64_t) { return 0.0f; }};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (receiver->getLatencySamples() != 4800 && std::chrono::steady_clock::now() < until)
    {
        stopped.run();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(receiver->getLatencySamples(), 4800);
    stopped.runBlocks(10);

    receiver->setTransportPlaying(true);
    Feed again{*receiver, ramp};
    again.runBlocks(12);
    EXPECT_TRUE(isDelayedBy(again.output, ramp, 4800));
}

} // namespace tarnwick::test
