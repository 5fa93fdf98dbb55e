// The VORN Send processor in-process, for what a host cannot show: the audio
// thread's allocations and locks, and the processor's own decisions.
#include "ProcessorTestSupport.h"
#include "RealtimeGuard.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace tarnwick;
using Processor = tarnwick::vorn::TarnwickSendAudioProcessor;

namespace
{
using test::FakePlayHead;

void setParameter(Processor& p, const char* id, float plain)
{
    auto* parameter = p.parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

juce::AudioBuffer<float> noise(int channels, int samples)
{
    juce::AudioBuffer<float> b(channels, samples);
    juce::Random random(42);
    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < samples; ++s)
            b.setSample(c, s, random.nextFloat() * 2.0f - 1.0f);
    return b;
}
} // namespace

TEST(RealtimeGuard, SeesAllocationsAndLocks)
{
    test::RealtimeGuard guard;
    auto allocated = std::make_unique<int>(1);
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    EXPECT_EQ(guard.allocations(), 1);
    EXPECT_EQ(guard.locks(), 1);
}

TEST(SendProcessor, AudioThreadNeitherAllocatesNorLocks)
{
    Processor processor;
    FakePlayHead head;
    processor.setPlayHead(&head);
    processor.setLookaheadMs(20);
    processor.prepareToPlay(48000.0, 512);

    struct Setting
    {
        const char* id;
        float value;
    };
    // Every processing path: stages in both orders, before and after the delay.
    const std::vector<std::vector<Setting>> configurations = {
        {},
        {{"compEnabled", 1}, {"eqEnabled", 1}, {"preProcess", 1}},
        {{"compEnabled", 1}, {"eqEnabled", 1}, {"compressorFirst", 0}},
        {{"sendBypass", 1}, {"gate", -12}, {"bus", 3}},
    };
    juce::MidiBuffer midi;
    for (const auto& configuration : configurations)
    {
        for (const auto& s : configuration)
            setParameter(processor, s.id, s.value);
        auto buffer = noise(2, 512);
        processor.processBlock(buffer, midi); // warm-up outside the guard

        test::RealtimeGuard guard;
        for (int block = 0; block < 50; ++block)
        {
            head.position += 512;
            processor.processBlock(buffer, midi);
            processor.processBlockBypassed(buffer, midi);
        }
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.locks(), 0);
    }
}

