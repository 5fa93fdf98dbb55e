// A second process for the bus tests: each command acts on a named bus as a
// plug-in instance in another host process would, and prints what it saw.
#include "bus/BusRegistration.h"
#include "bus/SharedAtomics.h"
#include "bus/SharedAudioBus.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace tarnwick;

namespace
{
long long realtimeMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long) ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

long long realtimeUs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long) ts.tv_sec * 1'000'000 + ts.tv_nsec / 1000;
}

void waitUntil(long long startMs)
{
    while (realtimeMs() < startMs)
        std::this_thread::yield();
}

void sleepMs(long long ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int)
{
    stopRequested = 1;
}

// Peers stay until the test has seen what it needs and sends SIGTERM, so a
// peer that a loaded machine started late still meets the others; `maxMs`
// only bounds a peer whose test never stops it.
void holdUntilStopped(long long maxMs)
{
    for (const auto until = realtimeMs() + maxMs; !stopRequested && realtimeMs() < until;)
        sleepMs(5);
}

// Every field of a written event is derived from its timeline position, so a
// copy mixing two events cannot pass eventIsConsistent.
struct Checked
{
    static std::int32_t numSamples(std::int64_t t) { return (std::int32_t)(t % 1000003); }
    static float peak0(std::int64_t t) { return (float) (t & 0xfff); }
    static float peak1(std::int64_t t) { return 2.0f * peak0(t) + 1.0f; }
};

bool eventIsConsistent(const LevelEventCopy& e)
{
    return e.numSamples == Checked::numSamples(e.timelineSample) &&
           e.peak[0] == Checked::peak0(e.timelineSample) &&
           e.peak[1] == Checked::peak1(e.timelineSample);
}

int hold(const std::string& suffix, int size, long long ms, int marker)
{
    SharedMemoryBlock block;
    block.openOrCreate(suffix, size);
    auto* word = reinterpret_cast<std::int32_t*>(block.view());
    const int before = word != nullptr ? loadRelaxed(*word) : -1;
    if (word != nullptr && marker != 0)
        storeRelaxed(*word, marker);
    std::printf("ready mapped=%d size=%d first=%d\n", word != nullptr, block.sizeBytes(), before);
    std::fflush(stdout);
    holdUntilStopped(ms);
    return 0;
}

int attach(const std::string& suffix, long long startMs, long long holdMs)
{
    waitUntil(startMs);
    SharedAudioBus bus(suffix);
    const bool ready = bus.isMapped() && loadRelaxed(bus.segment()->header.initState) == 2;
    std::printf("prepared=%d ready=%d\n", bus.preparedSegment(), ready);
    std::fflush(stdout);
    holdUntilStopped(holdMs);
    return 0;
}

int claim(const std::string& suffix, long long startMs, int count, long long holdMs)
{
    SharedAudioBus bus(suffix);
    std::vector<std::unique_ptr<BusRegistration>> registrations;
    waitUntil(startMs);
    for (int i = 0; i < count; ++i)
    {
        registrations.push_back(std::make_unique<BusRegistration>());
        registrations.back()->claimAsSend(bus.registryEntries());
    }
    for (auto& r : registrations)
        std::printf("index=%d id=%llu\n", r->index(), (unsigned long long) r->id());
    std::fflush(stdout);
    holdUntilStopped(holdMs);
    return 0;
}

// Writes one event per `periodUs`. Sends write once per audio block; the ring
// format relies on no writer stalling inside a write while others write 256
// further events into its slot, so writers here keep an audio-like pace
// rather than lapping the ring in microseconds.
int write(const std::string& suffix, int slot, int seed, long long startMs, long long durationMs,
          long long periodUs)
{
    SharedAudioBus bus(suffix);
    waitUntil(startMs);
    long long written = 0;
    for (std::int64_t k = 0; realtimeMs() < startMs + durationMs; ++k, ++written)
    {
        const std::int64_t t = ((std::int64_t) seed << 40) + k;
        bus.publishLevelEvent(slot, t, Checked::numSamples(t), Checked::peak0(t),
                              Checked::peak1(t));
        if (periodUs > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(periodUs));
    }
    std::printf("written=%lld\n", written);
    return 0;
}

