// A preset loaded into the real VORN Receiver reaches its listeners like a
// user's change: the lookahead update runs and the latency follows, with no
// change gesture around it, and with sync on each changed value is shared.
#include "PresetTestSupport.h"
#include "SyncTestProcessor.h"
#include "send/presets/PresetXml.h"

#include "../../support/MessagePump.h"
#include "bus/BusRegistration.h"
#include "bus/SharedAudioBus.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

#include <gtest/gtest.h>
#include <limits>

namespace tarnwick::test
{
namespace
{
struct HostListener : juce::AudioProcessorListener
{
    int gestures = 0;
    juce::StringArray changed;
    void audioProcessorParameterChanged(juce::AudioProcessor* p, int index, float) override
    {
        changed.add(dynamic_cast<juce::AudioProcessorParameterWithID*>(p->getParameters()[index])
                        ->getParameterID());
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
    {
        ++gestures;
    }
};

TEST(ReceiverPresetLoading, SetsOffTheLookaheadUpdateWithoutAGesture)
{
    TemporaryHome home;
    const auto& kind = receiverVornPresetKind();
    writePreset(home.presetFolder(kind), "Long",
                "<PARAMETERS lookahead=\"1\" attack=\"0.25\" receiver=\"1\"/>");

    vorn::TarnwickReceiverAudioProcessor processor;
    HostListener host;
    processor.addListener(&host);
    ASSERT_EQ(processor.getLatencySamples(), 0);

    PresetEditorStub stub(processor.parameters, kind);
    stub.choose("Long");

    EXPECT_EQ(host.gestures, 0);
    EXPECT_EQ(host.changed, juce::StringArray({"attack", "lookahead"}));
    // Idle: the asynchronous update reports the new latency at once (48 kHz
    // stands in before any prepareToPlay).
    EXPECT_TRUE(pumpMessagesUntil([&] { return processor.getLatencySamples() == 48000; }));
    EXPECT_EQ(readInstanceEntry(*processor.getRegistration().ownEntry()).lookaheadMs, 1000);
    processor.removeListener(&host);
}

// The envelope parameters a preset sets reach the next audio block.
TEST(ReceiverPresetLoading, TheNextBlockDucksByThePresetsAmount)
{
    TemporaryHome home;
    const auto& kind = receiverVornPresetKind();
    writePreset(home.presetFolder(kind), "NoDuck", "<PARAMETERS amount=\"0\"/>");

    SharedAudioBus bus; // a Send on bus 0, triggering at every block
    vorn::TarnwickReceiverAudioProcessor processor;
    processor.parameters.getParameter("receiver")->setValueNotifyingHost(0.0f);
    processor.setPlayConfigDetails(2, 2, 48000.0, 256);
    processor.prepareToPlay(48000.0, 256);
    juce::MidiBuffer midi;
    auto outputOfBlocks = [&](int blocks)
    {
        juce::AudioBuffer<float> buffer(2, 256);
        for (int b = 0; b < blocks; ++b)
        {
            bus.publishLevelEvent(0, std::numeric_limits<std::int64_t>::min(), 256, 0.9f, 0.9f);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.5f, 256);
            processor.processBlock(buffer, midi);
        }
        return buffer.getSample(0, 255);
    };
    ASSERT_LT(outputOfBlocks(40), 0.5f * 0.5f) << "ducked by the default 15 dB";

    PresetEditorStub(processor.parameters, kind).choose("NoDuck");
    EXPECT_NEAR(outputOfBlocks(10), 0.5f, 1e-3f);
}

TEST(ReceiverPresetLoading, WithSyncOnPublishesOncePerChangedParameter)
{
    TemporaryHome home;
    const auto& kind = receiverVornPresetKind();
    vorn::TarnwickReceiverAudioProcessor processor;
    auto& attack = *processor.parameters.getParameter("attack");
    // Two synced values change; the others are written as they already stand.
    PresetTestProcessor other(kind);
    other.set("attack", 0.9f);
    other.set("carve_freq", 0.1f);
    writePreset(home.presetFolder(kind), "Two",
                PresetXml::createText(other.parameters, kind.presetParameterIds).toStdString());

    processor.parameters.getParameter("sync_enabled")->setValueNotifyingHost(1.0f);
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    ASSERT_TRUE(pumpMessagesUntil(
        [&]
        {
            processor.processBlock(buffer, midi);
            return processor.isSyncJoined();
        },
        5000));

    // The framework passes on the first notification of each parameter even when its value
    // stays; after one round the listeners hear only changes.
    for (const auto& id : kind.presetParameterIds)
        if (auto* p = processor.parameters.getParameter(id))
            p->setValueNotifyingHost(p->getValue());

    SyncBlockView<VornSyncEdition> block(VornSyncEdition::blockName);
    ASSERT_TRUE(block.isMapped());
    const auto before = block.counter();
    PresetEditorStub(processor.parameters, kind).choose("Two");

    EXPECT_EQ(block.counter() - before, 2 * 2) << "two complete publishes";
    EXPECT_NEAR(attack.getValue(), 0.9f, 1e-3f); // the parameter snaps to its interval
    EXPECT_NEAR(block.block().values[0], attack.convertFrom0to1(attack.getValue()), 1e-3f);
}

} // namespace
} // namespace tarnwick::test
