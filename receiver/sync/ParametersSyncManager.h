#pragma once

#include "bus/SharedMemoryBlock.h"
#include "receiver/sync/SyncEditions.h"
#include "receiver/sync/TimerHelper.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace tarnwick
{

/**
    One Receiver's side of parameter sync: while its sync switch is on, a user
    change of a synced parameter writes all synced values into the edition's
    shared block, and a 500 ms poll applies what other Receivers of the edition
    published, provided both sides ran audio within two seconds of each other.

    An instance publishes only once it has processed audio since sync was
    switched on, never while the host renders offline, and never for values it
    has just taken from the block. What was published before it joined is
    never applied.

    Owned by the processor, declared after its parameter tree. The processor
    calls setSyncEnabled() at construction, from its listener for
    "sync_enabled" and after restoring state; countAudioBlock() in every
    processBlock; setNonRealtime() in prepareToPlay. The editor reads
    isJoined().
*/
template <typename Edition>
class ParametersSyncManager : public juce::AudioProcessorValueTreeState::Listener
{
public:
    using Block = typename Edition::Block;
    using Record = ParamSyncRecord<Edition::syncedIds.size()>;
    static constexpr std::size_t numValues = Edition::syncedIds.size();

    static constexpr int pollIntervalMs = 500;
    /** How soon a sync switch requested off the message thread takes effect. */
    static constexpr int requestIntervalMs = 100;
    static constexpr std::int64_t activityWindowMs = 2000;
    /** How long polls must see the same claim before it counts as abandoned.
        By time, not by polls: a tight loop of polls would otherwise take a
        writer that is merely descheduled for dead. */
    static constexpr juce::uint32 staleClaimMs = 1000;
    /** Normalised difference below which an applied value is left alone. */
    static constexpr float applyTolerance = 0.001f;

    explicit ParametersSyncManager(juce::AudioProcessorValueTreeState& parameterTree,
                                   const juce::String& blockName = Edition::blockName);
    ~ParametersSyncManager() override;

    ParametersSyncManager(const ParametersSyncManager&) = delete;
    ParametersSyncManager& operator=(const ParametersSyncManager&) = delete;

    /** Joins or leaves. Any thread: on the message thread it takes effect at
        once; elsewhere (host automation on the audio thread) it only records
        the request, without allocating or locking, and the message thread
        carries it out within requestIntervalMs. */
    void setSyncEnabled(bool on);

    /** Audio thread, once per processed block: how the manager sees that
        audio runs. */
    void countAudioBlock() noexcept { audioBlocks.fetch_add(1, std::memory_order_relaxed); }

    /** prepareToPlay: while the host renders offline nothing is published or
        applied. */
    void setNonRealtime(bool isNonRealtime) noexcept { nonRealtime.store(isNonRealtime); }

    /** Audio has been seen since sync was switched on (the editor shows it). */
    bool isJoined() const noexcept { return joined.load(); }
    /** The switch as carried out, not merely requested. */
    bool isSyncEnabled() const noexcept { return enabled.load(); }
    bool isMapped() const noexcept { return syncBlock != nullptr; }
    std::uint32_t getWriterToken() const noexcept { return writerToken; }
    /** The change counter this instance last published or consumed. */
    std::int32_t getLastSeenCounter() const noexcept { return lastSeenCounter.load(); }

    /** The publish trigger; runs on whichever thread changed the parameter. */
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    /** One tick of the poll timer (message thread): retries a publish that
        found the block claimed, then applies a new complete publish of
        another Receiver. Public so that tests can step it. */
    void poll();

private:
    void carryOutRequest();
    void switchSync(bool on);
    void addListeners();
    void removeListeners();
    void refreshActiveAt() noexcept;
    void publishValues() noexcept;
    void watchClaim(std::int32_t claimedCounter) noexcept;
    void applyValues(const Record& record);
    static float readPlainValue(const juce::RangedAudioParameter* parameter) noexcept;
    static void applyValue(juce::RangedAudioParameter* parameter, float plainValue);
    static bool isSyncedId(const juce::String& parameterID) noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    SharedMemoryBlock block;
    const std::uint32_t writerToken;
    Block* syncBlock = nullptr;
    std::unique_ptr<TimerHelper> pollTimer;
    std::unique_ptr<TimerHelper> requestTimer;

    // Shared between the audio thread (automation, block count) and the
    // message thread.
    std::atomic<std::int32_t> audioBlocks{0};
    std::atomic<std::int32_t> blocksAtLastCheck{0};
    std::atomic<std::int64_t> activeAtMs{0};
    std::atomic<bool> joined{false};
    std::atomic<bool> enabled{false};
    std::atomic<bool> requestedEnabled{false};
    std::atomic<bool> applying{false};
    std::atomic<bool> publishPending{false};
    std::atomic<std::int32_t> lastSeenCounter{0};
    std::atomic<bool> nonRealtime{false};

    std::array<juce::RangedAudioParameter*, numValues> syncedParameters{};

    // Message thread only: the claim the poll has been watching, and since when.
    bool watchingClaim = false;
    std::int32_t watchedClaim = 0;
    juce::uint32 watchedSinceMs = 0;
};

using VornParametersSyncManager = ParametersSyncManager<VornSyncEdition>;
using BaseParametersSyncManager = ParametersSyncManager<BaseSyncEdition>;

extern template class ParametersSyncManager<VornSyncEdition>;
extern template class ParametersSyncManager<BaseSyncEdition>;

} // namespace tarnwick
