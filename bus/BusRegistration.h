#pragma once

#include "bus/BusLayout.h"

#include <cstdint>
#include <juce_core/juce_core.h>

namespace tarnwick
{

/** Wall-clock milliseconds since 1970; injectable so tests can set the time. */
using WallClock = juce::int64 (*)();

/** A plain copy of a registry entry, read field by field without a lock. */
struct InstanceSnapshot
{
    std::uint64_t instanceId = 0;
    std::int32_t role = 0;
    std::int32_t lookaheadMs = 0;
    std::int64_t activeSinceMs = 0;
    std::int64_t lastProcessMs = 0;
    std::int64_t lastSeenMs = 0;
};

InstanceSnapshot readInstanceEntry(const InstanceEntry& entry) noexcept;

/**
    An instance's handle on its entry in the bus's instance registry. It claims
    once, writes only while the entry still carries its own id (so an entry
    taken over by another instance is never touched again), and gives the entry
    back on release.
*/
class BusRegistration
{
public:
    static constexpr std::int64_t staleAfterMs = 300000;
    static constexpr std::int64_t audioGapMs = 250;
    static constexpr std::int32_t maxLookaheadMs = 1000;

    explicit BusRegistration(WallClock clock = &juce::Time::currentTimeMillis) : now(clock) {}
    ~BusRegistration() { release(); }

    BusRegistration(const BusRegistration&) = delete;
    BusRegistration& operator=(const BusRegistration&) = delete;

    void claimAsSend(InstanceEntry* entries);
    void claimAsReceiver(InstanceEntry* entries, std::int32_t lookaheadMs);
    void release() noexcept;

    /** Audio thread, every block: marks the instance as processing. */
    void audioHeartbeat() noexcept;
    /** Message thread, every timer tick: marks the instance as alive. */
    void messageHeartbeat() noexcept;
    /** Publishes the lookahead the instance uses, clamped to 0 … 1000 ms. */
    void publishLookahead(std::int32_t lookaheadMs) noexcept;

    /** The claimed entry while it is still ours, else null. */
    InstanceEntry* ownEntry() const noexcept;

    InstanceEntry* registry() const noexcept { return entries; }
    int index() const noexcept { return entryIndex; }
    std::uint64_t id() const noexcept { return instanceId; }
    std::int64_t currentTimeMs() const noexcept { return now(); }

private:
    void claim(InstanceEntry* entries, InstanceRole role, std::int32_t lookaheadMs);
    bool tryClaim(InstanceEntry& entry, std::uint64_t expectedId) noexcept;

    WallClock now;
    InstanceEntry* entries = nullptr;
    int entryIndex = -1;
    std::uint64_t instanceId = 0;
    InstanceRole role = InstanceRole::none;
    std::int64_t lastBeatMs = 0;
};

} // namespace tarnwick
