#pragma once

#include "send/processor/SendProcessorBase.h"

namespace tarnwick::base
{

/** The base Send: the Send core alone, a bus choice and a gate. */
class TarnwickSendAudioProcessor : public SendProcessorBase
{
public:
    /** On the real level bus unless a test gives a bus of its own. */
    explicit TarnwickSendAudioProcessor(
        const juce::String& busSuffix = SharedAudioBus::defaultSuffix);

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override { return "SEND-Tarnwick"; }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using SendProcessorBase::processBlock;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
};

} // namespace tarnwick::base
