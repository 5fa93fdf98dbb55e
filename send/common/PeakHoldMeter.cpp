/*
 * Holds each block's peak on the audio thread and publishes it through a relaxed atomic for the
 * editor; update raises the hold or lets it fall by a factor cached per block length.
 */
#include "send/common/PeakHoldMeter.h"

#include <cmath>

namespace tarnwick
{

void PeakHoldMeter::prepare(double sampleRate) noexcept
{
    inputPeakHold = 0.0f;
    meterSampleRate = sampleRate;
    decayBlockSize = 0;
    decayPerBlock = 1.0f;
}

void PeakHoldMeter::update(float blockPeak, int numSamples) noexcept
{
    if (blockPeak > inputPeakHold)
        inputPeakHold = blockPeak;
    else if (meterSampleRate > 0.0 && numSamples > 0)
    {
        // The factor depends only on the block length; recompute it when that changes.
        if (numSamples != decayBlockSize)
        {
            decayBlockSize = numSamples;
            // Amplitude factor for 20 dB per second: 512 samples at 48 kHz last 0.0107 s, so each
            // block multiplies the hold by 10^-0.0107, about 0.976.
            decayPerBlock = (float) std::pow(10.0, (numSamples / meterSampleRate) * -20.0 / 20.0);
        }
        inputPeakHold *= decayPerBlock;
        if (inputPeakHold < floor)
            inputPeakHold = 0.0f;
    }
    inputLevel.store(inputPeakHold, std::memory_order_relaxed);
}

} // namespace tarnwick
