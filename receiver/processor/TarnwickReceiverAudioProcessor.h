#pragma once

#include "receiver/dsp/VornDuckingEngine.h"
#include "receiver/processor/ReceiverProcessorBase.h"
#include "send/common/PeakHoldMeter.h"

namespace tarnwick::vorn
{

/**
    The VORN Receiver: the Receiver core with an EQ carve that follows the
    envelope, a side-chain meter and a meter-source switch.
*/
class TarnwickReceiverAudioProcessor : public ReceiverProcessorBase
{
public:
    /** On the real level bus unless a test gives a bus of its own. */
    explicit TarnwickReceiverAudioProcessor(
        const juce::String& busSuffix = SharedAudioBus::defaultSuffix);
    ~TarnwickReceiverAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override { return "RECEIVE+TarnwickVORN"; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    // For the editor's meters.
    float getSidechainLevel() const noexcept { return sidechainMeter.getLevel(); }
    const DuckingEngine& getDuckingEngine() const noexcept { return duckingEngine; }

private:
    void prepareDucking(double sampleRate, int maximumBlockSize) override;
    void updateDuckingParameters() noexcept override;
    void resetDucking() noexcept override { duckingEngine.reset(); }
    void duckBlock(float level, juce::AudioBuffer<float>& buffer) noexcept override;
    void showSidechainLevel(float level, int numSamples) noexcept override;
    void clearSidechainLevel() noexcept override { sidechainMeter.clear(); }

    juce::AudioParameterBool* eqCarveParameter = nullptr;
    juce::AudioParameterFloat* carveFreqParameter = nullptr;
    juce::AudioParameterFloat* carveDepthParameter = nullptr;
    juce::AudioParameterFloat* carveWidthParameter = nullptr;

    PeakHoldMeter sidechainMeter;
    DuckingEngine duckingEngine;
};

} // namespace tarnwick::vorn
