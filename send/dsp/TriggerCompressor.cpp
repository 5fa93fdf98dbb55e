#include "send/dsp/TriggerCompressor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tarnwick
{

namespace
{

float smoothingCoefficient(double sampleRate, float seconds) noexcept
{
    return (float) (1.0 - std::exp(-1.0 / (sampleRate * (double) seconds)));
}

} // namespace

void TriggerCompressor::prepare(double sampleRate) noexcept
{
    if (sampleRate > 0.0)
        compSampleRate = sampleRate;
    meanSquare = 0.0;
    gainReductionDb = 0.0;
}

void TriggerCompressor::deriveCoefficients(const CompressorSettings& settings) noexcept
{
    compThresholdDb = -3.0f - settings.threshold * 0.01f * 47.0f;
    compKneeDb = kneeDb;
    compRatio = settings.limit ? limitRatio : ratio;
    compMakeupGain = juce::Decibels::decibelsToGain(settings.makeupDb);
    rmsCoeff = smoothingCoefficient(compSampleRate, 0.03f);
    attackCoeff = smoothingCoefficient(compSampleRate, 0.01f);
    releaseFastCoeff = smoothingCoefficient(compSampleRate, 0.1f);
    releaseSlowCoeff = smoothingCoefficient(compSampleRate, 0.4f);

    // Below the knee the target is 0 whatever the level: find the mean square under which the
    // level need not be computed at all.
    const double kneeStartDb = (double) compThresholdDb - compKneeDb * 0.5;
    const double kneeStartAmplitude = std::pow(10.0, kneeStartDb / 20.0) - 1.0e-9;
    belowKneeMeanSquare = kneeStartDb < minimumDb || kneeStartAmplitude <= 0.0
                              ? -1.0 // the level's floor already reaches the knee
                              : kneeStartAmplitude * kneeStartAmplitude - 1.0e-12;
}

inline double TriggerCompressor::levelDb(double ms) noexcept
{
    // 20 log10(a) as 20 log10(2) log2(a): log2 is the cheaper of the two.
    constexpr double decibelsPerOctave = 20.0 * std::numbers::ln2 / std::numbers::ln10;
    const double amplitude = std::sqrt(ms + 1.0e-12) + 1.0e-9;
    return amplitude > 0.0 ? std::max(minimumDb, decibelsPerOctave * std::log2(amplitude))
                           : minimumDb;
}

inline double TriggerCompressor::targetReductionDb(double levelDb) const noexcept
{
    const double over = levelDb - compThresholdDb;
    const double half = compKneeDb * 0.5;
    const double slope = 1.0 - 1.0 / compRatio;

    if (over > half)
        return slope * over;
    if (over > -half)
        return slope * (over + half) * (over + half) / (2.0 * compKneeDb);
    return 0.0;
}

inline double TriggerCompressor::smoothReductionDb(double current, double target) const noexcept
{
    // Releases of 6 dB and more run at the slow rate; smaller ones blend towards the fast one.
    // Written without branches: whether the target lies above is a coin toss on noisy input.
    const double blend = std::clamp((current - target) * (1.0 / 6.0), 0.0, 1.0);
    const double release = releaseFastCoeff + (releaseSlowCoeff - releaseFastCoeff) * blend;
    const double coefficient = target > current ? (double) attackCoeff : release;
    return current + coefficient * (target - current);
}

inline double TriggerCompressor::reductionGain(double reductionDb) noexcept
{
    // 10^(-r/20) as 2^(-r log2(10)/20). Under 1e-7 dB it rounds to 1 in single precision anyway.
    constexpr double octavesPerDecibel = std::numbers::ln10 / (20.0 * std::numbers::ln2);
    if (reductionDb < 1.0e-7)
        return 1.0;
    return -reductionDb <= minimumDb ? 0.0 : std::exp2(-reductionDb * octavesPerDecibel);
}

void TriggerCompressor::process(juce::AudioBuffer<float>& buffer,
                                const CompressorSettings& settings) noexcept
{
    deriveCoefficients(settings);

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();
    const double channelCount = numChannels;
    // The two recursions run in double precision: in single precision their small steps round
    // away near the target and the gain drifts by up to 1e-4 from the formula's.
    double ms = meanSquare;
    double reduction = gainReductionDb;

    // The recursions are cheap but serial; the level and the gain are costly but independent
    // from sample to sample. Taken in separate passes over a few samples, the costly parts of
    // successive samples overlap instead of waiting on the recursions.
    std::array<double, chunkSize> work;
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min(chunkSize, numSamples - start);

        for (int i = 0; i < n; ++i)
        {
            // Signed mean: anti-phase channels cancel and do not trigger compression.
            double sum = 0.0;
            for (int ch = 0; ch < numChannels; ++ch)
                sum += channels[ch][start + i];
            const double x = sum / channelCount;
            ms += (x * x - ms) * rmsCoeff;
            work[(std::size_t) i] = ms;
        }

        for (int i = 0; i < n; ++i)
        {
            const double m = work[(std::size_t) i];
            work[(std::size_t) i] = m > belowKneeMeanSquare ? targetReductionDb(levelDb(m)) : 0.0;
        }

        for (int i = 0; i < n; ++i)
        {
            reduction = smoothReductionDb(reduction, work[(std::size_t) i]);
            work[(std::size_t) i] = reduction;
        }

        for (int i = 0; i < n; ++i)
        {
            const auto gain = (float) (reductionGain(work[(std::size_t) i]) * compMakeupGain);
            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][start + i] *= gain;
        }
    }

    // A NaN or infinity from upstream would otherwise stick in both recursions for good.
    meanSquare = std::isfinite(ms) ? ms : 0.0;
    gainReductionDb = std::isfinite(reduction) ? reduction : 0.0;
}

} // namespace tarnwick
