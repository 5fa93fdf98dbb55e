// A NaN or an infinity in the audio, as a faulty plug-in upstream passes it on, and one on the
// level bus, as a damaged or older peer leaves it: every built module, loaded in this
// process's host, is run twice side by side, once with the bad value and once with silence
// in its place, and the two runs must agree everywhere but at that one sample.
#include "DuckingRun.h"
#include "EditionSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace tarnwick::test
{
namespace
{
constexpr int blockSize = duckingBlockSize;
constexpr int blocks = 8;
// Inside the fourth block, on the first channel only.
constexpr std::int64_t badSample = 3 * blockSize + 201;

struct BadValue
{
    const char* what;
    float value;
};
const BadValue nonFiniteValues[] = {
    {"NaN", std::numeric_limits<float>::quiet_NaN()},
    {"+inf", std::numeric_limits<float>::infinity()},
    {"-inf", -std::numeric_limits<float>::infinity()},
};

struct Module
{
    const char* what;
    juce::File (*bundle)();
    bool isSend;
    // Switches and values in the module's own units, as a host's text entry sets them.
    std::vector<std::pair<const char*, const char*>> settings;
    // Whether the bad sample itself leaves the module: a module that only delays and scales
    // the audio passes it on; a stage with memory takes it, and gives it out, as silence.
    bool passesBadSample;
};

// The VORN Send's stages set so that each one acts on the test signal.
const std::vector<std::pair<const char*, const char*>> activeStages{
    {"compThreshold", "90"}, {"compMakeup", "6"},    {"peakFreq", "1000"},   {"peakGain", "12"},
    {"peakQ", "2"},          {"lowShelfGain", "-6"}, {"highShelfGain", "6"},
};

std::vector<std::pair<const char*, const char*>>
withStages(std::initializer_list<std::pair<const char*, const char*>> switches)
{
    auto settings = activeStages;
    settings.insert(settings.end(), switches);
    return settings;
}

std::vector<Module> modules()
{
    return {
        {"base Send", bundles::sendBase, true, {}, true},
        {"VORN Send, stages off", bundles::sendVorn, true, {}, true},
        {"VORN Send, compressor after the delay", bundles::sendVorn, true,
         withStages({{"compEnabled", "1"}}), false},
        {"VORN Send, equaliser before the delay", bundles::sendVorn, true,
         withStages({{"eqEnabled", "1"}, {"preProcess", "1"}}), false},
        {"VORN Send, compressor then equaliser, before the delay", bundles::sendVorn, true,
         withStages({{"compEnabled", "1"}, {"eqEnabled", "1"}, {"preProcess", "1"}}), false},
        {"VORN Send, equaliser then compressor, after the delay", bundles::sendVorn, true,
         withStages({{"compEnabled", "1"}, {"eqEnabled", "1"}, {"compressorFirst", "0"}}), false},
        {"base Receiver", bundles::receiverBase, false, {}, true},
        {"VORN Receiver, carve off", bundles::receiverVorn, false, {}, true},
        {"VORN Receiver, carve on",
         bundles::receiverVorn,
         false,
         {{"eq_carve", "1"}, {"carve_depth", "12"}, {"carve_freq", "1000"}},
         false},
    };
}

// Switches go in as normalised values, everything else in the parameter's own unit.
void apply(HostedPlugin& plugin, const std::vector<std::pair<const char*, const char*>>& settings)
{
    for (const auto& [id, value] : settings)
    {
        const juce::String text(value);
        if (text == "0" || text == "1")
            plugin.setParameter(id, text.getFloatValue());
        else
            plugin.setParameterPlain(id, text);
    }
}

// A loud tone on each channel, different on the two.
float tone(int channel, std::int64_t n)
{
    const double hz = channel == 0 ? 997.0 : 1499.0;
    return (channel == 0 ? 0.5f : 0.4f) *
           (float) std::sin(juce::MathConstants<double>::twoPi * hz * (double) n / 48000.0);
}

// The Receivers' side-chain level, block by block: a duck that is still coming in when the bad
// sample arrives.
float triggerLevel(int k)
{
    return k >= 2 && k < 6 ? 0.5f : 0.0f;
}

// One module twice, fed the same audio but for one sample, block by block in step.
struct Pair
{
    explicit Pair(const Module& m) : module(m)
    {
        for (auto* plugin : {&bad, &reference})
        {
            *plugin = load(m.bundle());
            if (m.isSend)
                setChoice(**plugin, "bus", 0);
            else
                configureReceiver(**plugin, 0);
            apply(**plugin, m.settings);
        }
    }

    // Runs both from a fresh prepare, the bad one with `value` at badSample.
    void run(float value)
    {
        const Signal clean = tone;
        const Signal spoilt = [value](int channel, std::int64_t n)
        { return channel == 0 && n == badSample ? value : tone(channel, n); };
        const Signal silenced = [](int channel, std::int64_t n)
        { return channel == 0 && n == badSample ? 0.0f : tone(channel, n); };

        for (auto* plugin : {bad.get(), reference.get()})
        {
            plugin->prepare(48000.0, blockSize, 2);
            // A block before the timeline starts: a Receiver arms its cursors in it.
            plugin->setPlayHeadSamples(freshTimeline() - blockSize);
            Feed{*plugin, clean}.run();
        }
        badStart = freshTimeline();
        referenceStart = freshTimeline();
        bad->setPlayHeadSamples(badStart);
        reference->setPlayHeadSamples(referenceStart);

        badFeed = std::make_unique<Feed>(*bad, spoilt);
        referenceFeed = std::make_unique<Feed>(*reference, silenced);
        for (int k = 0; k < blocks; ++k)
        {
            if (!module.isSend)
                for (const auto start : {badStart, referenceStart})
                    bus.publishLevelEvent(0, start + k * blockSize, blockSize, triggerLevel(k),
                                          triggerLevel(k));
            badFeed->run();
            referenceFeed->run();
        }
    }

    const Module& module;
    std::unique_ptr<HostedPlugin> bad, reference;
    std::unique_ptr<Feed> badFeed, referenceFeed;
    std::int64_t badStart = 0, referenceStart = 0;
    SharedAudioBus bus; // the level bus the plug-ins map, written as a Send would
};

int countNonFinite(const std::vector<float>& samples)
{
    int count = 0;
    for (const float x : samples)
        count += std::isfinite(x) ? 0 : 1;
    return count;
}

// The Send's events for every block of a run, off the bus as another process reads it.
std::vector<BusEvent> publishedEvents(const std::vector<BusEvent>& slot, std::int64_t start)
{
    std::vector<BusEvent> events;
    for (int k = 0; k < blocks; ++k)
    {
        const auto found = eventsAt(slot, start + k * blockSize);
        EXPECT_EQ(found.size(), 1u) << "block " << k;
        events.push_back(found.empty() ? BusEvent{} : found[0]);
    }
    return events;
}
} // namespace

TEST(NonFiniteAudio, ABadSampleSpoilsAtMostItsOwnOutputSampleAndNoLevel)
{
    for (const auto& module : modules())
    {
        Pair pair(module);
        for (const auto& bad : nonFiniteValues)
        {
            SCOPED_TRACE(std::string(module.what) + ", " + bad.what);
            pair.run(bad.value);
            const auto& spoilt = pair.badFeed->output;
            const auto& silenced = pair.referenceFeed->output;

            for (int c = 0; c < 2; ++c)
            {
                SCOPED_TRACE("channel " + std::to_string(c));
                const auto& out = spoilt[(size_t) c];
                EXPECT_EQ(countNonFinite(out), c == 0 && module.passesBadSample ? 1 : 0);
                EXPECT_EQ(countNonFinite(silenced[(size_t) c]), 0);
                for (size_t n = 0; n < out.size(); ++n)
                {
                    if (std::isfinite(out[n]))
                    {
                        ASSERT_EQ(out[n], silenced[(size_t) c][n]) << "sample " << n;
                    }
                }
            }

            if (!module.isSend)
                continue;
            const auto slot = readSlot(0);
            const auto spoiltEvents = publishedEvents(slot, pair.badStart);
            const auto silencedEvents = publishedEvents(slot, pair.referenceStart);
            for (int k = 0; k < blocks; ++k)
                for (int c = 0; c < 2; ++c)
                {
                    const float level = spoiltEvents[(size_t) k].peak[c];
                    EXPECT_TRUE(std::isfinite(level)) << "block " << k << " channel " << c;
                    EXPECT_EQ(level, silencedEvents[(size_t) k].peak[c])
                        << "block " << k << " channel " << c;
                }
        }
    }
}

TEST(NonFiniteAudio, AHugeFiniteSampleIsProcessedAsAudio)
{
    constexpr float huge = 1.0e30f;
    for (const auto& module : modules())
    {
        SCOPED_TRACE(module.what);
        Pair pair(module);
        pair.run(huge);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(countNonFinite(pair.badFeed->output[(size_t) c]), 0) << "channel " << c;
        // A module that only delays and scales the audio passes it on as it is.
        if (module.passesBadSample && module.isSend)
        {
            EXPECT_EQ(pair.badFeed->output[0][(size_t) badSample], huge);
        }

        if (!module.isSend)
            continue;
        const auto events = publishedEvents(readSlot(0), pair.badStart);
        float loudest = 0.0f;
        for (const auto& event : events)
            for (const float level : event.peak)
            {
                EXPECT_TRUE(std::isfinite(level));
                loudest = std::max(loudest, level);
            }
        // Measured before any stage, or passed on untouched, the sample is the block's peak.
        if (module.passesBadSample)
        {
            EXPECT_EQ(loudest, huge);
        }
    }
}

// A level that is not a finite number, as a damaged peer or an older Send may have left on
// the bus, is no level; a huge finite one is a level above any threshold.
TEST(NonFiniteAudio, AReceiverTakesABadLevelOnTheBusAsNone)
{
    struct Level
    {
        const char* what;
        float value, sameAs;
    };
    const Level levels[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"+inf", std::numeric_limits<float>::infinity(), 0.0f},
        {"-inf", -std::numeric_limits<float>::infinity(), 0.0f},
        {"1e30", 1.0e30f, 1.0f},
    };
    SharedAudioBus bus;
    for (const auto& receiver : modules())
        for (const auto& level : levels)
        {
            if (receiver.isSend)
                continue;
            SCOPED_TRACE(std::string(receiver.what) + ", " + level.what);
            std::vector<std::vector<float>> outputs;
            for (const float published : {level.value, level.sameAs})
            {
                auto plugin = load(receiver.bundle());
                configureReceiver(*plugin, 0);
                apply(*plugin, receiver.settings);
                plugin->setPlayHeadSamples(freshTimeline());
                Feed{*plugin, tone}.run(); // arms the cursors
                const auto start = freshTimeline();
                plugin->setPlayHeadSamples(start);
                Feed feed{*plugin, tone};
                for (int k = 0; k < blocks; ++k)
                {
                    // Only the fourth block's event carries a level.
                    const float peak = k == 3 ? published : 0.0f;
                    bus.publishLevelEvent(0, start + k * blockSize, blockSize, peak, peak);
                    feed.run();
                }
                outputs.push_back(feed.output[0]);
            }
            EXPECT_EQ(countNonFinite(outputs[0]), 0);
            EXPECT_EQ(outputs[0], outputs[1]);
        }
}

} // namespace tarnwick::test
