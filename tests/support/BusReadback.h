#pragma once

// Reading the real level bus back from a second process, as the hosted tests
// check what the loaded plug-ins published and registered.
#include "BusTestSupport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::test
{

/** The level bus every plug-in module maps. */
inline constexpr const char* realBus = "SharedAudioBus_v7";

/** One complete level event as another process reads it off the bus. */
struct BusEvent
{
    std::int64_t timeline = 0;
    int numSamples = 0;
    float peak[2] = {0.0f, 0.0f};
};

/** The newest complete events of a slot, read by a second process. */
std::vector<BusEvent> readSlot(int slot, int count = 256);

/** The events of `events` at a timeline position (normally one). */
std::vector<BusEvent> eventsAt(const std::vector<BusEvent>& events, std::int64_t timeline);

/** A timeline position far from any other test's, so that this process's
    events can be told apart from anything else on the real bus. */
std::int64_t freshTimeline();

/** A registry entry as another process reads it. */
struct RegistryEntry
{
    int index = -1;
    std::uint64_t id = 0;
    int role = 0;
    int lookaheadMs = 0;
    long long activeSinceMs = 0;
};

std::vector<RegistryEntry> readRegistry();
std::optional<RegistryEntry> findEntry(const std::vector<RegistryEntry>& entries, std::uint64_t id);

/** Runs the bus peer with the arguments; its output, or throws when it fails. */
std::string runPeer(const std::vector<std::string>& args);

/** The lines of a text. */
std::vector<std::string> lines(const std::string& text);

} // namespace tarnwick::test
