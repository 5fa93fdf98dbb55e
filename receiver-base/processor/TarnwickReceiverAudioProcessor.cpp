/*
 * Builds the base Receiver on the shared receiver core from the base parameter layout, a
 * base-edition sync factory with the attack, release, amount and threshold ids, and the bus
 * suffix.
 */
#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"

#include "receiver-base/editor/TarnwickReceiverProcessorEditor.h"
#include "receiver/parameters/ReceiverParameters.h"

namespace tarnwick::base
{

juce::AudioProcessorValueTreeState::ParameterLayout
TarnwickReceiverAudioProcessor::createParameterLayout()
{
    return baseReceiverParameterLayout();
}

TarnwickReceiverAudioProcessor::TarnwickReceiverAudioProcessor(const juce::String& busSuffix)
    : ReceiverProcessorBase(
          createParameterLayout(),
          {makeReceiverSync<BaseSyncEdition>,
           {receiverIds::attack, receiverIds::release, receiverIds::amount, receiverIds::threshold},
           true},
          busSuffix)
{
    // Started only once the base is fully built and stopped in the destructor, so each processor
    // pairs one start with one stop.
    start();
}

TarnwickReceiverAudioProcessor::~TarnwickReceiverAudioProcessor()
{
    stop();
}

juce::AudioProcessorEditor* TarnwickReceiverAudioProcessor::createEditor()
{
    // Each call builds a new editor, which the host then owns.
    return new TarnwickReceiverProcessorEditor(*this);
}

} // namespace tarnwick::base
