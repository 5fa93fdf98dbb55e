#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

// Byte layout of the level bus segment. Every module of the system maps the
// same segment, so this layout is an external format: offsets and sizes never
// change. Fields are accessed only through the helpers in SharedAtomics.h.

namespace tarnwick
{

inline constexpr std::int64_t noTimeline = std::numeric_limits<std::int64_t>::min();

struct BusHeader
{
    std::int32_t initState; // 0 never initialised, 1 being initialised, 2 ready
    std::int32_t busMagic;  // "7TRN" once initialised; never compared
};

enum class BusInitState : std::int32_t
{
    fresh = 0,
    initialising = 1,
    ready = 2
};

inline constexpr std::int32_t busMagicValue = 0x4E525437;

struct InstanceEntry
{
    std::uint64_t instanceId; // 0 = free
    std::int32_t role;        // InstanceRole; 0 after release
    std::int32_t lookaheadMs; // 0 … 1000
    std::int64_t activeSinceMs;
    std::int64_t lastProcessMs;
    std::int64_t lastSeenMs;
};

enum class InstanceRole : std::int32_t
{
    none = 0,
    receiver = 1,
    send = 2
};

struct LevelEvent
{
    std::uint64_t sequence; // 2n+1 while event n is written, 2n+2 once complete
    std::int64_t timelineSample;
    std::int32_t numSamples;
    float peak[2];
    std::uint32_t reserved;
};

inline constexpr int eventsPerSlot = 256;
inline constexpr int numSlots = 16;
inline constexpr int numRegistryEntries = 64;

struct BusSlot
{
    std::uint64_t writeCount;
    double sampleRate;
    std::uint8_t reserved[48];
    LevelEvent events[eventsPerSlot];
};

struct BusSegment
{
    BusHeader header;
    InstanceEntry registry[numRegistryEntries];
    std::uint8_t reserved[56];
    BusSlot slots[numSlots];
};

inline constexpr std::int32_t busSizeBytes = 134720;

static_assert(sizeof(BusHeader) == 8);
static_assert(sizeof(InstanceEntry) == 40);
static_assert(offsetof(InstanceEntry, role) == 8);
static_assert(offsetof(InstanceEntry, lookaheadMs) == 12);
static_assert(offsetof(InstanceEntry, activeSinceMs) == 16);
static_assert(offsetof(InstanceEntry, lastProcessMs) == 24);
static_assert(offsetof(InstanceEntry, lastSeenMs) == 32);
static_assert(sizeof(LevelEvent) == 32);
static_assert(offsetof(LevelEvent, timelineSample) == 8);
static_assert(offsetof(LevelEvent, numSamples) == 16);
static_assert(offsetof(LevelEvent, peak) == 20);
static_assert(sizeof(BusSlot) == 8256);
static_assert(offsetof(BusSlot, sampleRate) == 8);
static_assert(offsetof(BusSlot, events) == 64);
static_assert(offsetof(BusSegment, registry) == 8);
static_assert(offsetof(BusSegment, slots) == 2624);
static_assert(sizeof(BusSegment) == busSizeBytes);

} // namespace tarnwick
