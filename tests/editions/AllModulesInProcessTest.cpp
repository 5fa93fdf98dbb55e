// All four modules in one host process. The Sends share a processor class
// name, and so do the Receivers, with different layouts and code: each must
// still be its own edition, play alongside the others and go away cleanly.
#include "DuckingRun.h"
#include "EditionSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwick::test
{
namespace
{
std::vector<std::uint64_t> added(const std::vector<std::uint64_t>& before,
                                 const std::vector<std::uint64_t>& after)
{
    std::vector<std::uint64_t> result;
    for (const auto id : after)
        if (std::find(before.begin(), before.end(), id) == before.end())
            result.push_back(id);
    return result;
}

juce::StringArray parameterNames(const HostedPlugin& plugin)
{
    juce::StringArray names;
    for (const auto& p : plugin.getParameters())
        names.add(p.name);
    return names;
}
} // namespace

TEST(AllFourModules, LoadTogetherStayTheirOwnEditionPlaySideBySideAndUnloadCleanly)
{
    SharedAudioBus bus; // to see the registry
    ASSERT_TRUE(bus.isMapped());
    const auto sendsBefore = registeredIds(bus, InstanceRole::send);
    const auto receiversBefore = registeredIds(bus, InstanceRole::receiver);

    auto sendVorn = load(bundles::sendVorn());
    auto receiverVorn = load(bundles::receiverVorn());
    auto sendBase = load(bundles::sendBase());
    auto receiverBase = load(bundles::receiverBase());

    EXPECT_EQ(sendVorn->getName(), "SEND+TarnwickVORN");
    EXPECT_EQ(sendBase->getName(), "SEND-Tarnwick");
    EXPECT_EQ(receiverVorn->getName(), "RECEIVE+TarnwickVORN");
    EXPECT_EQ(receiverBase->getName(), "RECEIVE-Tarnwick");

    const auto sendVornNames = parameterNames(*sendVorn);
    const auto sendBaseNames = parameterNames(*sendBase);
    const auto receiverVornNames = parameterNames(*receiverVorn);
    const auto receiverBaseNames = parameterNames(*receiverBase);
    EXPECT_TRUE(sendVornNames.contains("Compressor") && sendVornNames.contains("Send Bypass"));
    EXPECT_TRUE(sendBaseNames.contains("Send ") && sendBaseNames.contains("Gate"));
    EXPECT_FALSE(sendBaseNames.contains("Compressor"));
    EXPECT_TRUE(receiverVornNames.contains("EQ Carve"));
    EXPECT_EQ(receiverBaseNames,
              juce::StringArray({"Receive ", "Sync Parameters", "Attack", "Release", "Amount",
                                 "Threshold", "Bypass", "Lookahead"}));
    EXPECT_EQ(sendVornNames.size() - sendBaseNames.size(), 15) << sendBaseNames.joinIntoString("|");
    EXPECT_EQ(receiverVornNames.size() - receiverBaseNames.size(), 5)
        << receiverBaseNames.joinIntoString("|");
    // Each module's own item texts: two blanks in the VORN edition, one in the base.
    setChoice(*sendVorn, "bus", 0);
    setChoice(*sendBase, "bus", 0);
    EXPECT_EQ(sendVorn->getParameter("bus").text, "Send  1");
    EXPECT_EQ(sendBase->getParameter("bus").text, "Send 1");
    setChoice(*receiverVorn, "receiver", 0);
    setChoice(*receiverBase, "receiver", 0);
    EXPECT_EQ(receiverVorn->getParameter("receiver").text, "Recv  1");
    EXPECT_EQ(receiverBase->getParameter("receiver").text, "Receive 1");

    const auto ourSends = added(sendsBefore, registeredIds(bus, InstanceRole::send));
    const auto ourReceivers = added(receiversBefore, registeredIds(bus, InstanceRole::receiver));
    EXPECT_EQ(ourSends.size(), 2u);
    EXPECT_EQ(ourReceivers.size(), 2u);

    // A system of all four: the VORN Send on bus 1 and the base Send on bus 2,
    // both Receivers on channel 1, which hears both buses.
    setChoice(*sendBase, "bus", 1);
    configureReceiver(*receiverVorn, 0);
    configureReceiver(*receiverBase, 0);
    for (auto* receiver : {receiverVorn.get(), receiverBase.get()})
    {
        receiver->setPlayHeadSamples(freshTimeline());
        Feed{*receiver, [](int, std::int64_t) { return 0.5f; }}.run(); // arms the cursors
    }

    constexpr int blocks = 120, blockSize = duckingBlockSize;
    // The VORN Send triggers early, the base Send later while the first is quiet.
    auto vornPeak = [](std::int64_t k) { return k >= 10 && k < 50 ? 0.5f : 0.0f; };
    auto basePeak = [](std::int64_t k) { return k >= 70 && k < 95 ? 0.3f : 0.0f; };
    const auto start = freshTimeline();
    for (auto* plugin : {sendVorn.get(), sendBase.get(), receiverVorn.get(), receiverBase.get()})
        plugin->setPlayHeadSamples(start);
    Feed vornTrigger{*sendVorn, [&](int, std::int64_t n) { return vornPeak(n / blockSize); }};
    Feed baseTrigger{*sendBase, [&](int, std::int64_t n) { return basePeak(n / blockSize); }};
    const Signal bed = [](int, std::int64_t) { return 0.5f; };
    Feed vornDucked{*receiverVorn, bed}, baseDucked{*receiverBase, bed};
    std::vector<float> peaks;
    for (int k = 0; k < blocks; ++k)
    {
        vornTrigger.run();
        baseTrigger.run();
        vornDucked.run();
        baseDucked.run();
        peaks.push_back(std::max(vornPeak(k), basePeak(k)));
    }
    // The Sends only pass their audio through.
    for (int n = 0; n < blocks * blockSize; ++n)
    {
        ASSERT_EQ(vornTrigger.output[0][(size_t) n], vornPeak(n / blockSize));
        ASSERT_EQ(baseTrigger.output[1][(size_t) n], basePeak(n / blockSize));
    }
    const auto levels = windowLevels(peaks, false);
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE("channel " + std::to_string(c));
        const auto vorn =
            compareWithReference(vornDucked.output[(size_t) c], 0.5f, levels, Edition::vorn);
        const auto base =
            compareWithReference(baseDucked.output[(size_t) c], 0.5f, levels, Edition::base);
        EXPECT_LT(vorn.largestError, 1.0e-5f) << "the VORN Receiver";
        EXPECT_LT(base.largestError, 1.0e-5f) << "the base Receiver";
        EXPECT_GT(base.largestGapToOtherEdition, 0.05f);
    }

    // Unloaded in an order of their own, every entry goes back to the registry.
    sendBase.reset();
    receiverVorn.reset();
    sendVorn.reset();
    receiverBase.reset();
    const auto sendsAfter = registeredIds(bus, InstanceRole::send);
    const auto receiversAfter = registeredIds(bus, InstanceRole::receiver);
    for (const auto id : ourSends)
        EXPECT_EQ(std::count(sendsAfter.begin(), sendsAfter.end(), id), 0);
    for (const auto id : ourReceivers)
        EXPECT_EQ(std::count(receiversAfter.begin(), receiversAfter.end(), id), 0);

    // And the modules load again, each as itself.
    EXPECT_EQ(load(bundles::receiverBase())->getName(), "RECEIVE-Tarnwick");
    EXPECT_EQ(load(bundles::sendBase())->getName(), "SEND-Tarnwick");
}

} // namespace tarnwick::test
