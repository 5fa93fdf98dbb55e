/*
 * Entry point the host calls to create a VORN-edition Receiver.
 */
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tarnwick::vorn::TarnwickReceiverAudioProcessor();
}
