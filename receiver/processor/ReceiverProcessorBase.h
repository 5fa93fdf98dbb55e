#pragma once

#include "bus/BusAssignmentManager.h"
#include "bus/BusRegistration.h"
#include "bus/SharedAudioBus.h"
#include "receiver/dsp/DuckingSettings.h"
#include "receiver/processor/ReceiverSync.h"
#include "receiver/sync/TimerHelper.h"
#include "send/common/AlignedLookahead.h"
#include "send/common/AudioActivity.h"
#include "send/common/SuiteProcessor.h"

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick
{

/**
    What both Receiver editions are: a processor that delays its audio by its
    lookahead (reported as latency, and published so the Sends can match it),
    reads the levels the Sends publish on its receive channel, and ducks its
    audio with an envelope. The editions supply the ducking engine, the
    parameter set and the sync block, and differ in the order in which an
    instance joins and leaves the system (see Edition).
*/
class ReceiverProcessorBase : public SuiteProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::AsyncUpdater,
                              private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 1000;
    /** The delay line never holds more than this many of the host's largest blocks. */
    static constexpr int maxLookaheadBlocks = 240;
    /** How soon a lookahead change made off the message thread, or one that
        waited for the audio to stop, is applied. */
    static constexpr int pendingChangePollMs = 50;

    ~ReceiverProcessorBase() override;

    juce::AudioProcessorParameter* getBypassParameter() const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;
    /** The lookahead update: registry at once; delay and latency at once
        unless audio runs, else as soon as it stops. */
    void handleAsyncUpdate() override;

    // Read by the editor and by tests ---------------------------------------
    /** The lookahead the parameter chooses. */
    int getLookaheadMs() const noexcept;
    /** The lookahead this Receiver delays by, reports and advertises: the
        chosen one, or the delay line's cap in whole milliseconds where that is
        shorter (known from the first prepare on). */
    int getAppliedLookaheadMs() const noexcept;
    bool isAudioRunning() const noexcept;
    /** Whether every Send running with this Receiver delays its track by at
        least the lookahead this Receiver applies, so the two tracks stay aligned. */
    bool isLookaheadCovered() const noexcept;
    juce::uint32 getLastAudioTick() const noexcept { return activity.getLastTick(); }
    AudioActivity& getAudioActivity() noexcept { return activity; }
    /** The delay the audio thread applies now, in samples. */
    int getDelaySamples() const noexcept { return lookahead.getDelaySamples(); }
    /** Whether sync is on and this instance has seen audio since (for the editor). */
    bool isSyncJoined() const noexcept { return syncManager->isJoined(); }
    const BusRegistration& getRegistration() const noexcept { return registration; }

    juce::AudioProcessorValueTreeState parameters;

protected:
    /** How an edition differs in the shared parts. */
    struct Edition
    {
        SyncFactory makeSync;
        /** Parameters whose change the next block hands to the engine. */
        juce::StringArray envelopeParameterIds;
        /** The base edition claims its registry entry and starts its timer
            before it takes its default channel and starts listening; on
            teardown it stops listening first. */
        bool registersBeforeListening;
    };

    /** busSuffix names the level bus; only tests choose another than the real one. */
    ReceiverProcessorBase(juce::AudioProcessorValueTreeState::ParameterLayout layout,
                          Edition edition, const juce::String& busSuffix);

    /** The last steps of construction and the first of destruction; the
        edition calls them once its own members exist / still exist. */
    void start();
    void stop();

    /** The envelope parameters both editions have, as they stand now. */
    DuckingSettings readDuckingSettings() const noexcept;

    // The edition's ducking engine ----------------------------------------
    virtual void prepareDucking(double sampleRate, int maximumBlockSize) = 0;
    virtual void updateDuckingParameters() noexcept = 0;
    virtual void resetDucking() noexcept = 0;
    virtual void duckBlock(float level, juce::AudioBuffer<float>& buffer) noexcept = 0;
    /** The side-chain level of each ducked block, for a meter. */
    virtual void showSidechainLevel(float level, int numSamples) noexcept
    {
        juce::ignoreUnused(level, numSamples);
    }
    virtual void clearSidechainLevel() noexcept {}

private:
    void timerCallback() override;
    void listen(bool on);
    void applySyncSwitch();
    void applyLookaheadWhenIdle();

    Edition edition;
    juce::AudioParameterFloat* attackParameter = nullptr;
    juce::AudioParameterFloat* releaseParameter = nullptr;
    juce::AudioParameterFloat* amountParameter = nullptr;
    juce::AudioParameterFloat* thresholdParameter = nullptr;
    juce::AudioParameterChoice* receiverParameter = nullptr;
    juce::AudioParameterBool* syncEnabledParameter = nullptr;
    juce::AudioParameterBool* bypassParameter = nullptr;
    juce::AudioParameterChoice* lookaheadParameter = nullptr;

    SharedAudioBus levelBus;
    AlignedLookahead lookahead{*this};
    // The delay line's cap in whole milliseconds at the prepared rate and
    // block size; until the first prepare, no cap.
    std::atomic<int> lookaheadLimitMs{BusRegistration::maxLookaheadMs};
    BusRegistration registration;
    AudioActivity activity;
    BusAssignmentManager receiverAssignment{BusAssignmentManager::receiverCounterSuffix};
    std::unique_ptr<ReceiverSync> syncManager;
    // A lookahead change made off the message thread (a host may deliver one
    // with the audio): posting the update there would lock, so the message
    // thread picks it up instead.
    std::atomic<bool> lookaheadChangePending{false};
    TimerHelper pendingChangePoll{[this]
                                  {
                                      if (lookaheadChangePending.exchange(false))
                                          handleAsyncUpdate();
                                      applyLookaheadWhenIdle();
                                  }};
    int lastReceiveChannel = -1;
    std::atomic<bool> parametersDirty{false};
    bool started = false;
};

} // namespace tarnwick
