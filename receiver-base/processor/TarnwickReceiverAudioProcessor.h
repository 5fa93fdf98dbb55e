#pragma once

#include "receiver/dsp/BaseDuckingEngine.h"
#include "receiver/processor/ReceiverProcessorBase.h"

namespace tarnwick::base
{

/** The base Receiver: the Receiver core with eight parameters, the base
    envelope and its own sync block; no carve and no side-chain meter. */
class TarnwickReceiverAudioProcessor : public ReceiverProcessorBase
{
public:
    /** On the real level bus unless a test gives a bus of its own. */
    explicit TarnwickReceiverAudioProcessor(
        const juce::String& busSuffix = SharedAudioBus::defaultSuffix);
    ~TarnwickReceiverAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override { return "RECEIVE-Tarnwick"; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    const DuckingEngine& getDuckingEngine() const noexcept { return duckingEngine; }

private:
    void prepareDucking(double sampleRate, int maximumBlockSize) override
    {
        duckingEngine.prepare(sampleRate, maximumBlockSize);
    }
    void updateDuckingParameters() noexcept override
    {
        duckingEngine.updateDuckingParameters(readDuckingSettings());
    }
    void resetDucking() noexcept override { duckingEngine.reset(); }
    void duckBlock(float level, juce::AudioBuffer<float>& buffer) noexcept override
    {
        duckingEngine.process(level, buffer, buffer.getNumSamples());
    }

    DuckingEngine duckingEngine;
};

} // namespace tarnwick::base
