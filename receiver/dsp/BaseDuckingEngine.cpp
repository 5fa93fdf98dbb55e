#include "receiver/dsp/BaseDuckingEngine.h"

#include "receiver/dsp/DuckingGain.h"
#include "receiver/dsp/RampTimes.h"
#include "send/common/FiniteAudio.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::base
{

namespace
{
// The largest magnitude of the first n samples over every channel; a NaN or an infinity that
// a faulty plug-in upstream passed on counts as silence, so the meter reads the audio around it.
float finiteMagnitude(const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    float magnitude = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        magnitude = std::max(magnitude, finitePeak(buffer.getReadPointer(ch), n));
    return magnitude;
}
} // namespace

float measuredReductionDb(float before, float after) noexcept
{
    if (!(before > 0.0f))
        return 0.0f;
    const float ratio = after / before;
    const float r = ratio > 0.0f ? std::max(20.0f * std::log10(ratio), -100.0f) : -100.0f;
    return std::abs(r);
}

DuckingEngine::DuckingEngine() : envelope(&mapAttackTime, 0) {}

void DuckingEngine::prepare(double sampleRate, int maximumBlockSize)
{
    envelope.prepare(sampleRate, maximumBlockSize);
    meterReductionDb.store(0.0f);
}

void DuckingEngine::updateDuckingParameters(const DuckingSettings& settings) noexcept
{
    gainScaleDb = -settings.amountDb;
    envelope.setParameters(settings);
}

void DuckingEngine::process(float level, juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto block = envelope.render(level, std::min(numSamples, buffer.getNumSamples()));
    const int n = block.numSamples;

    const float before = finiteMagnitude(buffer, n);
    applyDuckingGain(buffer, block.samples, n, gainScaleDb);
    const float after = finiteMagnitude(buffer, n);

    meterReductionDb.store(measuredReductionDb(before, after));
}

void DuckingEngine::reset() noexcept
{
    envelope.reset();
    meterReductionDb.store(0.0f);
}

} // namespace tarnwick::base
