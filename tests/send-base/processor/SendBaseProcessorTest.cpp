// The base Send processor in-process: its two parameters, its audio (which
// only the lookahead touches), what a bypassed block leaves on the bus, the
// audio thread's allocations and locks, and its saved state.
#include "ProcessorTestSupport.h"
#include "DamagedStates.h"
#include "RealtimeGuard.h"
#include "bus/SharedAtomics.h"
#include "bus/SharedAudioBus.h"
#include "send-base/processor/TarnwickSendAudioProcessor.h"

#include <gtest/gtest.h>
#include <thread>

using namespace tarnwick;
using Processor = tarnwick::base::TarnwickSendAudioProcessor;

namespace
{
using test::FakePlayHead;

// Far from any position another test or a running host uses, so the events
// found there are this test's own.
juce::int64 freshTimeline()
{
    // The first call draws a random offset below 2^40 and adds it to 2^41, so separate runs start
    // at different places; the static then carries the position from call to call.
    static juce::int64 next =
        ((juce::int64) 1 << 41) + (juce::Random::getSystemRandom().nextInt64() & 0xffffffffffLL);
    // Every call, the first included, moves 100,000,000 samples on, so no two tests share a
    // position unless one runs that many samples.
    next += 100000000;
    return next;
}

// Converts a plain value through the parameter's own range and sets it with notification, as host
// automation would. The id must name a parameter, since the pointer is used unchecked.
void setPlain(Processor& p, const char* id, float plain)
{
    auto* parameter = p.parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

// Reads the tree's raw value, which is in plain units, such as 3.0 for the fourth bus, not the
// 0-to-1 form.
float plain(Processor& p, const char* id)
{
    return p.parameters.getRawParameterValue(id)->load();
}

// Looks only at the last eventsPerSlot sequence numbers before the slot's writeCount, or from 0
// while fewer have been written. It keeps each event that reads back and carries the given
// timeline position.
std::vector<LevelEventCopy> eventsAt(const SharedAudioBus& bus, int slot, juce::int64 timeline)
{
    std::vector<LevelEventCopy> found;
    const auto& ring = bus.segment()->slots[slot];
    const auto written = loadRelaxed(ring.writeCount);
    for (auto n = written > eventsPerSlot ? written - eventsPerSlot : 0; n < written; ++n)
    {
        LevelEventCopy e;
        if (readLevelEvent(ring, n, e) && e.timelineSample == timeline)
            found.push_back(e);
    }
    return found;
}

// A distinct value at every sample of every channel, so a delay shows exactly.
float rampSample(int channel, juce::int64 n)
{
    // Channel 0 rises by 1e-4 per sample and channel 1 falls by half that: at n = 511, channel 0
    // is 0.0512 and channel 1 is -0.0256. Magnitudes only grow, so a block's peak is its last
    // sample.
    return (channel == 0 ? 1.0f : -0.5f) * (float) (n + 1) * 1.0e-4f;
}
} // namespace

TEST(SendBaseProcessor, HasOnlyTheBusChoiceWithOneBlankAndTheGate)
{
    Processor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ(parameters.size(), 2);

    auto* bus = dynamic_cast<juce::AudioParameterChoice*>(parameters[0]);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->getParameterID(), "bus");
    EXPECT_EQ(bus->getVersionHint(), 1);
    // The bus parameter's name carries a trailing blank, the "one blank" of the test's name.
    EXPECT_EQ(bus->getName(100), "Send ");
    EXPECT_EQ(bus->choices, juce::StringArray({"Send 1", "Send 2", "Send 3", "Send 4"}));
    EXPECT_EQ(parameters[0]->getDefaultValue(), 0.0f);

