// The base Receiver processor in-process: its eight parameters, how an
// instance joins the registry and the Receivers' shared counter, its envelope
// and measured meter sample by sample against events put on the real bus, the
// audio thread's allocations and locks, and its saved state.
#include "ProcessorTestSupport.h"
#include "DamagedStates.h"
#include "RealtimeGuard.h"
#include "bus/BusAssignmentManager.h"
#include "bus/BusRegistration.h"
#include "bus/SharedAtomics.h"
#include "bus/SharedAudioBus.h"
#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"
#include "tests/support/DuckingReference.h"

#include "MessagePump.h"

#include <gtest/gtest.h>
#include <thread>

using namespace tarnwick;
using Processor = tarnwick::base::TarnwickReceiverAudioProcessor;

namespace
{
using test::FakePlayHead;

// Far from any position another test or a running host uses, so the events
// found there are this test's own.
juce::int64 freshTimeline()
{
    static juce::int64 next =
        ((juce::int64) 1 << 42) + (juce::Random::getSystemRandom().nextInt64() & 0xffffffffffLL);
    next += 100000000;
    return next;
}

void setPlain(juce::AudioProcessorValueTreeState& tree, const char* id, float plain)
{
    auto* parameter = tree.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

float plain(juce::AudioProcessorValueTreeState& tree, const char* id)
{
    return tree.getRawParameterValue(id)->load();
}

// The Receivers' shared default-channel counter, as another instance maps it.
struct ReceiverCounter
{
    SharedMemoryBlock block;
    ReceiverCounter() { block.openOrCreate(BusAssignmentManager::receiverCounterSuffix, 4); }
    std::int32_t& word() { return *reinterpret_cast<std::int32_t*>(block.view()); }
    int get() { return loadRelaxed(word()); }
    void set(int next) { storeRelaxed(word(), next); }
};
} // namespace

TEST(ReceiverBaseProcessor, EightParametersWithOneBlankInTheReceiveItems)
{
    struct Expected
    {
        test::ParameterShape shape;
        bool meta, automatable;
    };
    const Expected expected[] = {
        {"receiver", "Receive ", 0, 3, 1, 1, 0, false, true},
        {"sync_enabled", "Sync Parameters", 0, 1, 1, 1, 0, false, true},
        {"attack", "Attack", 5, 1000, 1, 0.5f, 70, true, true},
        {"release", "Release", 50, 2000, 1, 0.5f, 400, true, true},
        {"amount", "Amount", 0, 40, 0.1f, 0.5f, 15, true, true},
        {"threshold", "Threshold", -50, 0, 1, 1.2f, -35, true, true},
        {"bypass", "Bypass", 0, 1, 1, 1, 0, false, true},
        {"lookahead", "Lookahead", 0, 5, 1, 1, 0, false, false},
    };

    Processor processor;
    test::expectParameters(processor, expected,
                           [](const juce::RangedAudioParameter& p, const Expected& e)
                           {
                               EXPECT_EQ(p.isMetaParameter(), e.meta);
                               EXPECT_EQ(p.isAutomatable(), e.automatable);
                           });
    const auto& parameters = processor.getParameters();

    auto* receiver = dynamic_cast<juce::AudioParameterChoice*>(parameters[0]);
    EXPECT_EQ(receiver->choices,
              juce::StringArray({"Receive 1", "Receive 2", "Receive 3", "Receive 4"}));
    auto* lookahead = dynamic_cast<juce::AudioParameterChoice*>(parameters[7]);
    EXPECT_EQ(lookahead->choices,
              juce::StringArray({"OFF", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"}));
    EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(parameters[1]), nullptr);
    EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(parameters[6]), nullptr);

    EXPECT_EQ(processor.getName(), "RECEIVE-Tarnwick");
    EXPECT_EQ(processor.getBypassParameter(), parameters[6]) << "the host's bypass drives it";
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_TRUE(processor.getProgramName(0).isNotEmpty());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
}

TEST(ReceiverBaseProcessor, JoinsTheRegistryAndTakesItsChannelFromTheCounterBothEditionsShare)
{
    ReceiverCounter counter;
    ASSERT_NE(counter.block.view(), nullptr);
    SharedAudioBus bus;
    ASSERT_TRUE(bus.isMapped());

    counter.set(2);
    std::uint64_t firstId = 0;
    int firstIndex = -1;
    {
        Processor first;
        vorn::TarnwickReceiverAudioProcessor vornReceiver;
        Processor third;
        EXPECT_EQ(plain(first.parameters, "receiver"), 2.0f);
        EXPECT_EQ(plain(vornReceiver.parameters, "receiver"), 3.0f);
        EXPECT_EQ(plain(third.parameters, "receiver"), 0.0f) << "wrapped after the fourth";
        EXPECT_EQ(counter.get(), 1);

        // Registered as a Receiver with its lookahead ("OFF") from the start.
        const auto* entry = first.getRegistration().ownEntry();
        ASSERT_NE(entry, nullptr);
        const auto own = readInstanceEntry(*entry);
        EXPECT_EQ(own.role, (int) InstanceRole::receiver);
        EXPECT_EQ(own.lookaheadMs, 0);
        EXPECT_EQ(first.getLatencySamples(), 0);
        firstId = own.instanceId;
        firstIndex = first.getRegistration().index();

        // Only a receive choice moves the counter, whichever edition made it.
        setPlain(first.parameters, "attack", 300.0f);
        EXPECT_EQ(counter.get(), 1);
        setPlain(third.parameters, "receiver", 3.0f);
        EXPECT_EQ(counter.get(), 0);
    }
    EXPECT_NE(readInstanceEntry(bus.registryEntries()[firstIndex]).instanceId, firstId)
        << "the entry is released with the instance";

    // A counter left at 4 by a concurrent constructor gives the first channel
    // and starts over at 0: the default is not fed back as a user's choice,
    // which would have moved the counter on to 1.
    counter.set(4);
    Processor wrapped;
    EXPECT_EQ(plain(wrapped.parameters, "receiver"), 0.0f);
    EXPECT_EQ(counter.get(), 0);
}

TEST(ReceiverBaseProcessor, DucksWithTheBaseEnvelopeAndShowsTheReductionItMeasured)
{
    // 200 ms of attack: a ramp of 5.84 times that in this edition, about 1168 ms,
    // where the VORN edition's knee would make it about 683 ms.
    const test::DuckingSetup setup{-20.0f, 200.0f, 300.0f, 12.0f};
    constexpr int blockSize = 512, receiveChoice = 1, sendSlot = 4 * 2 + receiveChoice;

    SharedAudioBus bus; // a Send's view of the bus, to feed events
    Processor processor;
    FakePlayHead head;
    processor.setPlayHead(&head);
    setPlain(processor.parameters, "threshold", setup.thresholdDb);
    setPlain(processor.parameters, "attack", setup.attackMs);
    setPlain(processor.parameters, "release", setup.releaseMs);
    setPlain(processor.parameters, "amount", setup.amountDb);
    setPlain(processor.parameters, "receiver", (float) receiveChoice);
    processor.prepareToPlay(48000.0, blockSize);

    test::DuckingReference reference(test::Edition::base, 48000.0, setup);
    test::DuckingReference vornReference(test::Edition::vorn, 48000.0, setup);
    float largestEditionGap = 0.0f;

    // Per block: the published level, whether the Receiver's own input is
    // silent, and whether the Receiver is bypassed.
    struct Phase
    {
        int blocks;
        float level;
        bool silentInput = false;
        bool bypassed = false;
    };
    const Phase phases[] = {
        {1, 0.0f},              // the first block arms the cursors of the channel
        {60, 0.5f},             // attack, not complete after 0.64 s
        {6, 0.5f, true},        // ducked silence reads no reduction
        {40, 0.05f},            // under the threshold: release
        {20, 0.5f},             // attack again from part of the way
        {4, 0.5f, false, true}, // bypass: audio untouched, envelope back to rest
        {30, 0.5f},             // a fresh attack from rest
    };

    const auto start = freshTimeline();
    juce::Random random(5);
    juce::MidiBuffer midi;
    float previousLevel = 0.0f;
    int k = 0;
    for (const auto& phase : phases)
    {
        setPlain(processor.parameters, "bypass", phase.bypassed ? 1.0f : 0.0f);
        for (int b = 0; b < phase.blocks; ++b, ++k)
        {
            SCOPED_TRACE("block " + std::to_string(k));
            head.position = start + (juce::int64) k * blockSize;
            if (k > 0)
                bus.publishLevelEvent(sendSlot, head.position, blockSize, phase.level,
                                      0.5f * phase.level);

            juce::AudioBuffer<float> input(2, blockSize);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    input.setSample(c, i, phase.silentInput ? 0.0f : random.nextFloat() - 0.5f);
            auto buffer = input;
            processor.processBlock(buffer, midi);

            // The window of one and a half blocks also takes the previous event.
            const float level = k > 0 ? std::max(phase.level, previousLevel) : 0.0f;
            previousLevel = k > 0 ? phase.level : 0.0f;
            if (phase.bypassed)
            {
                reference.reset();
                vornReference.reset();
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_EQ(buffer.getSample(c, i), input.getSample(c, i));
                EXPECT_EQ(processor.getDuckingEngine().getMeterReductionDb(), 0.0f);
                continue;
            }

            const auto gains = reference.block(level, blockSize);
            const auto vornGains = vornReference.block(level, blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                largestEditionGap = std::max(largestEditionGap,
                                             std::abs(gains[(size_t) i] - vornGains[(size_t) i]));
                for (int c = 0; c < 2; ++c)
                    ASSERT_NEAR(buffer.getSample(c, i), input.getSample(c, i) * gains[(size_t) i],
                                1.0e-5f)
                        << "channel " << c << " sample " << i;
            }

            // The meter is measured on the audio: how far its loudest sample came down.
            const float before = input.getMagnitude(0, blockSize);
            const float after = buffer.getMagnitude(0, blockSize);
            const float measured =
                before > 0.0f ? std::abs(std::max(20.0f * std::log10(after / before), -100.0f))
                              : 0.0f;
            EXPECT_NEAR(processor.getDuckingEngine().getMeterReductionDb(), measured, 1.0e-3f);
            if (phase.silentInput)
            {
                EXPECT_EQ(processor.getDuckingEngine().getMeterReductionDb(), 0.0f);
            }
        }
    }
    // The run tells the editions apart: their envelopes are far from each other.
    EXPECT_GT(largestEditionGap, 0.05f);

    // The host's own bypass rests the meter too.
    juce::AudioBuffer<float> buffer(2, blockSize);
    buffer.clear();
    buffer.setSample(0, 0, 0.5f);
    processor.processBlockBypassed(buffer, midi);
    EXPECT_EQ(processor.getDuckingEngine().getMeterReductionDb(), 0.0f);
}

TEST(ReceiverBaseProcessor, AudioThreadNeitherAllocatesNorLocks)
{
    SharedAudioBus bus; // a Send's view of the bus, to feed events
    Processor processor;
    FakePlayHead head;
    head.position = freshTimeline();
    processor.setPlayHead(&head);
    setPlain(processor.parameters, "lookahead", 2.0f);
    processor.prepareToPlay(48000.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    const juce::StringArray listened{"receiver", "sync_enabled", "attack",
                                     "release",  "amount",       "threshold"};
    int allocations = 0, locks = 0;
    // A thread of its own, as a host's audio thread, where automation reaches
    // the listener: it may only flag the change or leave it to the message thread.
    std::thread audio(
        [&]
        {
            for (int block = 0; block < 100; ++block)
            {
                const int channel = block / 25;
                bus.publishLevelEvent(channel, head.position, 512, block % 20 < 10 ? 0.9f : 0.0f,
                                      0.0f);
                buffer.clear();
                buffer.setSample(0, 0, 0.5f);
                processor.parameters.getParameter("receiver")->setValue((float) channel / 3.0f);
                processor.parameters.getParameter("sync_enabled")->setValue((float) (block % 2));
                processor.parameters.getParameter("attack")->setValue((float) (block % 7) / 7.0f);

                test::RealtimeGuard guard;
                for (const auto& id : listened)
                    processor.parameterChanged(id, 0.0f);
                processor.processBlock(buffer, midi);
                if (block % 10 == 0)
                    processor.processBlockBypassed(buffer, midi);
                allocations += guard.allocations();
                locks += guard.locks();
                head.position += 512;
            }
        });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

// A lookahead change made by the host while it plays reaches the listener on
// the audio thread too (the parameter is not automatable, but a host's own
// parameter view sends changes with the audio). Posting an update from there
// would take the message queue's lock, so the message thread picks it up.
TEST(ReceiverBaseProcessor, ALookaheadChangeOnTheAudioThreadNeitherAllocatesNorLocks)
{
    Processor processor;
    processor.prepareToPlay(48000.0, 512);
    const juce::String lookahead("lookahead");
    int allocations = 0, locks = 0;
    std::thread audio(
        [&]
        {
            processor.parameters.getParameter("lookahead")->setValue(0.6f);
            test::RealtimeGuard guard;
            processor.parameterChanged(lookahead, 3.0f);
            allocations = guard.allocations();
            locks = guard.locks();
        });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);

    // The change still arrives, through the message thread: the registry learns 200 ms.
    const auto* entry = processor.getRegistration().ownEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(
        test::pumpMessagesUntil([&] { return readInstanceEntry(*entry).lookaheadMs == 200; }));
}

TEST(ReceiverBaseProcessor, StateRoundTripsWithoutALookaheadPropertyAndADamagedStateChangesNothing)
{
    Processor original;
    const std::pair<const char*, float> values[] = {
        {"receiver", 2.0f}, {"sync_enabled", 1.0f}, {"attack", 250.0f}, {"release", 900.0f},
        {"amount", 22.5f},  {"threshold", -12.0f},  {"bypass", 1.0f},   {"lookahead", 5.0f},
    };
    for (const auto& [id, value] : values)
        setPlain(original.parameters, id, value);
    juce::MemoryBlock saved;
    original.getStateInformation(saved);

    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("Parameters"));
    EXPECT_FALSE(xml->hasAttribute("lookaheadMs")) << "only the Sends keep an adopted lookahead";
    EXPECT_EQ(xml->getNumChildElements(), 8);

    Processor restored;
    restored.setStateInformation(saved.getData(), (int) saved.getSize());
    for (const auto& [id, value] : values)
        EXPECT_EQ(plain(restored.parameters, id), value) << id;
    // Not prepared yet: the restored 1000 ms are reported at 48 kHz at once.
    EXPECT_EQ(restored.getLatencySamples(), 48000);
    juce::MemoryBlock again;
    restored.getStateInformation(again);
    EXPECT_EQ(again, saved);

    for (const auto& [what, blob] : test::damagedStates(saved))
    {
        SCOPED_TRACE(what);
        restored.setStateInformation(blob.getData(), (int) blob.getSize());
        for (const auto& [id, value] : values)
            EXPECT_EQ(plain(restored.parameters, id), value) << id;
        EXPECT_EQ(restored.getLatencySamples(), 48000);
    }
}
