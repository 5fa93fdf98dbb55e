#include "send/dsp/TriggerEqualiser.h"

#include "send/common/FiniteAudio.h"

#include <algorithm>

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

    // A NaN or an infinity would stay in the recursions and spoil every later sample: the
    // filtered channels take it as silence.
    auto* const* channels = buffer.getArrayOfWritePointers();
    const int filtered = std::min(numChannels, eqBands[0].getNumChannels());
    for (int ch = 0; ch < filtered; ++ch)
        if (channels[ch] != nullptr)
            makeStageInput(channels[ch], numSamples);

    // updateBands has just given every band a type other than Off, so all three run.
    processInSeries(eqBands[0].getSection(), eqBands[1].getSection(), eqBands[2].getSection(),
                    channels, numChannels, numSamples);
}

} // namespace tarnwick