    auto* gate = dynamic_cast<juce::AudioParameterFloat*>(parameters[1]);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getParameterID(), "gate");
    EXPECT_EQ(gate->getVersionHint(), 1);
    EXPECT_EQ(gate->getName(100), "Gate");
    EXPECT_EQ(gate->range.start, -60.0f);
    EXPECT_EQ(gate->range.end, 0.0f);
    EXPECT_EQ(gate->range.interval, 1.0f);
    EXPECT_EQ(gate->range.skew, 1.2f);
    // The default, mapped back to plain units, is the bottom of the range.
    EXPECT_EQ(gate->convertFrom0to1(parameters[1]->getDefaultValue()), -60.0f);
    EXPECT_EQ(gate->getLabel(), "");

    EXPECT_EQ(processor.getName(), "SEND-Tarnwick");
    EXPECT_EQ(processor.getBypassParameter(), nullptr) << "the host's bypass is its own";
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_TRUE(processor.getProgramName(0).isNotEmpty());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.acceptsMidi() || processor.producesMidi() || processor.isMidiEffect());
}

TEST(SendBaseProcessor, AudioLeavesExactlyDelayedAndABypassedBlockPublishesNothing)
{
    SharedAudioBus bus; // another instance's view of the bus
    ASSERT_TRUE(bus.isMapped());
    Processor processor;
    FakePlayHead head;
    processor.setPlayHead(&head);
    setPlain(processor, "bus", 2.0f);
    // The lookahead is set before prepareToPlay, and the latency is read after it.
    processor.setLookaheadMs(5); // 240 samples at 48 kHz
    processor.prepareToPlay(48000.0, 512);
    ASSERT_EQ(processor.getLatencySamples(), 240);

    // The bypassed block sits between processed ones, so delayed audio crosses into it and out of
    // it.
    constexpr int delay = 240, blockSize = 512, blocks = 6, bypassedBlock = 3;
    const auto start = freshTimeline();
    juce::MidiBuffer midi;
    std::vector<std::vector<float>> output(2);
    for (int k = 0; k < blocks; ++k)
    {
        // Each block's play-head position, start + k × 512, is the timeline stamp the bus events
        // are searched by later.
        head.position = start + k * blockSize;
        // The ramp uses the overall sample index k × 512 + i, so it runs on unbroken across
        // blocks.
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(c, i, rampSample(c, k * blockSize + i));

        if (k == bypassedBlock)
        {
            // The bypassed block still passes through the delay line: the output check expects the
            // same delayed ramp there as anywhere else.
            processor.processBlockBypassed(buffer, midi);
            EXPECT_EQ(processor.getInputLevel(), 0.0f) << "a bypassed Send shows no level";
        }
        else
        {
            processor.processBlock(buffer, midi);
            EXPECT_GT(processor.getInputLevel(), 0.0f);
        }
        for (int c = 0; c < 2; ++c)
            output[(size_t) c].insert(output[(size_t) c].end(), buffer.getReadPointer(c),
                                      buffer.getReadPointer(c) + blockSize);
    }

    // No processing stage: the audio is only delayed, bypassed or not.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < blocks * blockSize; ++n)
            ASSERT_EQ(output[(size_t) c][(size_t) n], n < delay ? 0.0f : rampSample(c, n - delay))
                << "channel " << c << " sample " << n;

    // Bus 3 is slots 8 to 11; the peaks are those of the block as it came in.
    for (int slot = 8; slot < 12; ++slot)
        for (int k = 0; k < blocks; ++k)
        {
            // Each of the four slots must hold exactly one event per processed block. The peaks
            // come from the input as it arrived, not the delayed output: block 0 gives 0.0512 on
            // channel 0 and 0.0256 on channel 1.
            const auto found = eventsAt(bus, slot, start + k * blockSize);
            if (k == bypassedBlock)
            {
                EXPECT_TRUE(found.empty()) << "slot " << slot;
                continue;
            }
            ASSERT_EQ(found.size(), 1u) << "slot " << slot << " block " << k;
            EXPECT_EQ(found[0].numSamples, blockSize);
            EXPECT_EQ(found[0].peak[0], std::abs(rampSample(0, (k + 1) * blockSize - 1)));
            EXPECT_EQ(found[0].peak[1], std::abs(rampSample(1, (k + 1) * blockSize - 1)));
        }
}

