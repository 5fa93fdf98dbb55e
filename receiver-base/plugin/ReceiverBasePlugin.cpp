/*
 * Host entry point; each call creates a new base Receiver processor.
 */
#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tarnwick::base::TarnwickReceiverAudioProcessor();
}
