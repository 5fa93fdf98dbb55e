#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick
{

/**
    Lets every parameter of the tree call its listeners once, with nobody
    listening, so that the first host automation of a parameter on the audio
    thread finds the framework's listener list ready: the list allocates its
    iteration storage on its first call. Run it in the constructor, right
    after the tree exists and before anything listens to the tree or to the
    processor, so that no one is told of the call.
*/
void warmUpParameterListeners(juce::AudioProcessorValueTreeState& parameters);

} // namespace tarnwick
