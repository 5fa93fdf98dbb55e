/*
 * Maps a named shared segment that every processor opens. One instance clears its registry and
 * slot rings, while the others wait until it marks the segment ready. Sends then publish one level
 * event per block into slot rings under a sequence lock. They also announce their sample rate in
 * every slot. The two mask helpers turn a bus choice or a receive channel into the slots to write
 * or read.
 */
#include "bus/SharedAudioBus.h"

#include "bus/SharedAtomics.h"

#include <algorithm>

namespace tarnwick
{
namespace
{
// Each wait sleeps 1 ms, so a stalled preparer holds others back about half a second at most.
constexpr int maxInitWaits = 500;
}

SharedAudioBus::SharedAudioBus(const juce::String& suffix)
{
    block.openOrCreate(suffix, busSizeBytes);
    attach();
}

void SharedAudioBus::attach()
{
    header = nullptr;
    // Without a mapping, header stays null and every operation does nothing.
    if (block.view() == nullptr)
        return;

    auto* segment = reinterpret_cast<BusSegment*>(block.view());
    auto initState = shared(segment->header.initState);

    auto expected = static_cast<std::int32_t>(BusInitState::fresh);
    // Only the instance that moves the state from fresh to initialising clears the segment, so the
    // clearing happens once however many instances attach at the same moment.
    if (initState.compare_exchange_strong(expected,
                                          static_cast<std::int32_t>(BusInitState::initialising),
                                          std::memory_order_acq_rel))
    {
        prepared = true;
        for (auto& entry : segment->registry)
        {
            storeRelaxed(entry.instanceId, std::uint64_t{0});
            storeRelaxed(entry.role, 0);
            storeRelaxed(entry.lookaheadMs, 0);
            storeRelaxed(entry.activeSinceMs, std::int64_t{0});
            storeRelaxed(entry.lastProcessMs, std::int64_t{0});
            storeRelaxed(entry.lastSeenMs, std::int64_t{0});
        }
        for (auto& slot : segment->slots)
        {
            storeRelaxed(slot.writeCount, std::uint64_t{0});
            storeRelaxed(slot.sampleRate, 0.0);
            for (auto& event : slot.events)
            {
                storeRelaxed(event.sequence, std::uint64_t{0});
                storeRelaxed(event.timelineSample, noTimeline);
                storeRelaxed(event.numSamples, 0);
                storeRelaxed(event.peak[0], 0.0f);
                storeRelaxed(event.peak[1], 0.0f);
            }
        }
        // The magic and all cleared fields are stored before the release store of ready, so a
        // waiter that acquires ready sees them.
        storeRelaxed(segment->header.busMagic, busMagicValue);
        initState.store(static_cast<std::int32_t>(BusInitState::ready), std::memory_order_release);
    }
    else
    {
        // Another instance prepares it. One that died half-way leaves the state
        // at 1: after the last wait we go on with the segment as found.
        for (int waits = 0; initState.load(std::memory_order_acquire) !=
                                static_cast<std::int32_t>(BusInitState::ready) &&
                            waits < maxInitWaits;
             ++waits)
            juce::Thread::sleep(1);
    }

    // Set even after the waits time out, so a half-prepared segment is still used.
    header = segment;
    armAllCursors();
}

InstanceEntry* SharedAudioBus::registryEntries() const noexcept
{
    return header != nullptr ? header->registry : nullptr;
}

BusSlot& SharedAudioBus::slotAt(int slot) const noexcept
{
    // The index is not checked here; publishLevelEvent checks it before calling.
    return header->slots[slot];
}

void SharedAudioBus::publishLevelEvent(int slot, std::int64_t timelineSample,
                                       std::int32_t numSamples, float peak0, float peak1) noexcept
{
    if (header == nullptr || slot < 0 || slot >= numSlots)
        return;

    auto& ring = slotAt(slot);
    // fetch_add hands each writer its own number n, and event n lands in record n modulo
    // eventsPerSlot. Its sequence goes 2n+1 while in flux, then 2n+2: for n = 5, 11 and then 12. A
    // reader can therefore tell which event a record holds and whether it is complete.
    const auto n = shared(ring.writeCount).fetch_add(1, std::memory_order_acq_rel);
    auto& event = ring.events[n % eventsPerSlot];

    // Sequence lock: odd while the payload is in flux, the matching even value
    // once it is complete. Release on every payload store keeps the odd value
    // visible before any of them (a fence would do the same, but sanitizers do
    // not model fences).
    shared(event.sequence).store(2 * n + 1, std::memory_order_relaxed);
    shared(event.timelineSample).store(timelineSample, std::memory_order_release);
    shared(event.numSamples).store(numSamples, std::memory_order_release);
    shared(event.peak[0]).store(peak0, std::memory_order_release);
    shared(event.peak[1]).store(peak1, std::memory_order_release);
    shared(event.sequence).store(2 * n + 2, std::memory_order_release);
}

void SharedAudioBus::announceSampleRate(double rate) noexcept
{
    if (header == nullptr)
        return;
    for (auto& slot : header->slots)
        shared(slot.sampleRate).exchange(rate, std::memory_order_acq_rel);
}

double SharedAudioBus::announcedSampleRate() const noexcept
{
    if (header == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    return shared(header->slots[0].sampleRate).load(std::memory_order_acquire);
}

SlotMask sendSlotsFor(int busChoice) noexcept
{
    // Bus b owns slots 4b to 4b+3: bus 2 gives slots 8, 9, 10 and 11.
    busChoice = std::clamp(busChoice, 0, 3);
    SlotMask mask{};
    for (int i = 0; i < 4; ++i)
        mask[(size_t) (4 * busChoice + i)] = true;
    return mask;
}

SlotMask receiverSlotsFor(int receiveChoice) noexcept
{
    // Channel r takes slot r of each bus: r = 1 gives slots 1, 5, 9 and 13.
    receiveChoice = std::clamp(receiveChoice, 0, 3);
    SlotMask mask{};
    for (int i = 0; i < 4; ++i)
        mask[(size_t) (receiveChoice + 4 * i)] = true;
    return mask;
}

} // namespace tarnwick
