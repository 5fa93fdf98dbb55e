/*
 * Runs a peak filter on each of the first two channels, its cut following the ducking envelope.
 * prepare builds one coefficient object that both filters share; setParameters only stores values
 * and marks the coefficients stale; applyEqCarve walks the block in 32-sample sub-blocks and
 * redesigns the shared coefficients in place only when the wanted cut has moved. prepare must come
 * first, as applyEqCarve does nothing while there are no coefficients.
 */
#include "receiver/dsp/EqCarve.h"

#include "send/common/FiniteAudio.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{

float EqCarve::clampFrequency(float frequency, double sampleRate) noexcept
{
    // Below 20 Hz the lower bound wins outright; otherwise the upper bound applies, so 30000 Hz at
    // 48 kHz becomes 21600 Hz.
    if (frequency < 20.0f)
        return 20.0f;
    return std::min(0.45f * static_cast<float>(sampleRate), frequency);
}

std::array<float, 6> EqCarve::designCut(double sampleRate, float frequency, float width,
                                        float cutDb) noexcept
{
    // The cut becomes the linear peak gain 10^(-cut/20): 12 dB gives about 0.251, 0 dB gives 1 and
    // a flat filter, and a cut of 100 dB or more gives 0.
    const float gainFactor = -cutDb > -100.0f ? std::pow(10.0f, -cutDb * 0.05f) : 0.0f;
    return juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter(
        sampleRate, clampFrequency(frequency, sampleRate), std::max(width, 0.05f), gainFactor);
}

EqCarve::EqCarve() = default;

void EqCarve::prepare(double newSampleRate)
{
    // A rate of 0 would put the filter at 0 Hz and fill its coefficients with NaN.
    sampleRate = usableSampleRate(newSampleRate);
    // Flat at first, with a cut of 0; the real cut is designed at the first sub-block.
    coefficients =
        new juce::dsp::IIR::Coefficients<float>(designCut(sampleRate, frequency, width, 0.0f));
    for (auto& filter : filters)
    {
        filter.coefficients = coefficients;
        filter.reset();
    }
    // -1 lies more than the tolerance away from any cut of 0 or more, so the next sub-block
    // redesigns the coefficients.
    lastCutDb = -1.0f;
}

void EqCarve::setParameters(const CarveSettings& settings) noexcept
{
    frequency = settings.frequency;
    depth = settings.depth;
    width = settings.width;
    lastCutDb = -1.0f;

    const bool wasEnabled = enabled;
    enabled = settings.enabled;
    if (wasEnabled && !enabled)
        resetCarve();
}

void EqCarve::setCut(float cutDb) noexcept
{
    // Rewritten in place: both filters see the change at once and keep their state.
    *coefficients = designCut(sampleRate, frequency, width, cutDb);
    lastCutDb = cutDb;
}

void EqCarve::applyEqCarve(const float* envelope, juce::AudioBuffer<float>& buffer,
                           int numSamples) noexcept
{
    numSamples = std::min(numSamples, buffer.getNumSamples());
    if (numSamples <= 0 || envelope == nullptr || coefficients == nullptr)
        return;

    // With a mono buffer only channel 0 is filtered, and channels past the second are left as they
    // are.
    const int channels = std::min(buffer.getNumChannels(), static_cast<int>(filters.size()));
    // A NaN or an infinity would stay in the filters and spoil every later sample: the carve
    // takes it as silence.
    for (int ch = 0; ch < channels; ++ch)
        makeStageInput(buffer.getWritePointer(ch), numSamples);

    for (int start = 0; start < numSamples; start += subBlockSize)
    {
        const int end = std::min(start + subBlockSize, numSamples);
        // With 100 samples the sub-blocks are 0..31, 32..63, 64..95 and 96..99. With depth 12 and
        // envelope[31] at 0.5, the first sub-block uses a 6 dB cut.
        const float cut = envelope[end - 1] * depth;
        if (std::abs(cut - lastCutDb) > cutToleranceDb)
            setCut(cut);

        for (int ch = 0; ch < channels; ++ch)
        {
            float* data = buffer.getWritePointer(ch, start);
            juce::dsp::AudioBlock<float> block(&data, 1, static_cast<size_t>(end - start));
            filters[static_cast<std::size_t>(ch)].process(
                juce::dsp::ProcessContextReplacing<float>(block));
        }
    }
}

void EqCarve::resetCarve() noexcept
{
    for (auto& filter : filters)
        filter.reset();
    lastCutDb = -1.0f;
}

} // namespace tarnwick
