/*
 * The framework's plugin wrapper calls this to make a base Send on the default bus.
 */
#include "send-base/processor/TarnwickSendAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tarnwick::base::TarnwickSendAudioProcessor();
}
