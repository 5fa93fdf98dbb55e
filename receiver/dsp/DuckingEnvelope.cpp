/*
 * Turns each block's side-chain level into a per-sample envelope: render retargets the ramp
 * against the threshold, steps it once per sample, smooths each step and writes it into a buffer
 * sized by prepare. Ramp lengths come from the edition's mapping and are re-derived whenever the
 * rate or the times change.
 */
#include "receiver/dsp/DuckingEnvelope.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{

DuckingEnvelope::DuckingEnvelope(RampMapping mapping, int minimumSize)
    : rampMapping(mapping), minimumBufferSize(std::max(minimumSize, 0))
{
    // Maps the default times at the fallback rate, so the ramp has lengths even before prepare.
    mapRamps();
}

void DuckingEnvelope::prepare(double newSampleRate, int maximumBlockSize)
{
    sampleRate = usableSampleRate(newSampleRate);
    smoother.setCoefficient(EnvelopeSmoother::coefficientFor(sampleRate));
    mapRamps();

    // E.g. block 512 and minimum 0 give 512 samples; the buffer is resized only when that size
    // changes.
    const int size = std::max({maximumBlockSize, minimumBufferSize, 0});
    if (size != envelopeBuffer.getNumSamples())
        envelopeBuffer.setSize(1, size);
}

void DuckingEnvelope::setParameters(const DuckingSettings& settings) noexcept
{
    // At -100 dB or below the threshold becomes 0, so any positive level triggers; e.g. -20 dB
    // gives 0.1.
    thresholdLinear =
        settings.thresholdDb > -100.0f ? std::pow(10.0f, settings.thresholdDb * 0.05f) : 0.0f;
    attackSeconds = attackSecondsFor(settings.attackMs);
    releaseSeconds = releaseSecondsFor(settings.releaseMs);
    mapRamps();
}

void DuckingEnvelope::mapRamps() noexcept
{
    ramp.setRampLengths(
        rampMapping(std::max(attackSeconds, 0.0f), std::max(releaseSeconds, 0.0f), sampleRate));
}

DuckingEnvelope::Block DuckingEnvelope::render(float level, int numSamples) noexcept
{
    ramp.trigger(level, thresholdLinear);

    Block block;
    // Before prepare the buffer is empty, so the block has no samples.
    block.numSamples = std::clamp(numSamples, 0, envelopeBuffer.getNumSamples());
    if (block.numSamples == 0)
        return block;

    float* out = envelopeBuffer.getWritePointer(0);
    float peak = 0.0f;
    for (int i = 0; i < block.numSamples; ++i)
    {
        const float value = smoother.process(ramp.next());
        out[i] = value;
        peak = std::max(peak, value);
    }
    block.samples = out;
    block.peak = peak;
    return block;
}

void DuckingEnvelope::reset() noexcept
{
    ramp.reset();
    smoother.reset();
    if (envelopeBuffer.getNumSamples() > 0)
        envelopeBuffer.clear();
}

} // namespace tarnwick
