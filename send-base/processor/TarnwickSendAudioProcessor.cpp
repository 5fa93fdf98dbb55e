/*
 * Defines the base Send processor: a parameter layout of one bus choice and one gate, each block
 * passed first to beginBlock and then to publishAndDelay, and the editor created on request.
 */
#include "send-base/processor/TarnwickSendAudioProcessor.h"

#include "send-base/editor/TarnwickSendProcessorEditor.h"

namespace tarnwick::base
{

juce::AudioProcessorValueTreeState::ParameterLayout
TarnwickSendAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(makeBusParameter("Send "), makeGateParameter());
    return layout;
}

TarnwickSendAudioProcessor::TarnwickSendAudioProcessor(const juce::String& busSuffix)
    : SendProcessorBase(createParameterLayout(), busSuffix)
{
}

void TarnwickSendAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    beginBlock(buffer);
    // Denormal flushing covers only publishAndDelay, not beginBlock.
    juce::ScopedNoDenormals noDenormals;
    publishAndDelay(buffer, false);
}

juce::AudioProcessorEditor* TarnwickSendAudioProcessor::createEditor()
{
    return new TarnwickSendProcessorEditor(*this);
}

} // namespace tarnwick::base
