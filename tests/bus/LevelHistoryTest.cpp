// The history a Receiver keeps of one slot, against a plain list of every
// event it was given and when: whatever order the events arrive in, each
// window reads the same largest peaks of the events not yet forgotten, and
// the newest events survive a full pool.
#include "bus/LevelHistory.h"
#include "bus/BusLayout.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace tarnwick;

namespace
{
struct Event
{
    std::int64_t timeline;
    float peak[2];
    std::int64_t taken = 0;
};

float counted(float peak)
{
    return peak > 0.0f && peak <= std::numeric_limits<float>::max() ? peak : 0.0f;
}

class LevelHistoryTest : public ::testing::Test
{
protected:
    LevelHistory history;
    std::vector<Event> given;
    std::int64_t now = 0, keptSince = std::numeric_limits<std::int64_t>::min();

    void add(std::int64_t t, float p0, float p1)
    {
        history.add(t, p0, p1, now);
        given.push_back({t, {p0, p1}, now});
    }

    void forgetTakenBefore(std::int64_t since)
    {
        history.forgetTakenBefore(since);
        keptSince = since;
        std::erase_if(given, [&](const Event& e) { return e.taken < since; });
    }

    void expectWindow(std::int64_t lo, std::int64_t hi, const std::vector<Event>& events)
    {
        float expected[2] = {0.0f, 0.0f};
        for (const auto& e : events)
            if (e.timeline != noTimeline && e.taken >= keptSince && e.timeline >= lo &&
                e.timeline <= hi)
                for (int c = 0; c < 2; ++c)
                    expected[c] = std::max(expected[c], counted(e.peak[c]));
        float out[2] = {-1.0f, -1.0f};
        history.largestIn(lo, hi, out);
        ASSERT_EQ(out[0], expected[0]) << "window [" << lo << ", " << hi << "]";
        ASSERT_EQ(out[1], expected[1]) << "window [" << lo << ", " << hi << "]";
    }

    // Windows of every width around every position given, their ends on an
    // event, one sample inside it and one outside it.
    void expectEveryWindow(std::mt19937& random)
    {
        std::uniform_int_distribution<int> pick(0, (int) given.size() - 1);
        std::uniform_int_distribution<std::int64_t> width(0, 40000);
        for (int i = 0; i < 400; ++i)
        {
            const auto at = given[(size_t) pick(random)].timeline;
            const auto w = width(random);
            for (const std::int64_t shift : {-1, 0, 1})
            {
                expectWindow(at + shift, at + shift + w, given);
                expectWindow(at + shift - w, at + shift, given);
            }
        }
        expectWindow(std::numeric_limits<std::int64_t>::min() + 1,
                     std::numeric_limits<std::int64_t>::max(), given);
    }
};

// How the Sends on one slot deliver their events; each yields them in order of arrival.
struct Arrival
{
    const char* what;
    int sends;
    int blockSize;
    std::int64_t spread; // how far apart the Sends' positions lie
    bool shuffled;       // their order within a round changes every round
    int loopBlocks;      // the Sends jump back after that many blocks; 0: never
};

std::vector<Event> arrivals(const Arrival& a, int rounds, std::mt19937& random)
{
    std::vector<Event> events;
    std::vector<int> order((size_t) a.sends);
    for (int s = 0; s < a.sends; ++s)
        order[(size_t) s] = s;
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    for (int round = 0; round < rounds; ++round)
    {
        if (a.shuffled)
            std::shuffle(order.begin(), order.end(), random);
        const int block = a.loopBlocks > 0 ? round % a.loopBlocks : round;
        for (const int s : order)
        {
            // A slow Send writes every fourth round only: other block sizes.
            if (s % 3 == 2 && round % 4 != 0)
                continue;
            const auto t = 1'000'000 + s * a.spread + (std::int64_t) block * a.blockSize;
            const bool loud = (round / 7 + s) % 3 == 0;
            events.push_back(
                {t, {loud ? level(random) : 0.0f, loud ? level(random) : 0.0f}, round});
        }
    }
    return events;
}
} // namespace

TEST_F(LevelHistoryTest, EveryWindowReadsTheLargestPeaksOfTheEventsGiven)
{
    const Arrival cases[] = {
        {"one Send playing forward", 1, 512, 0, false, 0},
        {"16 Sends in lockstep", 16, 64, 0, false, 0},
        {"63 Sends a few samples apart, in changing order", 63, 512, 7, true, 0},
        {"63 Sends spread over a window, in changing order", 63, 64, 331, true, 0},
        {"4 Sends looping every 50 blocks", 4, 128, 0, true, 50},
        {"80 Sends far apart, more than there are lanes", 80, 256, 100'000, true, 0},
    };
    std::mt19937 random(7);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        history.reserve(1, 200'000);
        given.clear();
        keptSince = std::numeric_limits<std::int64_t>::min();
        for (const auto& e : arrivals(c, 300, random))
        {
            now = e.taken;
            add(e.timeline, e.peak[0], e.peak[1]);
        }
        expectEveryWindow(random);
        if (HasFatalFailure())
            return;
    }
}

// The same arrivals, each round taken a block later and forgotten 120 rounds
// on: the ends of what is kept fall inside chunks and lanes, and the room of
// what is forgotten is taken again.
TEST_F(LevelHistoryTest, WhatIsForgottenCountsNowhere)
{
    const Arrival cases[] = {
        {"one Send playing forward", 1, 512, 0, false, 0},
        {"63 Sends spread over a window, in changing order", 63, 64, 331, true, 0},
        {"4 Sends looping every 50 blocks", 4, 128, 0, true, 50},
        {"16 Sends looping every 170 blocks", 16, 64, 0, false, 170},
    };
    constexpr int life = 120;
    std::mt19937 random(13);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Room for a few lives of each Send, so that forgotten room is reused.
        history.reserve(3 * c.sends, life + 16);
        given.clear();
        keptSince = std::numeric_limits<std::int64_t>::min();
        std::int64_t round = -1;
        for (const auto& e : arrivals(c, 1200, random))
        {
            if (e.taken != round)
            {
                round = now = e.taken;
                forgetTakenBefore(round - life + 1);
                if (round % 250 == 249)
                {
                    expectEveryWindow(random);
                    if (HasFatalFailure())
                        return;
                }
            }
            add(e.timeline, e.peak[0], e.peak[1]);
        }
        expectEveryWindow(random);
        if (HasFatalFailure())
            return;
    }
}

