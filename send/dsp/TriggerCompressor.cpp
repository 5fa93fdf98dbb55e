#include "send/dsp/TriggerCompressor.h"

#include "send/common/FiniteAudio.h"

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
    releaseBlendSlope = ((double) releaseSlowCoeff - releaseFastCoeff) / 6.0;
    reductionSlope = 1.0 - 1.0 / compRatio;
    kneeCurve = reductionSlope / (2.0 * compKneeDb);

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

    if (over > half)
        return reductionSlope * over;
    if (over > -half)
        return kneeCurve * (over + half) * (over + half);
    return 0.0;
}

inline double TriggerCompressor::smoothReductionDb(double current, double target) const noexcept
{
    // r + c (t - r) with c the attack coefficient when rising, else a release coefficient that
    // blends from the fast one towards the slow one over the first 6 dB of the release. Each
    // case is rearranged so that the chain from one sample's r to the next is short, and
    // chosen without branches: whether the target lies above is a coin toss on noisy input.
    const double fall = current - target;
    const double attack = current * (1.0 - attackCoeff) + attackCoeff * target;
    const double slowRelease = current * (1.0 - releaseSlowCoeff) + releaseSlowCoeff * target;
    const double blendedRelease = current * (1.0 - releaseFastCoeff) + releaseFastCoeff * target -
                                  releaseBlendSlope * fall * fall;
    const double release = fall >= 6.0 ? slowRelease : blendedRelease;
    return fall < 0.0 ? attack : release;
}

namespace
{
constexpr double nepersPerDecibel = std::numbers::ln10 / 20.0;

// 10^(-r/20): the gain that a reduction of r dB stands for.
double reductionGain(double reductionDb) noexcept
{
    return std::exp2(-reductionDb * (nepersPerDecibel / std::numbers::ln2));
}

// The gain after the reduction moved by `change` dB to `next`, from the gain before: the factor
// e^u with u = -change ln(10)/20, whose series to u^6 is good to 1e-11 while |u| <= 0.1 (a
// change of up to 0.87 dB, more than any step at common rates). Larger steps take the power.
double followGain(double gain, double change, double next) noexcept
{
    const double u = -change * nepersPerDecibel;
    if (std::abs(u) > 0.1)
        return reductionGain(next);
    const double factor =
        1.0 +
        u * (1.0 + u * (1.0 / 2 + u * (1.0 / 6 + u * (1.0 / 24 + u * (1.0 / 120 + u / 720)))));
    return gain * factor;
}
} // namespace

void TriggerCompressor::process(juce::AudioBuffer<float>& buffer,
                                const CompressorSettings& settings) noexcept
{
    deriveCoefficients(settings);

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();
    // A NaN or an infinity would stay in both recursions and spoil every later sample: the
    // compressor takes it as silence, and its output there is silence too.
    for (int ch = 0; ch < numChannels; ++ch)
        makeStageInput(channels[ch], numSamples);

    const double channelCount = numChannels;
    // The two recursions run in double precision: in single precision their small steps round
    // away near the target and the gain drifts by up to 1e-4 from the formula's.
    double ms = meanSquare;
    double reduction = gainReductionDb;

    // The recursions are cheap but serial; the level and the gain are costly but independent
    // from sample to sample. Taken in separate passes over a few samples, the costly parts of
    // successive samples overlap instead of waiting on the recursions.
    std::array<double, chunkSize> work;
    std::array<float, chunkSize> gains;
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min(chunkSize, numSamples - start);

        // Signed mean: anti-phase channels cancel and do not trigger compression.
        std::fill_n(work.begin(), n, 0.0);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* data = channels[ch] + start;
            for (int i = 0; i < n; ++i)
                work[(std::size_t) i] += data[i];
        }
        for (int i = 0; i < n; ++i)
        {
            const double x = work[(std::size_t) i] / channelCount;
            ms = ms * (1.0 - rmsCoeff) + rmsCoeff * (x * x);
            work[(std::size_t) i] = ms;
        }

        for (int i = 0; i < n; ++i)
        {
            const double m = work[(std::size_t) i];
            work[(std::size_t) i] = m > belowKneeMeanSquare ? targetReductionDb(levelDb(m)) : 0.0;
        }

        // The gain follows the reduction step by step, from an exact value at every chunk.
        double gain = reductionGain(reduction);
        for (int i = 0; i < n; ++i)
        {
            const double next = smoothReductionDb(reduction, work[(std::size_t) i]);
            gain = followGain(gain, next - reduction, next);
            reduction = next;
            // Reductions of 100 dB and more silence the signal.
            gains[(std::size_t) i] = (float) ((next >= -minimumDb ? 0.0 : gain) * compMakeupGain);
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* data = channels[ch] + start;
            for (int i = 0; i < n; ++i)
                data[i] *= gains[(std::size_t) i];
        }
    }

    meanSquare = ms;
    gainReductionDb = reduction;
}

} // namespace tarnwick