// Writes as a playing Send at 48 kHz would: one event per block of
// `blockSize` samples from timeline `position` on, loud (peak, and half of
// it) while the block starts in [loudFrom, loudTo), else 0. It says "ready"
// once it has mapped the bus, then waits for `startFile` to name the
// realtime millisecond its first block is due, and keeps that pace.
int send(const std::string& suffix, int slot, const std::string& startFile, std::int64_t position,
         int blockSize, int blocks, std::int64_t loudFrom, std::int64_t loudTo, float peak)
{
    SharedAudioBus bus(suffix);
    std::printf("ready\n");
    std::fflush(stdout);
    long long startMs = 0;
    for (const auto until = realtimeMs() + 30'000; startMs == 0 && realtimeMs() < until;)
    {
        if (auto* file = std::fopen(startFile.c_str(), "r"))
        {
            if (std::fscanf(file, "%lld", &startMs) != 1)
                startMs = 0;
            std::fclose(file);
        }
        sleepMs(1);
    }
    if (startMs == 0)
        return 1;

    const auto startUs = startMs * 1000;
    for (int i = 0; i < blocks && !stopRequested; ++i)
    {
        const auto dueUs = startUs + (long long) i * blockSize * 1'000'000 / 48'000;
        if (const auto waitUs = dueUs - realtimeUs(); waitUs > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
        const auto t = position + (std::int64_t) i * blockSize;
        const bool loud = t >= loudFrom && t < loudTo;
        bus.publishLevelEvent(slot, t, blockSize, loud ? peak : 0.0f, loud ? peak / 2 : 0.0f);
    }
    std::printf("sent\n");
    return 0;
}

int read(const std::string& suffix, int slot, long long startMs, long long durationMs)
{
    SharedAudioBus bus(suffix);
    waitUntil(startMs);
    const auto& ring = bus.segment()->slots[slot];
    long long accepted = 0, inconsistent = 0, levelReads = 0;
    SlotMask mask{};
    mask[(size_t) slot] = true;

    while (realtimeMs() < startMs + durationMs)
    {
        const auto d = loadRelaxed(ring.writeCount);
        for (std::uint64_t n = d > eventsPerSlot ? d - eventsPerSlot : 0; n < d; ++n)
        {
            LevelEventCopy copy;
            if (readLevelEvent(ring, n, copy))
            {
                ++accepted;
                inconsistent += eventIsConsistent(copy) ? 0 : 1;
            }
        }
        // The block-level read without a timeline hands out one event's peaks.
        float levels[2];
        bus.readBusLevels(levels, 2, mask, noTimeline, 512);
        if (levels[0] != 0.0f || levels[1] != 0.0f)
        {
            ++levelReads;
            inconsistent += levels[1] == 2.0f * levels[0] + 1.0f ? 0 : 1;
        }
    }
    std::printf("accepted=%lld levels=%lld inconsistent=%lld\n", accepted, levelReads,
                inconsistent);
    return 0;
}
// Prints the newest `count` complete events of a slot, oldest first.
int dump(const std::string& suffix, int slot, int count)
{
    SharedAudioBus bus(suffix);
    if (!bus.isMapped())
        return 1;
    const auto& ring = bus.segment()->slots[slot];
    const auto d = loadRelaxed(ring.writeCount);
    std::printf("writeCount=%llu rate=%g\n", (unsigned long long) d, loadRelaxed(ring.sampleRate));
    for (auto n = d > (std::uint64_t) count ? d - count : 0; n < d; ++n)
    {
        LevelEventCopy e;
        if (readLevelEvent(ring, n, e))
            std::printf("event=%llu timeline=%lld samples=%d peak0=%.9g peak1=%.9g\n",
                        (unsigned long long) n, (long long) e.timelineSample, e.numSamples,
                        e.peak[0], e.peak[1]);
    }
    return 0;
}

// Prints every claimed registry entry, as a Receiver's coverage test or a
// Send's cohort scan would read it.
int registry(const std::string& suffix)
{
    SharedAudioBus bus(suffix);
    if (!bus.isMapped())
        return 1;
    for (int k = 0; k < numRegistryEntries; ++k)
    {
        const auto e = readInstanceEntry(bus.registryEntries()[k]);
        if (e.instanceId != 0)
            std::printf("entry=%d id=%llu role=%d lookahead=%d active=%lld last=%lld\n", k,
                        (unsigned long long) e.instanceId, e.role, e.lookaheadMs,
                        (long long) e.activeSinceMs, (long long) e.lastProcessMs);
    }
    return 0;
}

bool exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0;
}

// Opens an object as a plug-in would and tells where it lives: at its own
// path, and whether that is the session-wide one of a process without a
// namespace.
int where(const std::string& suffix)
{
    const auto name = SharedMemoryBlock::objectNameFor(suffix);
    const auto own = platform::NamedSharedObject::pathFor(name);
    const auto session = platform::NamedSharedObject::pathFor(name, nullptr);
    SharedMemoryBlock block;
    block.openOrCreate(suffix, 64);
    std::printf("mapped=%d own=%d session=%d distinct=%d path=%s\n", block.view() != nullptr,
                exists(own), exists(session), own != session, own.c_str());
    return 0;
}

// Acts as a Receiver that runs audio: claims an entry with a lookahead, beats
// its audio heartbeat every 10 ms for `activeMs`, then stays registered,
// silent, until `holdMs` have passed. SIGTERM ends it early but orderly, so
// its entry is released rather than left behind as a crashed one.
int receiver(const std::string& suffix, int lookaheadMs, long long activeMs, long long holdMs)
{
    SharedAudioBus bus(suffix);
    BusRegistration registration;
    registration.claimAsReceiver(bus.registryEntries(), lookaheadMs);
    std::printf("index=%d\n", registration.index());
    std::fflush(stdout);
    const auto start = realtimeMs();
    while (!stopRequested && realtimeMs() < start + activeMs)
    {
        registration.audioHeartbeat();
        sleepMs(10);
    }
    std::printf("idle=1\n");
    std::fflush(stdout);
    holdUntilStopped(start + std::max(activeMs, holdMs) - realtimeMs());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    auto num = [&](size_t i) { return std::stoll(a.at(i)); };
    std::signal(SIGTERM, requestStop);
    try
    {
        const auto& command = a.at(0);
        if (command == "hold")
            return hold(a.at(1), (int) num(2), num(3), (int) num(4));
        if (command == "attach")
            return attach(a.at(1), num(2), num(3));
        if (command == "claim")
            return claim(a.at(1), num(2), (int) num(3), num(4));
        if (command == "write")
            return write(a.at(1), (int) num(2), (int) num(3), num(4), num(5), num(6));
        if (command == "send")
            return send(a.at(1), (int) num(2), a.at(3), num(4), (int) num(5), (int) num(6), num(7),
                        num(8), std::stof(a.at(9)));
        if (command == "dump")
            return dump(a.at(1), (int) num(2), (int) num(3));
        if (command == "receiver")
            return receiver(a.at(1), (int) num(2), num(3), num(4));
        if (command == "registry")
            return registry(a.at(1));
        if (command == "read")
            return read(a.at(1), (int) num(2), num(3), num(4));
        if (command == "where")
            return where(a.at(1));
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "bus_peer: %s\n", e.what());
    }
    std::fprintf(
        stderr,
        "usage: bus_peer hold|attach|claim|write|send|read|dump|receiver|registry|where ...\n");
    return 2;
}
