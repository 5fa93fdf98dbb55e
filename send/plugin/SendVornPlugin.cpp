/*
 * JUCE plugin entry point: creates the Send processor for the host.
 */
#include "send/processor/TarnwickSendAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tarnwick::vorn::TarnwickSendAudioProcessor();
}
