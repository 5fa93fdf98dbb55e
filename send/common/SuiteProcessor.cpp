/*
 * Sets up the suite's default stereo buses and accepts only a mono or stereo output with an
 * identical input.
 */
#include "send/common/SuiteProcessor.h"

namespace tarnwick
{

SuiteProcessor::SuiteProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

bool SuiteProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    // An absent input bus gives an empty set, which fails this test.
    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()) &&
           layouts.getMainInputChannelSet() == out;
}

} // namespace tarnwick
