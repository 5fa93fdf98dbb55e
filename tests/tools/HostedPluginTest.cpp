/*
 * Tests the test host's HostedPlugin against the fixture plug-in: parameter lookup and setting,
 * exact audio output checked against a delayed and scaled copy of the input, latency changes with
 * and without a re-activating host, play-head positions, state round trips, two instances at once,
 * and the errors it raises. Runner feeds a SignalSource into a plug-in block by block and keeps
 * all of its output. expectDelayedAndScaled then checks that output sample by sample against the
 * same signal.
 */
#include "tools/testhost/HostedPlugin.h"
#include "tests/tools/TestSupport.h"
#include "tools/testhost/SignalSource.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarnwick
{
namespace
{
std::unique_ptr<HostedPlugin> loadFixture()
{
    return std::make_unique<HostedPlugin>(test::fixtureBundle());
}

// Feeds one signal to every input channel, block after block, and keeps every output
// channel, so that two plug-ins can be run in alternation.
struct Runner
{
    HostedPlugin& plugin;
    SignalSource signal;
    // Sized from plugin, which is declared first and so is already bound when this initialiser
    // runs. There is one vector per output channel, and each grows by a block every time.
    std::vector<std::vector<float>> output{(size_t) plugin.getNumOutputChannels()};

    void runBlocks(int count)
    {
        // The buffer may have more channels than there are inputs; clearing it each block keeps
        // those extra channels silent.
        juce::AudioBuffer<float> buffer(plugin.getNumBufferChannels(), plugin.getBlockSize());
        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            signal.render(buffer.getWritePointer(0), buffer.getNumSamples(),
                          plugin.getSampleRate());
            for (int c = 1; c < plugin.getNumInputChannels(); ++c)
                buffer.copyFrom(c, 0, buffer, 0, 0, buffer.getNumSamples());
            plugin.processBlock(buffer);
            for (size_t c = 0; c < output.size(); ++c)
                output[c].insert(output[c].end(), buffer.getReadPointer((int) c),
                                 buffer.getReadPointer((int) c) + buffer.getNumSamples());
        }
    }
};

// What the fixture's audio mode must give: the input delayed and scaled, exactly.
void expectDelayedAndScaled(const Runner& runner, int delay, float gain)
{
    for (size_t c = 0; c < runner.output.size(); ++c)
        for (size_t n = 0; n < runner.output[c].size(); ++n)
        {
            // Sample n should be gain times the signal at n - delay, and zero before the delay.
            // With delay 37 and gain 2, output 36 is 0 and output 37 is twice the signal's sample
            // 0.
            const float expected =
                (int) n < delay ? 0.0f
                                : gain * runner.signal.sampleAt((int64_t) n - delay,
                                                                runner.plugin.getSampleRate());
            // Equality is exact, and ASSERT leaves this helper at the first mismatch, so a
            // mismatch is reported once rather than for every later sample.
            ASSERT_EQ(runner.output[c][n], expected) << "channel " << c << " sample " << n;
        }
}

TEST(HostedPlugin, ListsParametersAndFindsThemByVst3IdStringIdOrName)
{
    auto plugin = loadFixture();
    EXPECT_EQ(plugin->getName(), "TarnwickTestFixture");

    const auto params = plugin->getParameters();
    ASSERT_EQ(params.size(), 4u); // gain, latency, mode and the bypass VST3 requires
    const auto gain = plugin->getParameter("gain");
    EXPECT_EQ(gain.name, "Gain");
    // The VST3 ID is whatever the framework converts the string ID into, compared here as text.
    EXPECT_EQ(gain.id,
              juce::String(juce::VST3ClientExtensions::convertJuceParameterId("gain", true)));
    // Values read back are normalised, so 0.25 is a quarter of the way along the range, whatever
    // gain's units are.
    EXPECT_FLOAT_EQ(gain.value, 0.25f);
    EXPECT_TRUE(gain.text.startsWith("1")) << gain.text;
    EXPECT_EQ(params[(size_t) gain.index].id, gain.id);
    EXPECT_EQ(plugin->getParameter("mode").text, "Audio");

    EXPECT_EQ(plugin->getParameter(gain.id).index, gain.index);
    EXPECT_EQ(plugin->getParameter("Gain").index, gain.index);
    // An unknown name, and normalised values outside 0 to 1, are refused with invalid_argument.
    EXPECT_THROW(plugin->getParameter("nonsense"), std::invalid_argument);
    EXPECT_THROW(plugin->setParameter("gain", 1.5f), std::invalid_argument);
    EXPECT_THROW(plugin->setParameter("gain", -0.1f), std::invalid_argument);
}

TEST(HostedPlugin, SetsNormalisedAndPlainValues)
{
    auto plugin = loadFixture();

    plugin->setParameter("gain", 0.75f);
    EXPECT_FLOAT_EQ(plugin->getParameter("gain").value, 0.75f);

    struct Case
    {
        const char* id;
        const char* plain;
        float normalised;
    };
    // Each plain value is given as text, and setParameterPlain returns the normalised value it
    // set; the last case finds mode by its name.
    for (const auto& c : {Case{"gain", "2", 0.5f}, Case{"latency", "64", 0.25f},
                          Case{"mode", "Position", 1.0f}, Case{"Mode", "Audio", 0.0f}})
    {
        EXPECT_FLOAT_EQ(plugin->setParameterPlain(c.id, c.plain), c.normalised) << c.id;
        EXPECT_FLOAT_EQ(plugin->getParameter(c.id).value, c.normalised) << c.id;
    }
}

TEST(HostedPlugin, OutputIsTheInputExactlyScaledAndDelayedByTheReportedLatency)
{
    auto plugin = loadFixture();
    // With 100-sample blocks and a delay of 37, delayed samples cross block edges at changing
    // offsets, so carrying the delay from one block into the next is exercised.
    plugin->prepare(44100.0, 100, 2); // blocks that the delay of 37 does not divide
    plugin->setParameterPlain("gain", "2");
    // 37 is the fixture's latency as loaded, since only gain has been changed.
    EXPECT_EQ(plugin->getLatencySamples(), 37);

    Runner runner{*plugin, SignalSource::ramp(1.0f / 1024.0f)};
    runner.runBlocks(5);
    ASSERT_EQ(runner.output.size(), 2u);
    // Five blocks of 100 give 500 samples per channel.
    ASSERT_EQ(runner.output[0].size(), 500u);
    expectDelayedAndScaled(runner, 37, 2.0f);
}

TEST(HostedPlugin, LatencyChangeIsReportedAndTheDelayFollowsAtTheNextPrepare)
{
    auto plugin = loadFixture();
    plugin->setParameterPlain("latency", "5");
    EXPECT_EQ(plugin->waitForLatencySamples(5, 5000), 5);

    // The delay takes on the new latency only here, at the next prepare.
    plugin->prepare(48000.0, 64, 2);
    Runner runner{*plugin, SignalSource::sine(1000.0, 0.5f)};
    runner.runBlocks(3);
    expectDelayedAndScaled(runner, 5, 1.0f);
}

// In a host that re-activates the plug-in when its latency changes, the
// fixture's delay, which otherwise follows its latency only at the next
// prepare, follows it at once.
TEST(HostedPlugin, AReactivatingHostPreparesThePluginAgainBeforeTheLatencyReportReturns)
{
    for (const auto mode : {RestartMode::ignore, RestartMode::reactivate})
    {
        const bool reactivating = mode == RestartMode::reactivate;
        SCOPED_TRACE(reactivating ? "reactivate" : "ignore");
        // Built without Preparation::later, so the plug-in is already prepared; in ignore mode
        // nothing prepares it again after the latency changes.
        HostedPlugin plugin(test::fixtureBundle(), mode);
        EXPECT_EQ(plugin.getReactivations(), 0) << "loading reports no change";

        plugin.setParameterPlain("latency", "5");
        ASSERT_EQ(plugin.waitForLatencySamples(5, 5000), 5);
        EXPECT_EQ(plugin.getReactivations(), reactivating ? 1 : 0);

        Runner runner{plugin, SignalSource::ramp(1.0f / 1024.0f)};
        runner.runBlocks(3);
        // Only a re-activating host brings the delay to 5; otherwise it stays at the fixture's 37
        // from loading.
        expectDelayedAndScaled(runner, reactivating ? 5 : 37, 1.0f);
    }
}

// What the fixture sees of the play head, block by block. VST3 always carries a position
// in samples and nothing else: without a play head, with seconds only or before the
// timeline's start, a plug-in of this framework sees position 0.
TEST(HostedPlugin, PlayHeadPositionsAsThePluginSeesThem)
{
    struct Case
    {
        const char* name;
        std::function<void(HostedPlugin&)> set;
        int64_t firstBlock;
        int64_t step;
    };
    // In Position mode each output sample is the position its block saw. With 64-sample blocks,
    // sample 130 of the "samples" case lies in block 2 and should be 100000 + 2 * 64 = 100128; a
    // step of 0 means every block sees the same position.
    const std::vector<Case> cases{
        {"samples", [](HostedPlugin& p) { p.setPlayHeadSamples(100000); }, 100000, 64},
        {"samples from 0", [](HostedPlugin& p) { p.setPlayHeadSamples(0); }, 0, 64},
        {"none", [](HostedPlugin& p) { p.setPlayHeadNone(); }, 0, 0},
        {"seconds only", [](HostedPlugin& p) { p.setPlayHeadSeconds(2.5); }, 0, 0},
        {"before the start", [](HostedPlugin& p) { p.setPlayHeadSamples(-1000); }, 0, 0},
        {"stopped",
         [](HostedPlugin& p)
         {
             p.setPlayHeadSamples(100000);
             p.setTransportPlaying(false);
         },
         100000, 0},
        {"playing again",
         [](HostedPlugin& p)
         {
             p.setPlayHeadSamples(100000);
             p.setTransportPlaying(true);
         },
         100000, 64},
    };

    auto plugin = loadFixture();
    plugin->prepare(48000.0, 64, 2);
    plugin->setParameterPlain("mode", "Position");
    for (const auto& c : cases)
    {
        // Each case sets the play head again, which restarts the count that
        // getSamplesSincePlayHeadSet reports: three blocks of 64 give 192.
        c.set(*plugin);
        // The input level plays no part in the expected output in Position mode.
        Runner runner{*plugin, SignalSource::dc(0.5f)};
        runner.runBlocks(3);
        EXPECT_EQ(plugin->getSamplesSincePlayHeadSet(), 192) << c.name;
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t n = 0; n < 192; ++n)
                ASSERT_EQ(runner.output[ch][n],
                          (float) (c.firstBlock + (int64_t) (n / 64) * c.step))
                    << c.name << ", channel " << ch << ", sample " << n;
    }
}

