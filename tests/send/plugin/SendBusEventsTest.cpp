// The loaded Send's level events, read off the real bus by a second process.
#include "SendPluginSupport.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{
namespace
{
// Spreads buses 0 to 3 evenly over the normalized range of the bus parameter: bus 2 sets 2/3 and
// bus 3 sets 1.
void chooseBus(HostedPlugin& send, int bus)
{
    send.setParameter("bus", (float) bus / 3.0f);
}

// What one fed block should publish: the timeline position where it starts, its length, and the
// peak magnitude of each channel.
struct Published
{
    std::int64_t timeline;
    int length;
    float peak0, peak1;
};

// Demands exactly one event at that position, so a duplicate publish fails just as a missing one
// does; the peaks are compared exactly because they are the fed sample magnitudes themselves.
void expectPublishedOnce(const std::vector<BusEvent>& slotEvents, const Published& p)
{
    const auto found = eventsAt(slotEvents, p.timeline);
    ASSERT_EQ(found.size(), 1u) << "timeline " << p.timeline;
    EXPECT_EQ(found[0].numSamples, p.length);
    EXPECT_EQ(found[0].peak[0], p.peak0);
    EXPECT_EQ(found[0].peak[1], p.peak1);
}
} // namespace

TEST(SendPluginBus, EventsLandInTheFourSlotsOfItsBusWithPositionLengthAndPeaks)
{
    auto send = loadSend();
    // The short middle block makes the positions advance unevenly: the blocks start at start,
    // start + 512 and start + 812.
    const std::vector<int> lengths = {512, 300, 512};

    std::vector<std::vector<Published>> written(4);
    for (int bus = 0; bus < 4; ++bus)
    {
        chooseBus(*send, bus);
        // A fresh start for each bus keeps the positions of different buses apart, which the
        // cross-slot check below relies on.
        const auto start = freshTimeline();
        send->setPlayHeadSamples(start);
        auto position = start;
        for (int k = 0; k < (int) lengths.size(); ++k)
        {
            // A quiet bed with one loud sample per channel, negative on the second,
            // at different places: the peak is the largest magnitude of each channel.
            const float p0 = 0.1f + 0.2f * (float) k + 0.01f * (float) bus;
            const float p1 = 0.05f + 0.1f * (float) k + 0.02f * (float) bus;
            // Loud positions wrap with the block length: for k = 1, channel 0's loud sample lands
            // at 42 and channel 1's at (91 + 200) % 300 = 291.
            const int at0 = (37 * k + 5) % lengths[(size_t) k];
            const int at1 = (91 * k + 200) % lengths[(size_t) k];
            Feed feed{*send, [&](int c, std::int64_t n)
                      {
                          if (c == 0)
                              return n == at0 ? p0 : 0.01f;
                          // The -0.02 bed is smaller in magnitude than any p1, which is at least
                          // 0.05, so the second channel's peak is p1 even though that sample is
                          // negative.
                          return n == at1 ? -p1 : -0.02f;
                      }};
            feed.run(lengths[(size_t) k]);
            // The position is recorded before it advances, because an event is keyed by where its
            // block starts.
            written[(size_t) bus].push_back({position, lengths[(size_t) k], p0, p1});
            position += lengths[(size_t) k];
        }
    }

    // Sixteen slots, four per bus, with slot / 4 giving the bus: bus 2 owns slots 8 to 11, and
    // each of its blocks must appear once in every one of those slots and in no other.
    for (int slot = 0; slot < 16; ++slot)
    {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const auto events = readSlot(slot);
        for (int bus = 0; bus < 4; ++bus)
            for (const auto& p : written[(size_t) bus])
            {
                if (slot / 4 == bus)
                    expectPublishedOnce(events, p);
                else
                    EXPECT_TRUE(eventsAt(events, p.timeline).empty())
                        << "bus " << bus << " wrote outside slots " << 4 * bus << ".."
                        << 4 * bus + 3;
            }
    }
}