// Events at one position share an entry only where no level outlives its own
// life: a louder later event stands for both, a quieter one keeps its own.
TEST_F(LevelHistoryTest, ALaterEventAtOnePositionNeverProlongsAnEarlierLevel)
{
    struct Case
    {
        const char* what;
        float first[2], second[2];
        std::int64_t secondTaken;
    };
    const Case cases[] = {
        {"quieter later", {0.8f, 0.8f}, {0.2f, 0.2f}, 10},
        {"louder later", {0.2f, 0.2f}, {0.8f, 0.8f}, 10},
        {"louder on one channel only", {0.2f, 0.8f}, {0.8f, 0.2f}, 10},
        {"equal later", {0.5f, 0.5f}, {0.5f, 0.5f}, 10},
        {"in the same block", {0.8f, 0.2f}, {0.2f, 0.8f}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        history.reserve(1, 100);
        given.clear();
        keptSince = std::numeric_limits<std::int64_t>::min();
        now = 0;
        add(5000, c.first[0], c.first[1]);
        add(4000, 0.1f, 0.1f);
        now = c.secondTaken;
        add(5000, c.second[0], c.second[1]);
        for (const std::int64_t since : {0, 1, 10, 11})
        {
            forgetTakenBefore(since);
            expectWindow(0, 10'000, given);
            expectWindow(5000, 5000, given);
            expectWindow(4000, 4999, given);
        }
    }
}

TEST_F(LevelHistoryTest, PeaksThatAreNotFinitePositiveNumbersCountAsZero)
{
    history.reserve(1, 1000);
    const float inf = std::numeric_limits<float>::infinity();
    add(100, std::nanf(""), 0.5f);
    add(200, inf, -inf);
    add(300, -0.25f, std::numeric_limits<float>::denorm_min());
    add(noTimeline, 0.9f, 0.9f);
    expectWindow(0, 1000, given);
    expectWindow(150, 250, given);
    float out[2];
    history.largestIn(std::numeric_limits<std::int64_t>::min(), 0, out);
    EXPECT_EQ(out[0], 0.0f) << "an event without a position is never in a window";
}

// A pool too small for all that arrives drops what was written longest ago,
// never one of the events the ring itself still holds.
TEST_F(LevelHistoryTest, AFullPoolKeepsTheNewestEvents)
{
    const Arrival floods[] = {
        {"300 Sends far apart, in changing order: more than lanes or chunks", 300, 64, 50'000, true,
         0},
        {"70 Sends far apart, each stepping back now and then", 70, 64, 50'000, true, 37},
    };
    std::mt19937 random(11);
    for (const auto& flood : floods)
    {
        SCOPED_TRACE(flood.what);
        history.reserve(0, 0);
        given.clear();
        const auto events = arrivals(flood, 100, random);
        for (size_t i = 0; i < events.size(); ++i)
        {
            add(events[i].timeline, events[i].peak[0], events[i].peak[1]);
            if (i % 97 != 0)
                continue;
            const auto from = i + 1 - std::min<size_t>(i + 1, eventsPerSlot);
            for (auto k = from; k <= i; ++k)
            {
                const auto& e = events[k];
                float out[2];
                history.largestIn(e.timeline, e.timeline, out);
                ASSERT_GE(out[0], counted(e.peak[0])) << "event " << k << " after " << i;
                ASSERT_GE(out[1], counted(e.peak[1])) << "event " << k << " after " << i;
            }
        }
        // And never more than was given.
        std::uniform_int_distribution<std::int64_t> at(1'000'000,
                                                       1'000'000 + flood.sends * flood.spread);
        for (int i = 0; i < 200; ++i)
        {
            const auto lo = at(random);
            float out[2], all[2] = {0.0f, 0.0f};
            history.largestIn(lo, lo + 20'000, out);
            for (const auto& e : given)
                if (e.timeline >= lo && e.timeline <= lo + 20'000)
                    for (int c = 0; c < 2; ++c)
                        all[c] = std::max(all[c], counted(e.peak[c]));
            ASSERT_LE(out[0], all[0]);
            ASSERT_LE(out[1], all[1]);
        }
    }
}

TEST_F(LevelHistoryTest, ClearAndReserveForgetEverything)
{
    history.reserve(1, 1000);
    add(100, 0.5f, 0.5f);
    history.forgetTakenBefore(1);
    history.clear();
    expectWindow(0, 1000, {});
    add(100, 0.5f, 0.5f);
    {
        SCOPED_TRACE("a clear forgets how far it had forgotten too");
        expectWindow(0, 1000, given);
    }
    add(100, 0.5f, 0.5f);
    history.reserve(1, 1000);
    expectWindow(0, 1000, {});
    LevelHistory unreserved;
    unreserved.add(100, 0.5f, 0.5f, 0);
    float out[2] = {-1.0f, -1.0f};
    unreserved.largestIn(0, 1000, out);
    EXPECT_EQ(out[0], 0.0f) << "without a pool nothing is kept";
}