TEST(HostedPlugin, StateRestoresIntoAFreshInstanceAndSavesAgainToTheSameBytes)
{
    auto original = loadFixture();
    original->setParameter("gain", 0.75f);
    original->setParameterPlain("latency", "100");
    original->setParameterPlain("mode", "Position");
    // Three routes are checked: the plug-in's state bytes, a saved file, and the whole VST3
    // component state.
    const auto state = original->getState();
    const auto componentState = original->getComponentState();
    ASSERT_GT(componentState.getSize(), 0u);

    const auto file = juce::File::createTempFile(".state");
    original->saveState(file);

    auto expectRestored = [&](HostedPlugin& copy)
    {
        for (const auto* id : {"gain", "latency", "mode"})
            EXPECT_EQ(copy.getParameter(id).value, original->getParameter(id).value) << id;
        // The copy must also report the restored latency, not just hold it in its parameter.
        EXPECT_EQ(copy.waitForLatencySamples(100, 5000), 100);
    };

    auto fromState = loadFixture();
    fromState->setState(state);
    expectRestored(*fromState);
    // Saving the restored copy gives back the same bytes, so restoring loses nothing that saving
    // writes.
    EXPECT_EQ(fromState->getState(), state);

    auto fromFile = loadFixture();
    fromFile->loadState(file);
    expectRestored(*fromFile);
    file.deleteFile();

    auto fromComponent = loadFixture();
    fromComponent->setComponentState(componentState);
    expectRestored(*fromComponent);
    EXPECT_EQ(fromComponent->getComponentState(), componentState);
}

