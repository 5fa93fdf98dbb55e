// A preset loaded into the real VORN Receiver reaches its listeners like a
// user's change: the lookahead update runs and the latency follows, with no
// change gesture around it.
#include "PresetTestSupport.h"

#include "../../support/MessagePump.h"
#include "bus/BusRegistration.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tarnwick::test
