/*
 * Runs the VORN Receiver's chain for each block. The envelope renders a gain curve from the
 * side-chain level, the carve filters channels 0 and 1 with it, applyDuckingGain scales the buffer
 * by it, and both meters are set from the curve's peak.
 */
#include "receiver/dsp/VornDuckingEngine.h"

#include "receiver/dsp/DuckingGain.h"
#include "receiver/dsp/RampTimes.h"

#include <cmath>

namespace tarnwick::vorn
{

// Written unqualified inside tarnwick::vorn, mapAttackTime names the vorn mapping, the one with
// the knee.
DuckingEngine::DuckingEngine() : envelope(&mapAttackTime, minimumEnvelopeSize) {}

void DuckingEngine::prepare(double sampleRate, int maximumBlockSize)
{
    envelope.prepare(sampleRate, maximumBlockSize);
    meterReductionDb.store(0.0f);
    meterCarveDb.store(0.0f);
    carve.prepare(sampleRate);
}

void DuckingEngine::updateDuckingParameters(const DuckingSettings& settings,
                                            const CarveSettings& carveSettings) noexcept
{
    gainScaleDb = -settings.amountDb;
    envelope.setParameters(settings);
    carve.setParameters(carveSettings);
}

void DuckingEngine::process(float level, juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto block = envelope.render(level, std::min(numSamples, buffer.getNumSamples()));

    if (carve.isEnabled() && carve.isReady())
        carve.applyEqCarve(block.samples, buffer, block.numSamples);

    applyDuckingGain(buffer, block.samples, block.numSamples, gainScaleDb);

    // With an amount of 15 dB and a peak of 0.6, the reduction meter reads 9 dB; with a depth of
    // 12, the carve meter reads 7.2 dB.
    meterReductionDb.store(std::abs(gainScaleDb) * block.peak);
    meterCarveDb.store(carve.isEnabled() ? block.peak * carve.getDepth() : 0.0f);
}

void DuckingEngine::reset() noexcept
{
    envelope.reset();
    meterReductionDb.store(0.0f);
    meterCarveDb.store(0.0f);
    carve.resetCarve();
}

} // namespace tarnwick::vorn
