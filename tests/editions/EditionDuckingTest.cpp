// Ducking through the real bus with the built bundles: the base Receiver's
// envelope sample by sample, and mixed systems of a Send of one edition and a
// Receiver of the other, each in a host process of its own.
#include "DuckingRun.h"
#include "EditionSupport.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{
namespace
{
constexpr int blockSize = duckingBlockSize;

// Bursts of a constant level: `on` blocks at 0.5, then `off` blocks of silence.
constexpr int burstOnBlocks = 40, burstOffBlocks = 24;

float burstPeak(std::int64_t block)
{
    return block % (burstOnBlocks + burstOffBlocks) < burstOnBlocks ? 0.5f : 0.0f;
}

std::vector<float> burstPeaks(int blocks)
{
    std::vector<float> peaks;
    for (int k = 0; k < blocks; ++k)
        peaks.push_back(burstPeak(k));
    return peaks;
}

std::string quoted(const juce::File& file)
{
    return "\"" + file.getFullPathName().toStdString() + "\"";
}
} // namespace

TEST(BaseReceiverDucking, FollowsTheBaseEnvelopeSampleBySample)
{
    constexpr int blocks = 100, bus = 2, receiveChoice = 3;
    auto receiver = load(bundles::receiverBase());
    auto send = load(bundles::sendBase());
    configureReceiver(*receiver, receiveChoice);
    setChoice(*send, "bus", bus);

    // The first block of a channel arms its cursors: what the bus held before is not heard.
    receiver->setPlayHeadSamples(freshTimeline());
    Feed{*receiver, [](int, std::int64_t) { return 0.5f; }}.run();

    const auto start = freshTimeline();
    send->setPlayHeadSamples(start);
    receiver->setPlayHeadSamples(start);
    Feed trigger{*send, [](int, std::int64_t n) { return burstPeak(n / blockSize); }};
    Feed ducked{*receiver, [](int, std::int64_t) { return 0.5f; }};
    // As a host runs the trigger track's block before the ducked track's.
    for (int k = 0; k < blocks; ++k)
    {
        trigger.run();
        ducked.run();
    }

    const auto levels = windowLevels(burstPeaks(blocks), false);
    for (const auto& channel : ducked.output)
    {
        const auto result = compareWithReference(channel, 0.5f, levels, Edition::base);
        EXPECT_LT(result.largestError, 1.0e-5f);
        EXPECT_GT(result.largestGapToOtherEdition, 0.05f) << "the run tells the editions apart";
    }
}

TEST(MixedEditions, ASendDucksAReceiverOfTheOtherEditionInAnotherProcess)
{
    struct Case
    {
        const char* what;
        juce::File send, receiver;
        Edition receiverEdition;
        int bus, receiveChoice;
    };
    const Case cases[] = {
        {"base Send, VORN Receiver", bundles::sendBase(), bundles::receiverVorn(), Edition::vorn, 1,
         0},
        {"VORN Send, base Receiver", bundles::sendVorn(), bundles::receiverBase(), Edition::base, 3,
         2},
    };
    constexpr int blocks = 100;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostProcess sendHost, receiverHost;
        const auto start = freshTimeline();
        const auto outputFile = juce::File::createTempFile(".raw");

        // The Receiver runs a block first, so its channel's cursors are armed
        // before the Send publishes.
        receiverHost.run(
            "load " + quoted(c.receiver) + "\n" + configureReceiverScript(c.receiveChoice) +
            "signal dc 0.5\nplayhead samples " + std::to_string(freshTimeline()) + "\nrun 1");
        sendHost.run("load " + quoted(c.send) + "\nset bus " +
                     std::to_string((float) c.bus / 3.0f) + "\nsignal burst 0 0.5 " +
                     std::to_string(burstOnBlocks * blockSize) + " " +
                     std::to_string(burstOffBlocks * blockSize) + "\nplayhead samples " +
                     std::to_string(start) + "\nrun " + std::to_string(blocks));
        // Then the Receiver plays the same stretch of the timeline.
        receiverHost.run("playhead samples " + std::to_string(start) + "\noutput raw " +
                         quoted(outputFile) + "\nrun " + std::to_string(blocks) + "\noutput none");

        const auto output = readRaw(outputFile, 2);
        outputFile.deleteFile();
        ASSERT_EQ(output[0].size(), (size_t) blocks * blockSize);

        // Every event was there before the Receiver played: the window takes the next one too.
        const auto levels = windowLevels(burstPeaks(blocks), true);
        for (const auto& channel : output)
        {
            const auto result = compareWithReference(channel, 0.5f, levels, c.receiverEdition);
            EXPECT_LT(result.largestError, 1.0e-5f);
            EXPECT_GT(result.largestGapToOtherEdition, 0.05f);
        }
    }
}

} // namespace tarnwick::test
