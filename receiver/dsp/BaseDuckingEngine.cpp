#include "receiver/dsp/BaseDuckingEngine.h"

#include "receiver/dsp/DuckingGain.h"
#include "receiver/dsp/RampTimes.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::base
{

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

    const float before = n > 0 ? buffer.getMagnitude(0, n) : 0.0f;
    applyDuckingGain(buffer, block.samples, n, gainScaleDb);
    const float after = n > 0 ? buffer.getMagnitude(0, n) : 0.0f;

    meterReductionDb.store(measuredReductionDb(before, after));
}

void DuckingEngine::reset() noexcept
{
    envelope.reset();
    meterReductionDb.store(0.0f);
}

} // namespace tarnwick::base
