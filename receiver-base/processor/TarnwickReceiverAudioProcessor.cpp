#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"

#include "receiver/parameters/ReceiverParameters.h"

namespace tarnwick::base
{

juce::AudioProcessorValueTreeState::ParameterLayout
TarnwickReceiverAudioProcessor::createParameterLayout()
{
    return baseReceiverParameterLayout();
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
