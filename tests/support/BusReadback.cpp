/*
 * Reads the shared level bus through a separate bus_peer process. runPeer runs it and returns its
 * output, lines splits that output, and readSlot and readRegistry parse the lines into events and
 * registry entries. Lines that do not match the expected format are skipped silently.
 * freshTimeline hands each call a position far from every other, so that eventsAt can pick out a
 * test's own events.
 */
#include "BusReadback.h"

#include <cstdio>
#include <juce_core/juce_core.h>
#include <sstream>
#include <stdexcept>

namespace tarnwick::test
{

std::string runPeer(const std::vector<std::string>& args)
{
    PeerProcess peer(args);
    // Any non-zero exit throws and names the peer command, so a failed read is not mistaken for an
    // empty bus.
    if (const int status = peer.wait(); status != 0)
        throw std::runtime_error("bus_peer " + args.at(0) + " failed with " +
                                 std::to_string(status));
    return peer.output();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    // Empty lines are kept, and so is a last line that has no newline.
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::vector<BusEvent> readSlot(int slot, int count)
{
    std::vector<BusEvent> events;
    for (const auto& line :
         lines(runPeer({"dump", realBus, std::to_string(slot), std::to_string(count)})))
    {
        unsigned long long number = 0;
        long long timeline = 0;
        BusEvent e;
        // All five fields must parse. The event number is read only to get past it.
        if (std::sscanf(line.c_str(), "event=%llu timeline=%lld samples=%d peak0=%f peak1=%f",
                        &number, &timeline, &e.numSamples, &e.peak[0], &e.peak[1]) == 5)
        {
            e.timeline = timeline;
            events.push_back(e);
        }
    }
    return events;
}

std::vector<BusEvent> eventsAt(const std::vector<BusEvent>& events, std::int64_t timeline)
{
    std::vector<BusEvent> found;
    for (const auto& e : events)
        if (e.timeline == timeline)
            found.push_back(e);
    return found;
}

std::int64_t freshTimeline()
{
    // Positive, far above any position a test starts at, and a billion
    // samples apart from one call to the next.
    static const std::int64_t base =
        (std::int64_t) 1 << 40 |
        (juce::Random::getSystemRandom().nextInt64() & (((std::int64_t) 1 << 50) - 1));
    static std::int64_t calls = 0;
    return base + 1000000000 * ++calls;
}

std::vector<RegistryEntry> readRegistry()
{
    std::vector<RegistryEntry> entries;
    for (const auto& line : lines(runPeer({"registry", realBus})))
    {
        RegistryEntry e;
        unsigned long long id = 0;
        long long last = 0;
        // All six fields must parse. The last field is read and then dropped.
        if (std::sscanf(line.c_str(), "entry=%d id=%llu role=%d lookahead=%d active=%lld last=%lld",
                        &e.index, &id, &e.role, &e.lookaheadMs, &e.activeSinceMs, &last) == 6)
        {
            e.id = id;
            entries.push_back(e);
        }
    }
    return entries;
}

std::optional<RegistryEntry> findEntry(const std::vector<RegistryEntry>& entries, std::uint64_t id)
{
    for (const auto& e : entries)
        if (e.id == id)
            return e;
    return std::nullopt;
}

} // namespace tarnwick::test