TEST(SendBaseProcessor, AudioThreadNeitherAllocatesNorLocks)
{
    Processor processor;
    FakePlayHead head;
    head.position = freshTimeline();
    processor.setPlayHead(&head);
    // 20 ms is 960 samples at 48 kHz, more than one 512-sample block.
    processor.setLookaheadMs(20);
    processor.prepareToPlay(48000.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    const juce::String bus("bus"), gate("gate");
    int allocations = 0, locks = 0;
    // A thread of its own, as a host's audio thread, where automation of the
    // bus choice reaches the listener.
    std::thread audio(
        [&]
        {
            for (int block = 0; block < 100; ++block)
            {
                // Each block is cleared and holds one 0.5 impulse at position block % 512, which
                // is 0 to 99 over the run.
                buffer.clear();
                buffer.setSample(0, block % 512, 0.5f);
                // Cycles the bus through 0, 1/3, 2/3 and 1, all four choices, and the gate through
                // five steps from 0 to 1. Both are set before the guard starts counting.
                processor.parameters.getParameter("bus")->setValue((float) (block % 4) / 3.0f);
                processor.parameters.getParameter("gate")->setValue((float) (block % 5) / 4.0f);

                test::RealtimeGuard guard;
                // Calls the listener directly for both ids inside the guard, as a host's
                // notification would on its audio thread.
                processor.parameterChanged(bus, 0.0f);
                processor.parameterChanged(gate, 0.0f);
                processor.processBlock(buffer, midi);
                // Every tenth block also runs the bypassed path under the same guard.
                if (block % 10 == 0)
                    processor.processBlockBypassed(buffer, midi);
                allocations += guard.allocations();
                locks += guard.locks();
                // The play head moves one block on each time, so every block has its own timeline
                // position.
                head.position += 512;
            }
        });
    // Joined before the counters are read, since only the audio thread writes them.
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

TEST(SendBaseProcessor, StateRoundTripsAndADamagedStateChangesNothing)
{
    Processor original;
    setPlain(original, "gate", -24.0f);
    setPlain(original, "bus", 3.0f);
    // 150 ms is 7200 samples at 48 kHz.
    original.setLookaheadMs(150);
    juce::MemoryBlock saved;
    original.getStateInformation(saved);

    // The blob is JUCE's binary-wrapped XML. Its root holds the lookahead as an attribute and one
    // child per parameter, in the order bus, gate.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("Parameters"));
    EXPECT_EQ(xml->getIntAttribute("lookaheadMs", -1), 150);
    ASSERT_EQ(xml->getNumChildElements(), 2);
    EXPECT_EQ(xml->getChildElement(0)->getStringAttribute("id"), "bus");
    EXPECT_EQ(xml->getChildElement(1)->getStringAttribute("id"), "gate");

    Processor restored;
    // Restored into a processor that was never prepared.
    restored.setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(plain(restored, "gate"), -24.0f);
    EXPECT_EQ(plain(restored, "bus"), 3.0f);
    EXPECT_EQ(restored.getLookaheadMs(), 150);
    EXPECT_EQ(restored.getLatencySamples(), 7200) << "restored while stopped: at once, 48 kHz";
    // Saving again must give a byte-identical blob, so nothing is lost or reordered by the round
    // trip.
    juce::MemoryBlock again;
    restored.getStateInformation(again);
    EXPECT_EQ(again, saved);

    // Each damaged blob is loaded over the good state, and all four values must stay where the
    // good state put them.
    for (const auto& [what, blob] : test::damagedStates(saved))
    {
        SCOPED_TRACE(what);
        restored.setStateInformation(blob.getData(), (int) blob.getSize());
        EXPECT_EQ(plain(restored, "gate"), -24.0f);
        EXPECT_EQ(plain(restored, "bus"), 3.0f);
        EXPECT_EQ(restored.getLookaheadMs(), 150);
        EXPECT_EQ(restored.getLatencySamples(), 7200);
    }
}
