#pragma once

#include "bus/BusAssignmentManager.h"
#include "bus/BusRegistration.h"
#include "bus/SharedAudioBus.h"
#include "send/common/AlignedLookahead.h"
#include "send/common/AudioActivity.h"
#include "send/common/PeakHoldMeter.h"
#include "send/common/SuiteProcessor.h"

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick
{

/**
    What both Send editions are: a processor that publishes its gated block
    peaks into the four slots of its bus, delays its audio by the lookahead it
    adopts from the Receivers around it, reports that as latency, and keeps an
    input meter. The editions add their own parameters and processing around
    publishAndDelay().
*/
class SendProcessorBase : public SuiteProcessor,
                          public juce::AudioProcessorValueTreeState::Listener,
                          private juce::Timer
{
public:
    ~SendProcessorBase() override;

    /** Often enough that a lookahead is adopted, and a deferred one applied,
        well within 500 ms of the audio stopping. */
    static constexpr int timerIntervalMs = 50;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;

    /** Adopts a lookahead: stored, published in the registry, kept in the
        state; the delay takes it at the next block and the latency is
        reported for it at once. Message thread. */
    void setLookaheadMs(int ms);

    // Read by the editor and by tests ---------------------------------------
    juce::AudioProcessorValueTreeState parameters;
    float getInputLevel() const noexcept { return meter.getLevel(); }
    int getLookaheadMs() const noexcept { return lookaheadMs.load(); }
    const SharedAudioBus& getLevelBus() const noexcept { return levelBus; }
    const BusRegistration& getRegistration() const noexcept { return registration; }
    AudioActivity& getAudioActivity() noexcept { return activity; }
    /** The delay the audio thread applies now, in samples. */
    int getDelaySamples() const noexcept { return lookahead.getDelaySamples(); }

protected:
    /** busSuffix names the level bus; only tests choose another than the real one. */
    SendProcessorBase(juce::AudioProcessorValueTreeState::ParameterLayout layout,
                      const juce::String& busSuffix);

    /** Notes the callback time, beats the registry heartbeat and clears the
        outputs that have no input. First thing of every audio block. */
    void beginBlock(juce::AudioBuffer<float>& buffer) noexcept;

    /** Publishes the block's gated peaks (zeros while `sendBypassed`), delays
        the audio by the lookahead and updates the input meter. Peaks and meter
        take a NaN or an infinity as silence. */
    void publishAndDelay(juce::AudioBuffer<float>& buffer, bool sendBypassed) noexcept;

    /** Hooks for the edition's own state; both run inside prepareToPlay. */
    virtual void prepareProcessing(double sampleRate) { juce::ignoreUnused(sampleRate); }
    virtual void showBypassed() noexcept {}

private:
    void timerCallback() override;
    void adoptCohortLookahead();

    SharedAudioBus levelBus;
    BusAssignmentManager busAssignment;
    juce::AudioParameterChoice* busParameter = nullptr;
    juce::AudioParameterFloat* gateParameter = nullptr;
    PeakHoldMeter meter;
    AlignedLookahead lookahead{*this};
    std::atomic<int> lookaheadMs{0};
    BusRegistration registration;
    AudioActivity activity;
};

namespace sendIds
{
inline constexpr const char* bus = "bus";
inline constexpr const char* gate = "gate";
inline constexpr const char* lookaheadProperty = "lookaheadMs";
} // namespace sendIds

/** The gate's lowest setting, the start of its range; as a threshold it lets
    any sound through, only digital silence stays under it. */
inline constexpr float gateFloorDb = -60.0f;

/** The "gate" parameter both editions share. */
std::unique_ptr<juce::AudioParameterFloat> makeGateParameter();

/** The four-item "bus" choice; the editions differ only in the item prefix. */
std::unique_ptr<juce::AudioParameterChoice> makeBusParameter(const juce::String& itemPrefix);

} // namespace tarnwick
