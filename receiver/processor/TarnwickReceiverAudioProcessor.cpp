/*
 * Completes the VORN-edition Receiver on top of ReceiverProcessorBase. It supplies the full
 * parameter layout, an edition whose sync type and watched parameters include the carve ones, and
 * a ducking engine and side-chain meter that the base drives through its virtual hooks.
 */
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

#include "receiver/editor/TarnwickReceiverProcessorEditor.h"
#include "receiver/parameters/ReceiverParameters.h"

namespace tarnwick::vorn
{

juce::AudioProcessorValueTreeState::ParameterLayout
TarnwickReceiverAudioProcessor::createParameterLayout()
{
    return vornReceiverParameterLayout();
}

// The carve parameters are on the watched list, so a change to any of them marks the settings
// dirty for the next block. Passing false means the channel is taken and listened to before the
// registry is joined.
TarnwickReceiverAudioProcessor::TarnwickReceiverAudioProcessor(const juce::String& busSuffix)
    : ReceiverProcessorBase(createParameterLayout(),
                            {makeReceiverSync<VornSyncEdition>,
                             {receiverIds::attack, receiverIds::release, receiverIds::amount,
                              receiverIds::threshold, receiverIds::eqCarve, receiverIds::carveFreq,
                              receiverIds::carveDepth, receiverIds::carveWidth},
                             false},
                            busSuffix)
{
    eqCarveParameter = parameterAs<juce::AudioParameterBool>(parameters, receiverIds::eqCarve);
    carveFreqParameter = parameterAs<juce::AudioParameterFloat>(parameters, receiverIds::carveFreq);
    carveDepthParameter =
        parameterAs<juce::AudioParameterFloat>(parameters, receiverIds::carveDepth);
    carveWidthParameter =
        parameterAs<juce::AudioParameterFloat>(parameters, receiverIds::carveWidth);
    // Called last, once this class's own members are ready, as the base requires.
    start();
}

TarnwickReceiverAudioProcessor::~TarnwickReceiverAudioProcessor()
{
    // Called first, while this class's own members still exist.
    stop();
}

juce::AudioProcessorEditor* TarnwickReceiverAudioProcessor::createEditor()
{
    return new TarnwickReceiverProcessorEditor(*this);
}

void TarnwickReceiverAudioProcessor::prepareDucking(double sampleRate, int maximumBlockSize)
{
    sidechainMeter.prepare(sampleRate);
    duckingEngine.prepare(sampleRate, maximumBlockSize);
}

// Runs from prepareToPlay, and from a block after any watched parameter has changed. It passes the
// shared envelope settings together with the four carve values.
void TarnwickReceiverAudioProcessor::updateDuckingParameters() noexcept
{
    duckingEngine.updateDuckingParameters(readDuckingSettings(),
                                          {eqCarveParameter->get(), carveFreqParameter->get(),
                                           carveDepthParameter->get(), carveWidthParameter->get()});
}

void TarnwickReceiverAudioProcessor::duckBlock(float level,
                                               juce::AudioBuffer<float>& buffer) noexcept
{
    duckingEngine.process(level, buffer, buffer.getNumSamples());
}

// The base calls this only for blocks that are actually ducked, not for bypassed or unmapped ones.
void TarnwickReceiverAudioProcessor::showSidechainLevel(float level, int numSamples) noexcept
{
    sidechainMeter.update(level, numSamples);
}

} // namespace tarnwick::vorn
