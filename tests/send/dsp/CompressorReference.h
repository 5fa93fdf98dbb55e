/*
 * A double-precision reference for the trigger compressor, computed sample by sample so tests can
 * compare the real one against it. CompressorTimes holds four time constants, which the
 * constructor turns into one-pole coefficients for the given sample rate; a test may pass other
 * times. For each sample, process averages the channels to mono and smooths its square. It turns
 * that into a level in dB, derives a soft-knee gain-reduction target and moves the reduction
 * towards it with attack or blended release. It then scales every channel by the resulting gain
 * and the makeup. meanSquare and gainReductionDb are public and carry over between calls, so
 * consecutive blocks continue one signal.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwick::test
{

// The compressor's four time constants in seconds, so that a test can also build the faulty
// variants a weaker comparison would let through.
struct CompressorTimes
{
    double detector = 0.03;
    double attack = 0.01;
    double releaseFast = 0.1;
    double releaseSlow = 0.4;
};

// The trigger compressor written out sample by sample in double precision, straight from its
// formulas and independent of the code under test.
class ReferenceCompressor
{
public:
    explicit ReferenceCompressor(double sampleRate, CompressorTimes times = {})
        : rmsCoeff(coefficient(sampleRate, times.detector)),
          attackCoeff(coefficient(sampleRate, times.attack)),
          releaseFastCoeff(coefficient(sampleRate, times.releaseFast)),
          releaseSlowCoeff(coefficient(sampleRate, times.releaseSlow))
    {
    }

    // Compresses `input` with the block's settings; returns the output of every channel, one
    // vector per channel.
    std::vector<std::vector<double>> process(const juce::AudioBuffer<float>& input,
                                             double threshold, double makeupDb, bool limit)
    {
        // Maps threshold from 0 to 100 onto -3 dB to -50 dB; for example 40 gives -3 - 18.8 =
        // -21.8 dB.
        const double thresholdDb = -3.0 - threshold * 0.01 * 47.0;
        const double kneeDb = 8.0;
        const double ratio = limit ? 10.0 : 2.618;
        // A makeup of -100 dB or less counts as silence and gives a gain of 0 instead of a tiny
        // value.
        const double makeup = makeupDb <= -100.0 ? 0.0 : std::pow(10.0, makeupDb / 20.0);

        const int channels = input.getNumChannels();
        std::vector<std::vector<double>> output(
            (std::size_t) channels, std::vector<double>((std::size_t) input.getNumSamples()));
        // With no channels it returns at once, before the mono average would divide by zero.
        if (channels == 0)
            return output;

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            double x = 0.0;
            for (int c = 0; c < channels; ++c)
                x += input.getSample(c, i);
            x /= channels;

            // A one-pole smoother: each sample moves the mean square a fraction rmsCoeff of the
            // way towards the new squared value.
            meanSquare += (x * x - meanSquare) * rmsCoeff;
            // The offsets keep the logarithm finite on silence: sqrt(1e-12) is 1e-6, which reads
            // about -120 dB and is then clamped to -100.
            const double argument = std::sqrt(meanSquare + 1e-12) + 1e-9;
            const double level =
                argument > 0.0 ? std::max(-100.0, 20.0 * std::log10(argument)) : -100.0;

            const double over = level - thresholdDb;
            const double half = kneeDb / 2.0;
            const double slope = 1.0 - 1.0 / ratio;
            double target = 0.0;
            // The knee is 8 dB wide and centred on the threshold. At 2.618:1 the slope is about
            // 0.618, so over = 0 gives 0.618 × 16 / 16 ≈ 0.62 dB, and over = 4 gives 0.618 × 64 /
            // 16 = 2.47 dB, which equals slope × over, so the curve is continuous.
            if (over > half)
                target = slope * over;
            else if (over > -half)
                target = slope * (over + half) * (over + half) / (2.0 * kneeDb);

            if (target > gainReductionDb)
            {
                gainReductionDb += (target - gainReductionDb) * attackCoeff;
            }
            else
            {
                // The blend is 0 when the reduction equals the target and reaches 1 once it is 6
                // dB or more above it. The release coefficient therefore slides from the fast one
                // to the slow one as the gap grows.
                const double blend = std::clamp((gainReductionDb - target) / 6.0, 0.0, 1.0);
                const double release =
                    releaseFastCoeff + (releaseSlowCoeff - releaseFastCoeff) * blend;
                gainReductionDb += release * (target - gainReductionDb);
            }

            // The gain is 0 only for 100 dB of reduction or more; otherwise it is the reduction
            // turned into a linear factor.
            const double gain =
                -gainReductionDb <= -100.0 ? 0.0 : std::pow(10.0, -gainReductionDb / 20.0);
            for (int c = 0; c < channels; ++c)
                output[(std::size_t) c][(std::size_t) i] = input.getSample(c, i) * gain * makeup;
        }
        return output;
    }

    double meanSquare = 0.0;
    double gainReductionDb = 0.0;

private:
    // For example 48 kHz and 0.01 s give 1 - exp(-1/480), about 0.00208.
    static double coefficient(double sampleRate, double seconds)
    {
        return 1.0 - std::exp(-1.0 / (sampleRate * seconds));
    }

    double rmsCoeff, attackCoeff, releaseFastCoeff, releaseSlowCoeff;
};

} // namespace tarnwick::test
