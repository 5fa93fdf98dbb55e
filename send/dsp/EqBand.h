#pragma once

#include "send/dsp/EqDesign.h"
#include "send/dsp/EqSection.h"

namespace tarnwick
{

// One band of the trigger equaliser: a type, its settings and the filter they design.
class EqBand
{
public:
    void setType(EqBandType newType) noexcept
    {
        designCurrent = designCurrent && newType == type;
        type = newType;
    }
    EqBandType getType() const noexcept { return type; }

    // Stores the rate; rebuilds the section (allocating) when the channel count changes.
    void prepare(double newSampleRate, int channels);

    // Clears every channel's filter state.
    void reset() noexcept { section.clearStates(); }

    // gain is a linear factor. Redesigns the section unless the band is Off.
    void update(float newFrequency, float newQ, float newGain) noexcept;

    // Filters the band's channels in place; an Off band does nothing.
    void process(float* const* channels, int numBufferChannels, int numSamples) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    float getFrequency() const noexcept { return frequency; }
    float getQ() const noexcept { return q; }
    float getGain() const noexcept { return gain; }
    const EqSection& getSection() const noexcept { return section; }
    EqSection& getSection() noexcept { return section; }

private:
    EqBandType type = EqBandType::Off;
    int numChannels = 0;
    double sampleRate = 44100.0;
    float frequency = 2000.0f;
    float q = 0.70710677f;
    float gain = 0.0f;
    MatchedDesign design;
    EqSection section;
    bool designCurrent = false; // the section holds the design of the settings above
};

} // namespace tarnwick
