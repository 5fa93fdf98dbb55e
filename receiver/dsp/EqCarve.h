#pragma once

#include "receiver/dsp/DuckingSettings.h"
#include "receiver/dsp/EngineRate.h"

#include <array>
#include <juce_dsp/juce_dsp.h>

namespace tarnwick
{

// The VORN Receiver's EQ carve: a peak filter on channels 0 and 1 whose cut follows the ducking
// envelope, 0 dB at rest and the full depth with the envelope at 1, so the ducked track makes
// room around one frequency as well as in level.
class EqCarve
{
public:
    // Coefficients are refreshed at most once per this many samples.
    static constexpr int subBlockSize = 32;
    // A cut that moved less than this keeps the coefficients in use.
    static constexpr float cutToleranceDb = 0.01f;

    // Where the filter sits: 20 Hz at least, else the frequency kept below 0.45 x rate.
    static float clampFrequency(float frequency, double sampleRate) noexcept;

    // Peak-filter values (b0, b1, b2, a0, a1, a2) for a cut of cutDb at the clamped frequency,
    // with Q kept at 0.05 or more.
    static std::array<float, 6> designCut(double sampleRate, float frequency, float width,
                                          float cutDb) noexcept;

    EqCarve();

    // Takes the rate (fallback when not positive), gives both filters fresh flat coefficients
    // and clears their state. Allocates.
    void prepare(double sampleRate);

    // New frequency, depth and width apply from the next sub-block; switching off clears the
    // filters so that switching on again starts from rest.
    void setParameters(const CarveSettings& settings) noexcept;

    // Filters the first numSamples samples of channels 0 and 1 in place, in sub-blocks whose
    // cut is the depth times the envelope at the sub-block's last sample. A NaN or an infinity
    // is filtered as silence, and samples beyond largestStageInput as that bound.
    void applyEqCarve(const float* envelope, juce::AudioBuffer<float>& buffer,
                      int numSamples) noexcept;

    // Clears both filters and forces a coefficient update at the next sub-block.
    void resetCarve() noexcept;

    bool isEnabled() const noexcept { return enabled; }
    // Prepared at least once: until then there are no coefficients to run.
    bool isReady() const noexcept { return coefficients != nullptr; }
    float getDepth() const noexcept { return depth; }
    double getSampleRate() const noexcept { return sampleRate; }
    // Cut of the coefficients in use; -1 when the next sub-block must recompute them.
    float getLastCutDb() const noexcept { return lastCutDb; }
    const juce::dsp::IIR::Coefficients<float>* getCoefficients() const noexcept
    {
        return coefficients.get();
    }

private:
    void setCut(float cutDb) noexcept;

    bool enabled = false;
    float frequency = 2000.0f;
    float depth = 12.0f;
    float width = 0.7f;
    double sampleRate = 44100.0;
    float lastCutDb = -1.0f;
    std::array<juce::dsp::IIR::Filter<float>, 2> filters;
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
};

} // namespace tarnwick
