// How a reader takes events off a slot that writers are filling at the same
// time: an event it finds still being written is taken once complete, however
// close behind its look the writer completes it.
#include "BusTestSupport.h"
#include "bus/SharedAtomics.h"
#include "bus/SharedAudioBus.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define INTAKE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define INTAKE_SANITIZED 1
#endif
#endif

using namespace tarnwick;

namespace
{
constexpr std::int64_t position = 1'000'000;
constexpr std::int64_t tolerance = 768;

#if defined(__x86_64__) && defined(__linux__) && !defined(INTAKE_SANITIZED)
#define INTAKE_STEPS 1

// The writer's half of the sequence lock, store for store as a Send does it.
void writeEvent(BusSlot& slot, std::uint64_t n, std::int64_t timeline, float peak0,
                float peak1) noexcept
{
    auto& record = slot.events[n % eventsPerSlot];
    shared(record.sequence).store(2 * n + 1, std::memory_order_relaxed);
    shared(record.timelineSample).store(timeline, std::memory_order_release);
    shared(record.numSamples).store(512, std::memory_order_release);
    shared(record.peak[0]).store(peak0, std::memory_order_release);
    shared(record.peak[1]).store(peak1, std::memory_order_release);
    shared(record.sequence).store(2 * n + 2, std::memory_order_release);
}

// Record 126 starts 4096 bytes into a slot. With that on a page boundary, the
// reader's first touch of the page is its load of that record's sequence:
// writeCount and every record before lie on the page below.
constexpr std::uint64_t firstOnPage = 126;
static_assert(offsetof(BusSlot, events) + firstOnPage * sizeof(LevelEvent) == 4096);

constexpr greg_t trapFlag = 0x100;
using SignalAction = struct sigaction;

// What the signal handlers act on while one load is stepped.
struct Stepping
{
    std::uint8_t* page = nullptr;
    std::size_t pageSize = 0;
    BusSlot* slot = nullptr;
    std::uint64_t n = 0;
    std::int64_t timeline = 0;
    float peak[2] = {};
    std::atomic<int> faults{0}, traps{0};
};
Stepping stepping;

// The reader's load of the sequence: let that one load run, then stop right
// after it.
void onFault(int, siginfo_t* info, void* context)
{
    const auto* address = static_cast<const std::uint8_t*>(info->si_addr);
    if (address < stepping.page || address >= stepping.page + stepping.pageSize)
    {
        std::signal(SIGSEGV, SIG_DFL); // not ours: the load faults again and ends the run
        return;
    }
    mprotect(stepping.page, stepping.pageSize, PROT_READ | PROT_WRITE);
    static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EFL] |= trapFlag;
    stepping.faults.fetch_add(1);
}

// The load has seen the event unfinished: its writer completes it now,
// before the reader's next instruction.
void onTrap(int, siginfo_t*, void* context)
{
    static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EFL] &= ~trapFlag;
    if (stepping.slot == nullptr)
        return;
    writeEvent(*stepping.slot, stepping.n, stepping.timeline, stepping.peak[0], stepping.peak[1]);
    stepping.slot = nullptr;
    stepping.traps.fetch_add(1);
}

// A slot of its own, placed so that record 126 (and its later laps) begins a
// page of its own.
class PagedSlot
{
public:
    PagedSlot()
        : pageSize((std::size_t) sysconf(_SC_PAGESIZE)),
          offset(pageSize - offsetof(BusSlot, events) - firstOnPage * sizeof(LevelEvent)),
          length((offset + sizeof(BusSlot) + pageSize - 1) / pageSize * pageSize)
    {
        void* memory =
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED)
            base = static_cast<std::uint8_t*>(memory);
        if (base != nullptr)
            slotInPlace = new (base + offset) BusSlot{};
    }
    ~PagedSlot()
    {
        if (base != nullptr)
            munmap(base, length);
    }
    PagedSlot(const PagedSlot&) = delete;
    PagedSlot& operator=(const PagedSlot&) = delete;

    bool mapped() const { return slotInPlace != nullptr; }
    BusSlot& slot() const { return *slotInPlace; }
    std::uint8_t* recordPage() const { return base + pageSize; }
    std::size_t size() const { return pageSize; }

private:
    std::size_t pageSize, offset, length;
    std::uint8_t* base = nullptr;
    BusSlot* slotInPlace = nullptr;
};

