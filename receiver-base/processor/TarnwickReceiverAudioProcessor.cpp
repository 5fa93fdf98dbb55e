#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"

#include "receiver/processor/ReceiverParameters.h"

namespace tarnwick::base
{

juce::AudioProcessorValueTreeState::ParameterLayout
TarnwickReceiverAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    addCommonReceiverParameters(layout, "Receive ");
    return layout;
}

TarnwickReceiverAudioProcessor::TarnwickReceiverAudioProcessor(const juce::String& busSuffix)
    : ReceiverProcessorBase(
          createParameterLayout(),
          {makeReceiverSync<BaseSyncEdition>,
           {receiverIds::attack, receiverIds::release, receiverIds::amount, receiverIds::threshold},
           true},
          busSuffix)
{
    start();
}

TarnwickReceiverAudioProcessor::~TarnwickReceiverAudioProcessor()
{
    stop();
}

} // namespace tarnwick::base
