// The base Send loaded as a VST3 bundle: its gated peaks, read off the real
// bus by another process, and the default channels it and the base Receiver
// take from the counters they share with the VORN editions.
#include "EditionSupport.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{

TEST(BaseSendBus, PublishesGatedPeaksIntoTheFourSlotsOfItsBusAndPassesItsAudio)
{
    struct Case
    {
        const char* what;
        const char* gateDb;
        float level; // the second channel's peak; the first channel's is half of it
        bool publishesPeaks;
    };
    // -12 dB is 0.2512 in gain: the gate opens strictly above it.
    const Case cases[] = {
        {"silence under the lowest gate", "-60", 0.0f, false},
        {"anything over the lowest gate", "-60", 1.0e-4f, true},
        {"0.25 under a -12 dB gate", "-12", 0.25f, false},
        {"0.26 over a -12 dB gate", "-12", 0.26f, true},
        {"full scale at a 0 dB gate", "0", 1.0f, false},
    };

    struct Published
    {
        int bus;
        std::int64_t timeline;
        float peak0, peak1;
    };
    std::vector<Published> published;

    auto send = load(bundles::sendBase());
    for (int bus = 0; bus < 4; ++bus)
    {
        setChoice(*send, "bus", bus);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + ", bus " + std::to_string(bus));
            send->setParameterPlain("gate", c.gateDb);
            const auto timeline = freshTimeline();
            send->setPlayHeadSamples(timeline);
            // A quiet bed and one loud sample, negative on the second channel.
            const Signal input = [&](int channel, std::int64_t n)
            {
                const float peak = n == 100 + 7 * bus ? c.level : 0.1f * c.level;
                return channel == 0 ? 0.5f * peak : -peak;
            };
            Feed feed{*send, input};
            feed.run();
            for (int channel = 0; channel < 2; ++channel)
                for (int n = 0; n < 512; ++n)
                    ASSERT_EQ(feed.output[(size_t) channel][(size_t) n], input(channel, n));
            published.push_back({bus, timeline, c.publishesPeaks ? 0.5f * c.level : 0.0f,
                                 c.publishesPeaks ? c.level : 0.0f});
        }
    }

    // Mono: no second peak.
    send->prepare(48000.0, 512, 1);
    setChoice(*send, "bus", 3);
    send->setParameterPlain("gate", "-60");
    const auto monoTimeline = freshTimeline();
    send->setPlayHeadSamples(monoTimeline);
    Feed mono{*send, [](int, std::int64_t n) { return n == 300 ? -0.7f : 0.2f; }};
    mono.run();
    published.push_back({3, monoTimeline, 0.7f, 0.0f});

    for (int slot = 0; slot < 16; ++slot)
    {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const auto events = readSlot(slot);
        for (const auto& p : published)
        {
            const auto found = eventsAt(events, p.timeline);
            if (slot / 4 != p.bus)
            {
                EXPECT_TRUE(found.empty()) << "bus " << p.bus << " wrote outside its slots";
                continue;
            }
            ASSERT_EQ(found.size(), 1u) << "bus " << p.bus << " timeline " << p.timeline;
            EXPECT_EQ(found[0].numSamples, 512);
            EXPECT_EQ(found[0].peak[0], p.peak0);
            EXPECT_EQ(found[0].peak[1], p.peak1);
        }
    }
}

TEST(EditionCounters, SendsOfBothEditionsShareOneCounterAndReceiversAnother)
{
    struct Kind
    {
        const char* what;
        const char* choice;
        juce::File vorn, base;
    };
    const Kind kinds[] = {
        {"Sends", "bus", bundles::sendVorn(), bundles::sendBase()},
        {"Receivers", "receiver", bundles::receiverVorn(), bundles::receiverBase()},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        auto vorn = load(kind.vorn);
        const int first = choiceIndex(*vorn, kind.choice);
        auto base = load(kind.base);
        EXPECT_EQ(choiceIndex(*base, kind.choice), (first + 1) % 4);
        auto vornAgain = load(kind.vorn);
        EXPECT_EQ(choiceIndex(*vornAgain, kind.choice), (first + 2) % 4);

        // A user's choice on a base instance: the next VORN one takes the channel
        // after it, not the one the counter had reached.
        const int chosen = (first + 3) % 4;
        setChoice(*base, kind.choice, chosen);
        auto next = load(kind.vorn);
        EXPECT_EQ(choiceIndex(*next, kind.choice), (chosen + 1) % 4);
        EXPECT_EQ(choiceIndex(*base, kind.choice), chosen);
    }
}

} // namespace tarnwick::test
