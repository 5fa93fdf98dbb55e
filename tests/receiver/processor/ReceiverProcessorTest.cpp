// The VORN Receiver processor in-process: what a host cannot show directly
// (the audio thread's allocations and locks, the registry decisions) and the
// latency rules, against the real level bus.
#include "DamagedStates.h"
#include "ProcessorTestSupport.h"
#include "RealtimeGuard.h"
#include "bus/BusRegistration.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace tarnwick;
using Processor = tarnwick::vorn::TarnwickReceiverAudioProcessor;

namespace
{
void setPlain(Processor& p, const char* id, float plain)
{
    auto* parameter = p.parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

// Delivers the lookahead update a parameter change posted, as the message loop would.
void deliverUpdate(Processor& p)
{
    p.handleUpdateNowIfNeeded();
}

using test::FakePlayHead;
} // namespace

TEST(ReceiverProcessor, AudioThreadNeitherAllocatesNorLocks)
{
    SharedAudioBus bus; // a Send's view of the bus, to feed events
    Processor processor;
    FakePlayHead head;
    processor.setPlayHead(&head);
    setPlain(processor, "lookahead", 2);
    setPlain(processor, "eq_carve", 1);
    processor.prepareToPlay(48000.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    const juce::String attack("attack"), carveFreq("carve_freq"), syncEnabled("sync_enabled"),
        receiver("receiver");
    int allocations = 0, locks = 0;
    // A thread of its own, as a host's audio thread: the listener hands work
    // meant for the message thread over to it.
    std::thread audio(
        [&]
        {
            for (int block = 0; block < 100; ++block)
            {
                bus.publishLevelEvent(0, head.position, 512, block % 20 < 10 ? 0.9f : 0.0f, 0.0f);
                buffer.clear();
                buffer.setSample(0, 0, 0.5f);
                // Host automation lands on the audio thread: the framework's own
                // parameter and listener machinery locks there, so only what this
                // processor does with it is measured, through its listener.
                processor.parameters.getParameter("attack")->setValue((float) (block % 7) / 7.0f);
                processor.parameters.getParameter("sync_enabled")->setValue((float) (block % 2));

                test::RealtimeGuard guard;
                processor.parameterChanged(attack, 0.0f);
                processor.parameterChanged(carveFreq, 0.0f);
                processor.parameterChanged(syncEnabled, (float) (block % 2));
                processor.parameterChanged(receiver, 0.0f);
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

TEST(ReceiverProcessor, LatencyFollowsLookaheadWithTheSameCapAsTheDelay)
{
    Processor processor;
    EXPECT_EQ(processor.getLatencySamples(), 0) << "lookahead starts OFF";
    EXPECT_EQ(processor.getName(), "RECEIVE+TarnwickVORN");
    EXPECT_TRUE(processor.getProgramName(0).isNotEmpty());
    EXPECT_EQ(processor.getParameters().size(), 13);
    const auto advertised = [&]
    { return readInstanceEntry(*processor.getRegistration().ownEntry()).lookaheadMs; };

    // Before any prepareToPlay the host's rate is unknown: 48 kHz stands in,
    // and the chosen lookahead stands.
    setPlain(processor, "lookahead", 5);
    deliverUpdate(processor);
    EXPECT_EQ(processor.getLatencySamples(), 48000);
    EXPECT_EQ(advertised(), 1000);

    // 1000 ms with blocks of at most 64: 240 blocks, 15360 samples, which is
    // 320 ms; applied, reported and advertised alike.
    processor.prepareToPlay(48000.0, 64);
    EXPECT_EQ(processor.getLatencySamples(), 15360);
    EXPECT_EQ(processor.getAppliedLookaheadMs(), 320);
    EXPECT_EQ(advertised(), 320) << "what the Sends adopt";
    EXPECT_EQ(processor.getLookaheadMs(), 1000) << "the choice stays";

    // Changed while idle: reported at once, with the cap the delay will get.
    setPlain(processor, "lookahead", 4); // 500 ms
    setPlain(processor, "lookahead", 5);
    deliverUpdate(processor);
    EXPECT_EQ(processor.getLatencySamples(), 15360);
    EXPECT_EQ(advertised(), 320);

    setPlain(processor, "lookahead", 3); // 200 ms = 9600, under the cap
    deliverUpdate(processor);
    EXPECT_EQ(processor.getLatencySamples(), 9600);
    EXPECT_EQ(advertised(), 200);

    // 44.1 kHz, blocks of 128: the cap of 30720 samples holds 696 ms, which a
    // Send delays by 30694 samples; so does the Receiver.
    setPlain(processor, "lookahead", 5);
    deliverUpdate(processor);
    processor.prepareToPlay(44100.0, 128);
    EXPECT_EQ(processor.getLatencySamples(), 30694);
    EXPECT_EQ(processor.getDelaySamples(), 30694);
    EXPECT_EQ(advertised(), 696);

    // Larger blocks lift the cap again.
    processor.prepareToPlay(48000.0, 512);
    EXPECT_EQ(processor.getLatencySamples(), 48000);
    EXPECT_EQ(advertised(), 1000);
}

// The processor's clock, set by the test.
std::atomic<juce::uint32> fakeNow{1000};
juce::uint32 readFakeNow()
{
    return fakeNow.load();
}

struct TransportHead : FakePlayHead
{
    std::optional<bool> playing; // none: no position, so no transport state either
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!playing)
            return {};
        auto info = *FakePlayHead::getPosition();
        info.setIsPlaying(*playing);
        return info;
    }
};

// Audio runs while blocks come less than 250 ms apart and the play head does
// not say the transport stopped; a lookahead chosen meanwhile reaches delay
// and latency only once it stops, or at a prepare.
TEST(ReceiverProcessor, LookaheadChangeWhileAudioRunsWaitsUntilItStops)
{
    Processor processor;
    processor.getAudioActivity().setTickSource(&readFakeNow);
    TransportHead head;
    head.playing = true;
    processor.setPlayHead(&head);
    processor.prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    ASSERT_TRUE(processor.isAudioRunning());

    setPlain(processor, "lookahead", 3);
    deliverUpdate(processor);
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_EQ(readInstanceEntry(*processor.getRegistration().ownEntry()).lookaheadMs, 200);

    fakeNow += 249;
    processor.handleAsyncUpdate();
    EXPECT_EQ(processor.getLatencySamples(), 0) << "249 ms after the last block";
    fakeNow += 1;
    EXPECT_FALSE(processor.isAudioRunning());
    processor.handleAsyncUpdate();
    EXPECT_EQ(processor.getLatencySamples(), 8820) << "250 ms after it";
    EXPECT_EQ(processor.getDelaySamples(), 0) << "the delay follows at the next block";
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getDelaySamples(), 8820);

    // Blocks that keep coming with the transport stopped: not running.
    head.playing = false;
    processor.processBlock(buffer, midi);
    EXPECT_FALSE(processor.isAudioRunning());
    setPlain(processor, "lookahead", 1);
    deliverUpdate(processor);
    EXPECT_EQ(processor.getLatencySamples(), 2205);
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getDelaySamples(), 2205);

    // A block without a position (only a direct call gives one) counts as playing.
    head.playing.reset();
    processor.processBlock(buffer, midi);
    EXPECT_TRUE(processor.isAudioRunning());
    setPlain(processor, "lookahead", 4);
    deliverUpdate(processor);
    EXPECT_EQ(processor.getLatencySamples(), 2205);
    // A prepare is a restart of the audio: it takes the lookahead as it stands.
    processor.prepareToPlay(44100.0, 512);
    EXPECT_EQ(processor.getLatencySamples(), 22050);
    EXPECT_EQ(processor.getDelaySamples(), 22050);
}

// A delay switched between blocks, as a lookahead chosen while stopped is:
// the audio thread takes it without allocating or locking.
TEST(ReceiverProcessor, SwitchingTheDelayNeitherAllocatesNorLocks)
{
    Processor processor;
    processor.getAudioActivity().setTickSource(&readFakeNow);
    TransportHead head;
    head.playing = false;
    processor.setPlayHead(&head);
    processor.prepareToPlay(48000.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    int allocations = 0, locks = 0, switches = 0;
    std::thread audio(
        [&]
        {
            for (int block = 0; block < 60; ++block)
            {
                // Between blocks, as the message thread would.
                setPlain(processor, "lookahead", (float) (block % 6));
                processor.handleAsyncUpdate();
                const int before = processor.getDelaySamples();
                buffer.clear();
                buffer.setSample(0, 0, 0.5f);
                {
                    test::RealtimeGuard guard;
                    if (block % 5 == 0)
                        processor.processBlockBypassed(buffer, midi);
                    else
                        processor.processBlock(buffer, midi);
                    allocations += guard.allocations();
                    locks += guard.locks();
                }
                switches += processor.getDelaySamples() != before;
                EXPECT_EQ(processor.getDelaySamples(), processor.getLatencySamples());
            }
        });
    audio.join();
    EXPECT_GE(switches, 50);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

TEST(ReceiverProcessor, LookaheadCoveredOnlyWhenEveryActiveSendMatchesIt)
{
    SharedAudioBus bus;
    Processor processor;
    setPlain(processor, "lookahead", 1); // 50 ms
    EXPECT_FALSE(processor.isLookaheadCovered()) << "never ran audio";

    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    processor.prepareToPlay(48000.0, 64);
    processor.processBlock(buffer, midi);
    EXPECT_FALSE(processor.isLookaheadCovered()) << "no Send around";

    BusRegistration sendA, sendB;
    sendA.claimAsSend(bus.registryEntries());
    sendA.audioHeartbeat();
    sendA.publishLookahead(100);
    EXPECT_TRUE(processor.isLookaheadCovered());

    sendB.claimAsSend(bus.registryEntries());
    sendB.audioHeartbeat();
    EXPECT_FALSE(processor.isLookaheadCovered()) << "a second Send at 0 ms";

    setPlain(processor, "lookahead", 0);
    EXPECT_TRUE(processor.isLookaheadCovered()) << "OFF needs nobody";

    // 1000 ms chosen, 320 ms applied under the cap of blocks of 64: a Send
    // that adopted those 320 ms covers it.
    sendB.release();
    setPlain(processor, "lookahead", 5);
    deliverUpdate(processor);
    sendA.publishLookahead(319);
    EXPECT_FALSE(processor.isLookaheadCovered());
    sendA.publishLookahead(320);
    EXPECT_TRUE(processor.isLookaheadCovered());
}

// A host may prepare again at any time (a new block size, a restored state):
// the side-chain meter keeps what it shows until the next block says otherwise.
TEST(ReceiverProcessor, PrepareToPlayLeavesTheShownSidechainLevel)
{
    SharedAudioBus bus; // a Send's view of the bus, to feed events
    Processor processor;
    FakePlayHead head;
    head.position = 1'000'000'000;
    processor.setPlayHead(&head);
    setPlain(processor, "receiver", 0);
    processor.prepareToPlay(48000.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        bus.publishLevelEvent(0, head.position, 512, 0.5f, 0.25f);
        buffer.clear();
        processor.processBlock(buffer, midi);
        head.position += 512;
    }
    const float shown = processor.getSidechainLevel();
    ASSERT_GT(shown, 0.0f);

    processor.prepareToPlay(44100.0, 256);
    EXPECT_EQ(processor.getSidechainLevel(), shown);
}

TEST(ReceiverProcessor, RejectedStateChangesNoParameter)
{
    Processor processor;
    setPlain(processor, "amount", 22.0f);
    juce::MemoryBlock good;
    processor.getStateInformation(good);

    for (const auto& [what, blob] : test::damagedStates(good))
    {
        SCOPED_TRACE(what);
        processor.setStateInformation(blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ(processor.parameters.getRawParameterValue("amount")->load(), 22.0f);
    }

    Processor fresh;
    fresh.setStateInformation(good.getData(), (int) good.getSize());
    juce::MemoryBlock again;
    fresh.getStateInformation(again);
    EXPECT_EQ(again, good);
}