// While it lives, the reader's first load from record n's page sees event n
// unfinished, and the writer completes it right after that one load.
class CompleteRightAfterFirstLoad
{
public:
    CompleteRightAfterFirstLoad(const PagedSlot& region, std::uint64_t n, std::int64_t timeline,
                                float peak0, float peak1)
        : page(region.recordPage()), size(region.size())
    {
        stepping.page = page;
        stepping.pageSize = size;
        stepping.n = n;
        stepping.timeline = timeline;
        stepping.peak[0] = peak0;
        stepping.peak[1] = peak1;
        stepping.faults = 0;
        stepping.traps = 0;
        stepping.slot = &region.slot();

        SignalAction action{};
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        action.sa_sigaction = onFault;
        sigaction(SIGSEGV, &action, &previousFault);
        action.sa_sigaction = onTrap;
        sigaction(SIGTRAP, &action, &previousTrap);
        mprotect(page, size, PROT_NONE);
    }
    ~CompleteRightAfterFirstLoad()
    {
        mprotect(page, size, PROT_READ | PROT_WRITE);
        sigaction(SIGSEGV, &previousFault, nullptr);
        sigaction(SIGTRAP, &previousTrap, nullptr);
        stepping.slot = nullptr;
    }
    CompleteRightAfterFirstLoad(const CompleteRightAfterFirstLoad&) = delete;
    CompleteRightAfterFirstLoad& operator=(const CompleteRightAfterFirstLoad&) = delete;

private:
    std::uint8_t* page;
    std::size_t size;
    SignalAction previousFault{}, previousTrap{};
};
#endif
} // namespace

