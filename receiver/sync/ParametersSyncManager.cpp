/*
 * Implements one Receiver's side of parameter sync over the shared ParamSyncBlock. The constructor
 * maps the block and starts the request timer. switchSync attaches the parameter listeners and the
 * poll timer. A listener call leads to publishValues, and each poll reads the block and may apply
 * another instance's publish. The block and the atomics are touched from both the audio and the
 * message thread. lastSeenCounter holds every counter this instance published or consumed, so a
 * publish is never applied twice and its own publish never comes back.
 */
#include "receiver/sync/ParametersSyncManager.h"

#include "receiver/sync/MessageThread.h"

#include <cmath>
#include <unistd.h>

namespace tarnwick
{

namespace
{
// Tells this instance's publishes from every other's, in this process and in
// others: the clock, the instance's ordinal and the process id, mixed.
std::uint32_t makeWriterToken()
{
    // Counts the instances made in this process, so two managers constructed within one clock tick
    // still get different ordinals.
    static std::atomic<std::uint32_t> constructed{0};
    const std::uint64_t ordinal = constructed.fetch_add(1) + 1;

    // Clock ticks, ordinal and process id are spread over different bit ranges and then mixed, so
    // a change in any of them changes many bits of the token.
    auto x = static_cast<std::uint64_t>(juce::Time::getHighResolutionTicks());
    x ^= ordinal << 40;
    x ^= static_cast<std::uint64_t>(::getpid()) << 20;
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;

    // Folds the 64-bit mix to 32 bits and maps 0 to 1, so no token equals the writerToken of a
    // fresh zero-filled block.
    const auto token = static_cast<std::uint32_t>(x ^ (x >> 32));
    return token == 0 ? 1 : token;
}

// The block is memory that other processes write, so even a read from a const reference goes
// through shared() with an acquire load.
std::int32_t loadCounter(const std::int32_t& counter) noexcept
{
    return shared(const_cast<std::int32_t&>(counter)).load(std::memory_order_acquire);
}
} // namespace

template <typename Edition>
ParametersSyncManager<Edition>::ParametersSyncManager(
    juce::AudioProcessorValueTreeState& parameterTree, const juce::String& blockName)
    : parameters(parameterTree), writerToken(makeWriterToken())
{
    // If view() gives null, the manager stays unmapped: no parameters are looked up, no poll timer
    // exists, and publishValues and poll return early.
    block.openOrCreate(blockName, static_cast<std::int32_t>(sizeof(Block)));
    syncBlock = reinterpret_cast<Block*>(block.view());

    if (syncBlock != nullptr)
    {
        for (std::size_t k = 0; k < numValues; ++k)
            syncedParameters[k] = parameters.getParameter(Edition::syncedIds[k]);
        // Starts from the value that any claim in progress will end at, so a publish made earlier
        // or one being written right now is never applied.
        lastSeenCounter.store(paramSync::settled(loadCounter(syncBlock->changeCounter)));
        pollTimer = std::make_unique<TimerHelper>([this] { poll(); });
    }

    // Runs from construction, mapped or not, so a switch recorded off the message thread is
    // carried out within requestIntervalMs.
    requestTimer = std::make_unique<TimerHelper>([this] { carryOutRequest(); });
    requestTimer->startTimer(requestIntervalMs);
}

template <typename Edition> ParametersSyncManager<Edition>::~ParametersSyncManager()
{
    // Callbacks are emptied before the timers stop, so a tick already due runs nothing on a
    // manager being destroyed.
    for (auto* timer : {pollTimer.get(), requestTimer.get()})
    {
        if (timer != nullptr)
        {
            timer->setCallback({});
            timer->stopTimer();
        }
    }
    // The listeners exist only while enabled is set, so this is the only case where they must be
    // removed.
    if (enabled.load())
    {
        removeListeners();
        enabled.store(false);
    }
    pollTimer.reset();
    requestTimer.reset();
    syncBlock = nullptr;
    block.close();
}

template <typename Edition> void ParametersSyncManager<Edition>::setSyncEnabled(bool on)
{
    requestedEnabled.store(on);
    if (isMessageThreadWithoutLock())
        carryOutRequest();
}

template <typename Edition> void ParametersSyncManager<Edition>::carryOutRequest()
{
    // Runs every requestIntervalMs; switchSync returns at once when the request already matches
    // the state.
    switchSync(requestedEnabled.load());
}

template <typename Edition> void ParametersSyncManager<Edition>::switchSync(bool on)
{
    if (on == enabled.load())
        return;

    // A pending retry and a watched claim belong to the previous session, so every switch drops
    // them.
    enabled.store(on);
    publishPending.store(false);
    watchingClaim = false;

    if (!on)
    {
        removeListeners();
        if (pollTimer != nullptr)
            pollTimer->stopTimer();
        return;
    }

    // activeAtMs 0 blocks publishing until the block count moves past the value noted here.
    // Example: count 40 at the join; a later check sees 41, so the instance counts as active and
    // joined.
    activeAtMs.store(0);
    blocksAtLastCheck.store(audioBlocks.load());
    joined.store(false);
    if (syncBlock != nullptr)
        lastSeenCounter.store(paramSync::settled(loadCounter(syncBlock->changeCounter)));
    addListeners();
    if (pollTimer != nullptr)
        pollTimer->startTimer(pollIntervalMs);
}

template <typename Edition> void ParametersSyncManager<Edition>::addListeners()
{
    for (const auto* id : Edition::syncedIds)
        if (parameters.getParameter(id) != nullptr)
            parameters.addParameterListener(id, this);
}

template <typename Edition> void ParametersSyncManager<Edition>::removeListeners()
{
    for (const auto* id : Edition::syncedIds)
        if (parameters.getParameter(id) != nullptr)
            parameters.removeParameterListener(id, this);
}

template <typename Edition>
bool ParametersSyncManager<Edition>::isSyncedId(const juce::String& parameterID) noexcept
{
    for (const auto* id : Edition::syncedIds)
        if (parameterID == id)
            return true;
    return false;
}

template <typename Edition>
void ParametersSyncManager<Edition>::parameterChanged(const juce::String& parameterID, float)
{
    // Values this instance is applying from the block come back through here;
    // publishing them would echo another Receiver's publish.
    if (!enabled.load() || applying.load() || syncBlock == nullptr || !isSyncedId(parameterID))
        return;
    publishValues();
}

template <typename Edition> void ParametersSyncManager<Edition>::refreshActiveAt() noexcept
{
    const auto blocks = audioBlocks.load(std::memory_order_relaxed);
    if (blocksAtLastCheck.exchange(blocks) != blocks)
    {
        activeAtMs.store(juce::Time::currentTimeMillis());
        joined.store(true);
    }
}

template <typename Edition> void ParametersSyncManager<Edition>::publishValues() noexcept
{
    if (syncBlock == nullptr || nonRealtime.load())
        return;
    // A missing parameter among the first numRequiredForPublish stops the publish. A missing later
    // one (the lookahead) is published as 0 and skipped on apply.
    for (std::size_t k = 0; k < Edition::numRequiredForPublish; ++k)
        if (syncedParameters[k] == nullptr)
            return;

    refreshActiveAt();
    const auto active = activeAtMs.load();
    if (active == 0)
        return; // no audio since sync was switched on

    Record record;
    record.writerToken = writerToken;
    // Every synced value goes into each publish, not only the one that changed, in plain units
    // that each Receiver converts with its own range.
    for (std::size_t k = 0; k < numValues; ++k)
        record.values[k] = readPlainValue(syncedParameters[k]);
    record.publishMs = juce::Time::currentTimeMillis();
    record.publisherActiveMs = active;

    if (const auto released = paramSync::publish(*syncBlock, record))
        lastSeenCounter.store(*released); // never apply the own publish
    else
        publishPending.store(true); // another writer holds the block; the next poll retries
}

template <typename Edition> void ParametersSyncManager<Edition>::poll()
{
    if (!enabled.load() || syncBlock == nullptr)
        return;
    // Activity is refreshed even while offline, so activeAtMs and joined keep following the audio.
    refreshActiveAt();
    if (nonRealtime.load())
        return;

    // Retries once per tick; a second failure sets the flag again in publishValues.
    if (publishPending.exchange(false))
        publishValues();

    std::int32_t counter = 0;
    Record record;
    const auto result = paramSync::read(*syncBlock, counter, record);
    if (result == paramSync::ReadResult::inProgress)
    {
        // An odd counter is watched rather than read again at once; see watchClaim.
        watchClaim(counter);
        return;
    }
    watchingClaim = false;
    // This instance's own publishes stop here, since publishing already stored their counter.
    if (result == paramSync::ReadResult::torn || counter == lastSeenCounter.load())
        return; // a torn copy is retried on the next tick

    // Consumed whether or not it is applied.
    lastSeenCounter.store(counter);

    // The distance counts in either direction. A publisher active 1500 ms before or after this
    // instance is within the 2000 ms window; 2500 ms is not.
    const auto active = activeAtMs.load();
    const auto publisherActive = record.publisherActiveMs;
    // In unsigned arithmetic: the block may hold any bit pattern.
    const auto distanceMs = active > publisherActive
                                ? (std::uint64_t) active - (std::uint64_t) publisherActive
                                : (std::uint64_t) publisherActive - (std::uint64_t) active;
    // Counter 0 is a block nothing was published to, publisherActiveMs 0 marks a voided claim, and
    // active 0 means no audio since joining.
    const bool apply = record.writerToken != writerToken && counter != 0 && active != 0 &&
                       publisherActive != 0 && distanceMs <= (std::uint64_t) activityWindowMs;
    if (apply)
        applyValues(record);
}

template <typename Edition>
void ParametersSyncManager<Edition>::watchClaim(std::int32_t claimedCounter) noexcept
{
    // The unsigned difference stays right when the millisecond counter wraps. Example: claim 7
    // first seen at 10000 and still seen at 11000 is voided and ends at counter 10.
    const auto now = juce::Time::getMillisecondCounter();
    if (!watchingClaim || claimedCounter != watchedClaim)
    {
        watchingClaim = true;
        watchedClaim = claimedCounter;
        watchedSinceMs = now;
        return;
    }
    if (now - watchedSinceMs < staleClaimMs)
        return;

    // Its writer has gone; without this the block would stay claimed for good.
    watchingClaim = false;
    // The voiding publish carries publisherActiveMs 0, and its counter counts as seen here, so no
    // Receiver applies it.
    if (const auto released = paramSync::voidClaim(*syncBlock, claimedCounter, writerToken,
                                                   juce::Time::currentTimeMillis()))
        lastSeenCounter.store(*released);
}

template <typename Edition> void ParametersSyncManager<Edition>::applyValues(const Record& record)
{
    // Set while values go in, so parameterChanged does not publish them back. Restoring the old
    // flag keeps it set if it was already set on entry.
    const bool wasApplying = applying.exchange(true);
    for (std::size_t k = 0; k < numValues; ++k)
        applyValue(syncedParameters[k], record.values[k]);
    applying.store(wasApplying);
}

template <typename Edition>
float ParametersSyncManager<Edition>::readPlainValue(
    const juce::RangedAudioParameter* parameter) noexcept
{
    if (parameter == nullptr)
        return 0.0f;
    const auto& range = parameter->getNormalisableRange();
    // The normalised value is clamped, converted to plain units and snapped to a legal value, so a
    // stepped parameter publishes an exact step.
    return range.snapToLegalValue(
        range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, parameter->getValue())));
}

template <typename Edition>
void ParametersSyncManager<Edition>::applyValue(juce::RangedAudioParameter* parameter,
                                                float plainValue)
{
    // The block is written by other processes: a value that is no number is
    // left out rather than turned into an end of the range.
    if (parameter == nullptr || !std::isfinite(plainValue))
        return;
    // A finite value outside the range is clamped to its nearest end.
    const auto normalised = juce::jlimit(0.0f, 1.0f, parameter->convertTo0to1(plainValue));
    if (std::abs(normalised - parameter->getValue()) <= applyTolerance)
        return;
    // The gesture lets the host record the change like an edit. The listener it triggers is
    // silenced by applying.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalised);
    parameter->endChangeGesture();
}

// Explicit instantiations for both editions, matching the extern declarations in the header.
template class ParametersSyncManager<VornSyncEdition>;
template class ParametersSyncManager<BaseSyncEdition>;

} // namespace tarnwick
