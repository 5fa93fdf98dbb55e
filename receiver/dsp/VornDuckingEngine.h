#pragma once

#include "receiver/dsp/DuckingEnvelope.h"
#include "receiver/dsp/DuckingSettings.h"
#include "receiver/dsp/EqCarve.h"

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick::vorn
{

// The VORN Receiver's envelope and gain computer: the attack ramp has a knee above 70 ms, the
// envelope buffer holds at least 8192 samples, the EQ carve runs between envelope and gain, and
// the meters are derived from the envelope's peak.
class DuckingEngine
{
public:
    static constexpr int minimumEnvelopeSize = 8192;

    DuckingEngine();

    // From prepareToPlay, before updateDuckingParameters and reset. Allocates.
    void prepare(double sampleRate, int maximumBlockSize);

    // Copies the parameters in. Cheap and allocation-free: call it on the audio thread
    // whenever a parameter changed, and once after prepare.
    void updateDuckingParameters(const DuckingSettings& settings,
                                 const CarveSettings& carveSettings) noexcept;

    // One block: envelope from the block's side-chain level, carve, then gain on every channel.
    // Samples beyond the envelope buffer's length are left as they are.
    void process(float level, juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Envelope, carve filters and meters back to rest (bypass, prepareToPlay).
    void reset() noexcept;

    // For the editor: reduction and carve cut in dB at the last block's envelope peak.
    float getMeterReductionDb() const noexcept { return meterReductionDb.load(); }
    float getMeterCarveDb() const noexcept { return meterCarveDb.load(); }

    float getGainScaleDb() const noexcept { return gainScaleDb; }
    const DuckingEnvelope& getEnvelope() const noexcept { return envelope; }
    const EqCarve& getCarve() const noexcept { return carve; }

private:
    DuckingEnvelope envelope;
    EqCarve carve;
    float gainScaleDb = 0.0f;
    std::atomic<float> meterReductionDb{0.0f};
    std::atomic<float> meterCarveDb{0.0f};
};

} // namespace tarnwick::vorn