TEST(HostedPlugin, TwoInstancesSideBySideProcessIndependently)
{
    auto a = loadFixture();
    auto b = loadFixture();
    a->setParameterPlain("latency", "0");
    b->setParameterPlain("latency", "10");
    b->setParameterPlain("gain", "3");
    a->prepare(48000.0, 32, 2);
    // b is prepared mono and so reports one output channel; a stays stereo.
    b->prepare(48000.0, 32, 1);
    EXPECT_EQ(b->getNumOutputChannels(), 1);

    Runner runA{*a, SignalSource::sine(440.0, 0.25f)};
    Runner runB{*b, SignalSource::ramp(0.01f)};
    // Alternating single blocks interleaves the two instances' processing, so any state they
    // shared would show in either output.
    for (int block = 0; block < 6; ++block)
    {
        runA.runBlocks(1);
        runB.runBlocks(1);
    }
    expectDelayedAndScaled(runA, 0, 1.0f);
    expectDelayedAndScaled(runB, 10, 3.0f);
}

TEST(HostedPlugin, RefusesWhatItCannotDo)
{
    EXPECT_THROW(HostedPlugin(juce::File("/nonexistent/Missing.vst3")), std::runtime_error);

    auto plugin = loadFixture();
    // A three-channel layout is refused with runtime_error.
    EXPECT_THROW(plugin->prepare(48000.0, 64, 3), std::runtime_error);
    plugin->prepare(48000.0, 64, 2); // still usable after a refused layout

    // 65 samples exceed the prepared block of 64, and one channel is fewer than the two prepared;
    // both are refused with invalid_argument.
    juce::AudioBuffer<float> tooLong(2, 65);
    EXPECT_THROW(plugin->processBlock(tooLong), std::invalid_argument);
    juce::AudioBuffer<float> tooNarrow(1, 64);
    EXPECT_THROW(plugin->processBlock(tooNarrow), std::invalid_argument);

    // Preparation::later leaves the instance unprepared, so processing it is a logic_error rather
    // than a bad argument.
    HostedPlugin unprepared(test::fixtureBundle(), RestartMode::ignore, Preparation::later);
    EXPECT_FALSE(unprepared.isPrepared());
    juce::AudioBuffer<float> block(2, 64);
    EXPECT_THROW(unprepared.processBlock(block), std::logic_error);
}

} // namespace
} // namespace tarnwick
