#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

// Plain parameter values the compressor reads once per block.
struct CompressorSettings
{
    float threshold = 40.0f; // 0..100, mapped onto -3..-50 dB
    float makeupDb = 0.0f;   // -18..18
    bool limit = false;      // ratio 10 instead of 2.618
};

// Feed-forward compressor keyed on the mean of all channels, so every channel gets the same
// gain: RMS-style detector, 8 dB soft knee, fixed attack, release that slows for large drops.
class TriggerCompressor
{
public:
    static constexpr float kneeDb = 8.0f;
    static constexpr float ratio = 2.618f;
    static constexpr float limitRatio = 10.0f;

    // Takes the rate (ignored unless positive) and clears the detector and gain reduction.
    void prepare(double sampleRate) noexcept;

    // Compresses every channel in place; leaves the gain reduction of the block's last sample.
    // A NaN or an infinity is taken, and given out, as silence; samples beyond
    // largestStageInput as that bound.
    void process(juce::AudioBuffer<float>& buffer, const CompressorSettings& settings) noexcept;

    // Never negative. Kept while the compressor is not run.
    float getGainReductionDb() const noexcept { return (float) gainReductionDb; }
    // In double, as the detector keeps it: the square of a loud sample overflows a float.
    double getMeanSquare() const noexcept { return meanSquare; }
    double getSampleRate() const noexcept { return compSampleRate; }
    float getThresholdDb() const noexcept { return compThresholdDb; }

private:
    static constexpr double minimumDb = -100.0;
    static constexpr int chunkSize = 64;

    void deriveCoefficients(const CompressorSettings& settings) noexcept;
    static double levelDb(double meanSquare) noexcept;
    double targetReductionDb(double levelDb) const noexcept;
    double smoothReductionDb(double current, double target) const noexcept;

    double compSampleRate = 44100.0;

    // Derived from the settings at the start of every block.
    float compThresholdDb = -21.8f;
    float compRatio = ratio;
    float compKneeDb = kneeDb;
    float compMakeupGain = 1.0f;
    float rmsCoeff = 0.0f;
    float attackCoeff = 0.0f;
    float releaseFastCoeff = 0.0f;
    float releaseSlowCoeff = 0.0f;
    double releaseBlendSlope = 0.0; // how the release coefficient grows per dB still to fall
    double reductionSlope = 0.0;    // 1 - 1/ratio: dB of reduction per dB over the knee
    double kneeCurve = 0.0;         // the same within the knee, per dB squared into it
    double belowKneeMeanSquare = 0.0;

    // Carried from block to block.
    double meanSquare = 0.0;
    double gainReductionDb = 0.0;
};

} // namespace tarnwick