TEST(SendPluginBus, GateAndSendBypassDecideBetweenPeaksAndZerosButNeverTouchTheAudio)
{
    struct Case
    {
        const char* what;
        const char* gateDb;
        bool sendBypass;
        float level; // the second channel's peak; the first channel's is half of it
        bool publishesPeaks;
    };
    // -12 dB is 0.2512 in gain: the gate opens strictly above it.
    const Case cases[] = {
        {"0.25 under a -12 dB gate", "-12", false, 0.25f, false},
        {"0.26 over a -12 dB gate", "-12", false, 0.26f, true},
        {"silence under the lowest gate", "-60", false, 0.0f, false},
        {"anything over the lowest gate", "-60", false, 1.0e-4f, true},
        {"full scale at a 0 dB gate", "0", false, 1.0f, false},
        {"send bypass", "-60", true, 0.5f, false},
    };

    auto send = loadSend();
    chooseBus(*send, 0);
    std::vector<Published> expected;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The gate is set through its plain dB text, while the bypass is set through its
        // normalized value.
        send->setParameterPlain("gate", c.gateDb);
        send->setParameter("sendBypass", c.sendBypass ? 1.0f : 0.0f);
        // A fresh timeline per case lets each case's single block be found on its own when slot 0
        // is read at the end.
        const auto start = freshTimeline();
        send->setPlayHeadSamples(start);

        // Constant in time: the second channel is -level and the first is half of level, so both
        // peaks are known exactly.
        const Signal input = [&](int channel, std::int64_t)
        { return channel == 0 ? 0.5f * c.level : -c.level; };
        Feed feed{*send, input};
        feed.run(512);
        // No lookahead and no processing: the audio passes unchanged.
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 512; ++n)
                ASSERT_EQ(feed.output[(size_t) ch][(size_t) n], input(ch, n));

        // A gated or bypassed block still publishes an event, with zero peaks, which is why every
        // case expects exactly one event.
        expected.push_back({start, 512, c.publishesPeaks ? 0.5f * c.level : 0.0f,
                            c.publishesPeaks ? c.level : 0.0f});
    }

    const auto events = readSlot(0);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        expectPublishedOnce(events, expected[i]);
    }
}

TEST(SendPluginBus, PreProcessPublishesCompressedPeaksAndOtherwiseTheRawOnes)
{
    for (const bool pre : {true, false})
    {
        SCOPED_TRACE(pre ? "preProcess on" : "preProcess off");
        auto send = loadSend();
        // Bus 1 is read back below from slot 4, the first of its slots.
        chooseBus(*send, 1);
        // The hardest setting: -50 dB threshold, limiter ratio.
        send->setParameter("compEnabled", 1.0f);
        send->setParameter("compThreshold", 1.0f);
        send->setParameter("compLimit", 1.0f);
        send->setParameter("preProcess", pre ? 1.0f : 0.0f);
        const auto start = freshTimeline();
        send->setPlayHeadSamples(start);

        // With a constant input, the expected peaks are taken from what the feed measured on each
        // block: the compressed output when preProcess is on, the raw input when it is off.
        Feed feed{*send, [](int c, std::int64_t) { return c == 0 ? 0.9f : -0.6f; }};
        std::vector<Published> expected;
        for (int block = 0; block < 20; ++block)
        {
            feed.run(512);
            // With no lookahead the output block is the audio that was measured
            // when it was processed first, and the raw input otherwise.
            expected.push_back({start + 512 * block, 512,
                                pre ? feed.lastOutputPeak(0) : feed.lastInputPeak(0),
                                pre ? feed.lastOutputPeak(1) : feed.lastInputPeak(1)});
        }
        // The compressor did work on the output in both cases.
        EXPECT_LT(feed.lastOutputPeak(0), 0.5f * 0.9f);

        // Block n of the twenty starts at start + 512 n, and each block must be found exactly
        // once.
        const auto events = readSlot(4);
        for (const auto& p : expected)
            expectPublishedOnce(events, p);
    }
}

TEST(SendPluginBus, MonoPublishesNoSecondPeak)
{
    auto send = loadSend();
    // Prepared again with a single channel before the bus is chosen, so the block fed below is
    // mono.
    send->prepare(48000.0, 512, 1);
    chooseBus(*send, 3);
    const auto start = freshTimeline();
    send->setPlayHeadSamples(start);

    Feed feed{*send, [](int, std::int64_t n) { return n == 100 ? -0.7f : 0.1f; }};
    feed.run(512);

    // Slot 15 is the last of bus 3's slots; the lone -0.7 sample over the 0.1 bed gives a first
    // peak of 0.7, and the absent second channel publishes 0.
    expectPublishedOnce(readSlot(15), {start, 512, 0.7f, 0.0f});
}

} // namespace tarnwick::test
