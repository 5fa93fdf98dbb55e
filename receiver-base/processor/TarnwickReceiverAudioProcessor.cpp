#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"

#include "receiver/parameters/ReceiverParameters.h"

namespace tarnwick::base
{

juce::AudioProcessorValueTreeState::ParameterLayout
TarnwickReceiverAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    addCommonReceiverParameters(layout, "Receive ");
    return layout;
}

TarnwickReceiverAudioProcessor::TarnwickReceiverAudioProcessor()
    : ReceiverProcessorBase(createParameterLayout(), {makeReceiverSync<BaseSyncEdition>,
                                                      {receiverIds::attack, receiverIds::release,
                                                       receiverIds::amount, receiverIds::threshold},
                                                      true})
{
    start();
}

TarnwickReceiverAudioProcessor::~TarnwickReceiverAudioProcessor()
{
    stop();
}

} // namespace tarnwick::base
