#pragma once

#include "receiver/dsp/DuckingEnvelope.h"
#include "receiver/dsp/DuckingSettings.h"

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick::base
{

// The base Receiver's envelope and gain computer: the attack ramp is a fixed multiple of the
// attack at every setting, the envelope buffer holds exactly the largest block, there is no
// carve, and the meter measures the reduction from the audio itself.
class DuckingEngine
{
public:
    DuckingEngine();

    // From prepareToPlay, before updateDuckingParameters and reset. Allocates.
    void prepare(double sampleRate, int maximumBlockSize);

    // Copies the parameters in; allocation-free.
    void updateDuckingParameters(const DuckingSettings& settings) noexcept;

    // One block: envelope from the block's side-chain level, then gain on every channel.
    // Samples beyond the envelope buffer's length are left as they are.
    void process(float level, juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Envelope and meter back to rest (bypass, prepareToPlay).
    void reset() noexcept;

    // For the editor: how far the block's loudest sample came down, in dB (never negative);
    // 0 for a silent block.
    float getMeterReductionDb() const noexcept { return meterReductionDb.load(); }

    float getGainScaleDb() const noexcept { return gainScaleDb; }
    const DuckingEnvelope& getEnvelope() const noexcept { return envelope; }

private:
    DuckingEnvelope envelope;
    float gainScaleDb = 0.0f;
    std::atomic<float> meterReductionDb{0.0f};
};

// The reduction the base meter shows for a block whose magnitude went from before to after.
float measuredReductionDb(float before, float after) noexcept;

} // namespace tarnwick::base