// A lookahead adopted between blocks: the audio thread switches its delay at
// the next block, without allocating or locking, to what the latency says.
TEST(SendProcessor, SwitchingTheDelayNeitherAllocatesNorLocks)
{
    Processor processor;
    FakePlayHead head;
    processor.setPlayHead(&head);
    setParameter(processor, "preProcess", 1);
    processor.prepareToPlay(48000.0, 512);

    juce::MidiBuffer midi;
    auto buffer = noise(2, 512);
    const int lookaheads[] = {0, 200, 1000, 50, 999, 0, 1};
    int allocations = 0, locks = 0;
    for (int block = 0; block < 70; ++block)
    {
        processor.setLookaheadMs(lookaheads[block % 7]);
        {
            test::RealtimeGuard guard;
            processor.processBlock(buffer, midi);
            allocations += guard.allocations();
            locks += guard.locks();
        }
        EXPECT_EQ(processor.getDelaySamples(), processor.getLatencySamples());
        EXPECT_EQ(processor.getDelaySamples(), 48 * lookaheads[block % 7]);
        head.position += 512;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

TEST(SendProcessor, PrepareToPlayClearsTheInputMeter)
{
    Processor processor;
    FakePlayHead head;
    processor.setPlayHead(&head);
    processor.prepareToPlay(48000.0, 512);
    auto buffer = noise(2, 512);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    ASSERT_GT(processor.getInputLevel(), 0.0f);

    processor.prepareToPlay(48000.0, 512);
    EXPECT_EQ(processor.getInputLevel(), 0.0f);
}

TEST(SendProcessor, LayoutsAndFixedAnswers)
{
    Processor processor;
    using Set = juce::AudioChannelSet;
    auto layout = [](Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add(in);
        l.outputBuses.add(out);
        return l;
    };
    EXPECT_TRUE(processor.checkBusesLayoutSupported(layout(Set::stereo(), Set::stereo())));
    EXPECT_TRUE(processor.checkBusesLayoutSupported(layout(Set::mono(), Set::mono())));
    EXPECT_FALSE(processor.checkBusesLayoutSupported(layout(Set::mono(), Set::stereo())));
    EXPECT_FALSE(
        processor.checkBusesLayoutSupported(layout(Set::quadraphonic(), Set::quadraphonic())));

    EXPECT_EQ(processor.getName(), "SEND+TarnwickVORN");
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_TRUE(processor.getProgramName(0).isNotEmpty());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ(processor.getParameters().size(), 17);
}

TEST(SendProcessor, LookaheadBeforeFirstPrepareUses48kHz)
{
    Processor processor;
    processor.setLookaheadMs(100);
    EXPECT_EQ(processor.getLatencySamples(), 4800);
    processor.setLookaheadMs(5000);
    EXPECT_EQ(processor.getLookaheadMs(), 1000);
    EXPECT_EQ(processor.getLatencySamples(), 48000);
}

// A host that answers a latency report by re-activating the plug-in, here at
// a rate of its own: prepareToPlay runs inside the report, and what it
// prepares is what stays, delay and latency alike. The calls run on a thread
// with a deadline, so a lock held across the report fails instead of hanging
// (the deadlocked thread and its processor are then left behind).
TEST(SendProcessor, APrepareFromInsideTheLatencyReportIsWhatStays)
{
    struct ReactivatingHost final : juce::AudioProcessorListener
    {
        void audioProcessorChanged(juce::AudioProcessor* processor,
                                   const ChangeDetails& details) override
        {
            if (details.latencyChanged && ++reactivations < 8)
                processor->prepareToPlay(44100.0, 512);
        }
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        std::atomic<int> reactivations{0};
    };

    auto* processor = new Processor;
    auto* host = new ReactivatingHost;
    processor->prepareToPlay(48000.0, 512);
    processor->addListener(host);

    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread(
        [processor, done]
        {
            processor->setLookaheadMs(200);
            done->set_value();
        })
        .detach();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the latency report deadlocked";

    EXPECT_GE(host->reactivations.load(), 1);
    EXPECT_EQ(processor->getLatencySamples(), 8820);
    juce::MidiBuffer midi;
    auto buffer = noise(2, 512);
    processor->processBlock(buffer, midi);
    EXPECT_EQ(processor->getDelaySamples(), 8820);

    processor->removeListener(host);
    delete processor;
    delete host;
}

TEST(SendProcessor, SuccessiveSendsTakeSuccessiveBusesAndOnlyBusChoicesMoveTheCounter)
{
    Processor first;
    Processor second;
    EXPECT_EQ((int) first.parameters.getRawParameterValue("bus")->load(), 0);
    EXPECT_EQ((int) second.parameters.getRawParameterValue("bus")->load(), 1);

    setParameter(second, "gate", -20.0f);
    Processor third;
    EXPECT_EQ((int) third.parameters.getRawParameterValue("bus")->load(), 2);

    setParameter(third, "bus", 0.0f);
    Processor fourth;
    EXPECT_EQ((int) fourth.parameters.getRawParameterValue("bus")->load(), 1);
}

// Found by fuzzing: the framework's parser accepts element and attribute
// names it cannot write back, so such a state restored and saved again would
// not load next time. A state holds PARAM elements with plain names only.
TEST(SendProcessor, StatesThatWouldNotSaveAgainAreRefused)
{
    Processor processor;
    setParameter(processor, "gate", -30.0f);
    const char* texts[] = {
        R"(<Parameters lookaheadMs="0"><PARAMmpEnabled"F-8"?MMM><PARAM id="gate" value="-3"/></PARAMmpEnabled"F-8"?MMM></Parameters>)",
        R"(<Parameters lookaheadMs="0"><Other id="gate" value="-3"/></Parameters>)",
        R"(<Parameters lookaheadMs="0" lookaheadMs="900"><PARAM id="gate" value="-3"/></Parameters>)",
    };
    for (const auto* text : texts)
    {
        // The framework's binary wrapper: "VC2!", the text's length, the text, a zero.
        const auto xml = juce::String("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") + text;
        const auto length = (juce::uint32) xml.getNumBytesAsUTF8();
        juce::MemoryBlock blob;
        blob.append("VC2!", 4);
        blob.append(&length, 4);
        blob.append(xml.toRawUTF8(), length + 1);
        processor.setStateInformation(blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ(processor.parameters.getRawParameterValue("gate")->load(), -30.0f) << text;
    }
}