// A writer completes event n between the reader's one load of its sequence,
// which finds it unfinished, and anything the reader does after: the reader
// must still take it, at its next block. Deterministic, by single-stepping
// the reader over that load.
TEST(EventIntake, AnEventCompletedRightAfterTheReadersLookIsTakenAtItsNextBlock)
{
#ifndef INTAKE_STEPS
    GTEST_SKIP() << "single-steps the reader with SIGSEGV and SIGTRAP handlers of its own, "
                    "which needs x86-64 Linux and no sanitizer owning those signals";
#else
    struct Case
    {
        const char* what;
        std::uint64_t n;
        bool numberOnly; // its writer has taken the number and stored nothing yet
        bool lookedAtBefore;
    };
    const Case cases[] = {
        {"being written at the first look", firstOnPage, false, false},
        {"number taken, its record still holding the lap before", firstOnPage + eventsPerSlot, true,
         false},
        {"being written at the first look and at the next", firstOnPage, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PagedSlot region;
        ASSERT_TRUE(region.mapped());
        auto& slot = region.slot();
        if (c.n >= (std::uint64_t) eventsPerSlot)
            writeEvent(slot, c.n - eventsPerSlot, position - 100'000, 0.5f, 0.5f);
        // A quieter event just before it, in the same window.
        writeEvent(slot, c.n - 1, position - 512, 0.3f, 0.15f);
        storeRelaxed(slot.writeCount, c.n + 1);
        if (!c.numberOnly)
            storeRelaxed(slot.events[c.n % eventsPerSlot].sequence, 2 * c.n + 1);

        SlotHistory history;
        history.levels.reserve(1, 16);
        history.nextEvent = c.n - 1;
        SlotCursor cursor;
        auto window = [&]
        {
            std::array<float, 2> out{};
            readBusSlot(slot, position, tolerance, 0, out.data(), cursor, history);
            return out;
        };

        if (c.lookedAtBefore)
        {
            EXPECT_EQ(window()[0], 0.3f) << "not yet complete";
        }
        {
            const CompleteRightAfterFirstLoad writer(region, c.n, position, 0.9f, 0.45f);
            window();
            ASSERT_EQ(stepping.faults, 1);
            ASSERT_EQ(stepping.traps, 1) << "the reader's load was not single-stepped";
        }
        const auto next = window();

        std::array<float, 2> ring{};
        SlotCursor ringCursor;
        readBusSlot(slot, position, tolerance, 0, ring.data(), ringCursor);
        ASSERT_EQ(ring[0], 0.9f) << "the event is complete in the ring";
        EXPECT_EQ(next[0], ring[0]) << "taken at the next block";
        EXPECT_EQ(next[1], ring[1]);
    }
#endif
}

// Three writers and a reader on one slot, the writers held back so the ring
// never laps an event the reader has yet to take: every complete event must
// reach the history. Once its event is complete, a writer reads the reader's
// block count with a read-modify-write, which reads the newest count, so the
// reader's next increment reads from it: an event whose writer then saw s
// blocks started happens before block s + 1, and is in the history after it.
TEST(EventIntake, EveryCompleteEventIsTakenAtTheReadersNextBlock)
{
    constexpr int writers = 3;
    constexpr int eventsEach = 10'000;
    // At most that many events per writer for each block the reader starts,
    // and between an event a writer has begun and the newest begun: together
    // far less than the ring holds.
    constexpr int perBlock = 24;
    constexpr std::uint64_t inFlight = 48;
    constexpr auto idle = std::numeric_limits<std::uint64_t>::max();

    SharedAudioBus bus{test::uniqueSuffix("intake")};
    ASSERT_TRUE(bus.isMapped());
    const BusSlot& slot = bus.segment()->slots[0];

    auto timelineOf = [](int w, int i) { return position + w * 1'000'000'000LL + i * 512LL; };
    auto peakOf = [](int w, int i)
    { return 0.05f + 0.9f * (float) ((i * 7919 + w * 104729) % 1000) / 1000.0f; };

    struct Log
    {
        std::vector<std::uint64_t> blocksSeen = std::vector<std::uint64_t>(eventsEach);
        std::atomic<int> count{0};
    };
    std::array<Log, writers> logs;
    std::atomic<std::uint64_t> blocksStarted{0};
    std::atomic<std::uint64_t> begun{0};
    std::array<std::atomic<std::uint64_t>, writers> beganAt;
    for (auto& b : beganAt)
        b = idle;
    std::atomic<bool> writersDone{false};

    auto roomInFlight = [&]
    {
        const auto newest = begun.load();
        for (const auto& b : beganAt)
            if (const auto at = b.load(); at != idle && newest - at >= inFlight)
                return false;
        return true;
    };

    auto write = [&](int w)
    {
        std::uint64_t block = idle;
        int inBlock = 0;
        for (int i = 0; i < eventsEach; ++i)
        {
            for (;;)
            {
                if (const auto s = blocksStarted.load(); s != block)
                {
                    block = s;
                    inBlock = 0;
                }
                if (inBlock < perBlock && roomInFlight())
                    break;
                std::this_thread::yield();
            }
            ++inBlock;
            // A writer stalled half-way through must not be lapped: the ring
            // would lose its event by design.
            beganAt[(size_t) w] = begun.load();
            begun.fetch_add(1);
            bus.publishLevelEvent(0, timelineOf(w, i), 512, peakOf(w, i), peakOf(w, i) / 2);
            logs[(size_t) w].blocksSeen[(size_t) i] =
                blocksStarted.fetch_add(0, std::memory_order_acq_rel);
            beganAt[(size_t) w] = idle;
            logs[(size_t) w].count.store(i + 1, std::memory_order_release);
        }
    };

    SlotHistory history;
    history.levels.reserve(writers, writers * eventsEach);
    int missing = 0;
    std::string firstMissing;
    auto read = [&]
    {
        SlotCursor cursor;
        std::array<int, writers> checked{};
        for (bool more = true; more;)
        {
            const bool last = writersDone.load();
            const auto block = blocksStarted.fetch_add(1, std::memory_order_acq_rel) + 1;
            float out[2];
            readBusSlot(slot, position, tolerance, 0, out, cursor, history);

            more = !last;
            for (int w = 0; w < writers; ++w)
            {
                auto& log = logs[(size_t) w];
                const int count = log.count.load(std::memory_order_acquire);
                int& i = checked[(size_t) w];
                for (; i < count && log.blocksSeen[(size_t) i] < block; ++i)
                {
                    const auto t = timelineOf(w, i);
                    float kept[2];
                    history.levels.largestIn(t, t, kept);
                    if (kept[0] == peakOf(w, i) && kept[1] == peakOf(w, i) / 2)
                        continue;
                    if (missing++ == 0)
                        firstMissing = "writer " + std::to_string(w) + ", event " +
                                       std::to_string(i) + ", seen at block " +
                                       std::to_string(log.blocksSeen[(size_t) i]) +
                                       ", missing after block " + std::to_string(block);
                }
                more = more || i < eventsEach;
            }
        }
    };

    std::thread reader(read);
    std::vector<std::thread> writing;
    for (int w = 0; w < writers; ++w)
        writing.emplace_back(write, w);
    for (auto& t : writing)
        t.join();
    writersDone = true;
    reader.join();

    EXPECT_EQ(missing, 0) << "complete events never taken, the first: " << firstMissing;
}
