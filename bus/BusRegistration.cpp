/*
 * Keeps an instance's entry in the shared 64-entry registry. A claim takes a free entry or one
 * left stale, stamps the role, lookahead and times, and later heartbeats refresh those times.
 * Every write first goes through ownEntry, which checks that the entry still holds this instance's
 * id. Release clears the entry and frees it.
 */
#include "bus/BusRegistration.h"

#include "bus/SharedAtomics.h"

#include <algorithm>

namespace tarnwick
{
namespace
{
// Mixes the registration's address into its id, so two instances created in
// the same millisecond with the same random draw still differ.
constexpr std::uint64_t addressMix = 0x9E3779B97F4A7C15ull;

std::int32_t clampLookahead(std::int32_t ms)
{
    return std::clamp(ms, 0, BusRegistration::maxLookaheadMs);
}
} // namespace

InstanceSnapshot readInstanceEntry(const InstanceEntry& entry) noexcept
{
    // Each field is loaded on its own, so a snapshot taken during a write may mix old and new
    // values.
    return {loadRelaxed(entry.instanceId),    loadRelaxed(entry.role),
            loadRelaxed(entry.lookaheadMs),   loadRelaxed(entry.activeSinceMs),
            loadRelaxed(entry.lastProcessMs), loadRelaxed(entry.lastSeenMs)};
}

void BusRegistration::claimAsSend(InstanceEntry* registryEntries)
{
    claim(registryEntries, InstanceRole::send, 0);
}

void BusRegistration::claimAsReceiver(InstanceEntry* registryEntries, std::int32_t lookaheadMs)
{
    claim(registryEntries, InstanceRole::receiver, clampLookahead(lookaheadMs));
}

bool BusRegistration::tryClaim(InstanceEntry& entry, std::uint64_t expectedId) noexcept
{
    // Succeeds only while the id still equals expectedId, which is 0 for a free entry or the stale
    // owner for a takeover. If another instance got there first, the call fails and the search
    // goes on.
    return shared(entry.instanceId)
        .compare_exchange_strong(expectedId, instanceId, std::memory_order_acq_rel);
}

void BusRegistration::claim(InstanceEntry* registryEntries, InstanceRole newRole,
                            std::int32_t lookaheadMs)
{
    // Drops any entry held before, so claiming again never holds two entries.
    release();
    entryIndex = -1;
    entries = registryEntries;
    role = newRole;
    if (entries == nullptr)
        return;

    const auto random = (std::uint64_t) juce::Random::getSystemRandom().nextInt64();
    const auto address = (std::uint64_t) reinterpret_cast<std::uintptr_t>(this);
    instanceId = random ^ (std::uint64_t) now() ^ (address * addressMix);
    // 0 marks a free entry, so it can never serve as an id.
    if (instanceId == 0)
        instanceId = 1;

    const auto claimTime = now();

    for (int k = 0; k < numRegistryEntries && entryIndex < 0; ++k)
        if (tryClaim(entries[k], 0))
            entryIndex = k;

    // Entries of instances silent for five minutes (crashed ones) are taken over.
    for (int k = 0; k < numRegistryEntries && entryIndex < 0; ++k)
    {
        const auto& entry = entries[k];
        const auto owner = loadRelaxed(entry.instanceId);
        const auto lastAlive =
            std::max(loadRelaxed(entry.lastProcessMs), loadRelaxed(entry.lastSeenMs));
        // For example, with a claimTime of 1,000,000 and a lastAlive of 600,000, the gap of
        // 400,000 exceeds 300,000 and the entry is taken over. The exchange expects the owner that
        // was read, so only one claimant wins.
        if (owner != 0 && claimTime - lastAlive > staleAfterMs && tryClaim(entries[k], owner))
            entryIndex = k;
    }

    if (auto* entry = ownEntry())
    {
        storeRelaxed(entry->role, static_cast<std::int32_t>(role));
        storeRelaxed(entry->lookaheadMs, lookaheadMs);
        storeRelaxed(entry->activeSinceMs, std::int64_t{0});
        storeRelaxed(entry->lastProcessMs, std::int64_t{0});
        // Setting lastSeenMs to the claim time keeps other instances from treating the new entry
        // as stale at once. Both activity times stay 0 until audio runs.
        storeRelaxed(entry->lastSeenMs, claimTime);
    }
}

InstanceEntry* BusRegistration::ownEntry() const noexcept
{
    if (entries == nullptr || entryIndex < 0)
        return nullptr;
    auto& entry = entries[entryIndex];
    return loadRelaxed(entry.instanceId) == instanceId ? &entry : nullptr;
}

void BusRegistration::release() noexcept
{
    if (auto* entry = ownEntry())
    {
        shared(entry->lookaheadMs).exchange(0, std::memory_order_acq_rel);
        shared(entry->activeSinceMs).exchange(0, std::memory_order_acq_rel);
        shared(entry->lastProcessMs).exchange(0, std::memory_order_acq_rel);
        shared(entry->role).exchange(0, std::memory_order_acq_rel);
        auto expected = instanceId;
        // The id is cleared last, so the entry reads as free only after its fields are zeroed. The
        // exchange leaves an entry alone if it has meanwhile been taken over.
        shared(entry->instanceId).compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
    }
    entryIndex = -1;
}

void BusRegistration::audioHeartbeat() noexcept
{
    auto* entry = ownEntry();
    if (entry == nullptr)
        return;

    const auto time = now();
    // For example, with a last beat at 1000 and now at 1300, the 300 ms gap exceeds 250 ms, so
    // activeSinceMs becomes 1300.
    if (lastBeatMs == 0 || time - lastBeatMs > audioGapMs)
        storeRelaxed(entry->activeSinceMs, time); // a new run of audio begins
    storeRelaxed(entry->lastProcessMs, time);
    lastBeatMs = time;
}

void BusRegistration::messageHeartbeat() noexcept
{
    if (auto* entry = ownEntry())
        storeRelaxed(entry->lastSeenMs, now());
}

void BusRegistration::publishLookahead(std::int32_t lookaheadMs) noexcept
{
    if (auto* entry = ownEntry())
        storeRelaxed(entry->lookaheadMs, clampLookahead(lookaheadMs));
}

} // namespace tarnwick
