#include "send/dsp/TriggerEqualiser.h"

namespace tarnwick
{

void TriggerEqualiser::prepare(double sampleRate, int numInputChannels)
{
    for (auto& band : eqBands)
    {
        band.prepare(sampleRate, juce::jmax(1, numInputChannels));
        band.reset();
    }
}

void TriggerEqualiser::updateBands(const EqualiserSettings& s) noexcept
{
    using juce::Decibels;

    eqBands[0].setType(EqBandType::LowShelf);
    eqBands[0].update(s.lowShelfFreq, shelfQ, Decibels::decibelsToGain(s.lowShelfGainDb));

    eqBands[1].setType(EqBandType::Peak);
    eqBands[1].update(s.peakFreq, s.peakQ, Decibels::decibelsToGain(s.peakGainDb));

    eqBands[2].setType(EqBandType::HighShelf);
    eqBands[2].update(s.highShelfFreq, shelfQ, Decibels::decibelsToGain(s.highShelfGainDb));
}

void TriggerEqualiser::process(juce::AudioBuffer<float>& buffer,
                               const EqualiserSettings& settings) noexcept
{
    updateBands(settings);

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    // updateBands has just given every band a type other than Off, so all three run.
    processInSeries(eqBands[0].getSection(), eqBands[1].getSection(), eqBands[2].getSection(),
                    buffer.getArrayOfWritePointers(), numChannels, numSamples);
}

} // namespace tarnwick
