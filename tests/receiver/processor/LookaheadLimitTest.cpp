// The whole-millisecond lookahead a capped delay line holds, rounded
// to samples as a Send rounds the lookahead it adopts.
#include "receiver/processor/LookaheadLimit.h"
#include "send/common/AlignedLookahead.h"

#include <gtest/gtest.h>

using namespace tarnwick;

// At 44.1 kHz a cap of 30 720 holds 696 ms, which is 30 693.6 samples, stored as 30 694. 697 ms
// would need about 30 738 samples.
TEST(LookaheadLimit, TheCapRoundedDownToWholeMilliseconds)
{
    struct Case
    {
        const char* what;
        int cap;
        double rate;
        int ms, samples;
    };
    const Case cases[] = {
        {"48 kHz, blocks of 128", 30720, 48000.0, 640, 30720},
        {"44.1 kHz, blocks of 128: rounded down", 30720, 44100.0, 696, 30694},
        {"48 kHz, blocks of 64", 15360, 48000.0, 320, 15360},
        {"96 kHz, blocks of 128", 30720, 96000.0, 320, 30720},
        {"44.1 kHz, blocks of 52: 282.99 ms rounds down to 282", 12480, 44100.0, 282, 12436},
        {"blocks of 1", 240, 48000.0, 5, 240},
        {"a cap beyond a second", 122880, 48000.0, 1000, 48000},
        {"no room", 0, 48000.0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The third argument limits the result to 1000 ms, which is why a cap beyond a second
        // still yields 1000.
        const int ms = cappedLookaheadMs(c.cap, c.rate, 1000);
        EXPECT_EQ(ms, c.ms);
        EXPECT_EQ(AlignedLookahead::samplesAt(ms, c.rate), c.samples);
    }
}

TEST(LookaheadLimit, FitsAndTwoMoreDoNotAtEveryRateAndBlockSize)
{
    for (const double rate : {8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0,
                              176400.0, 192000.0, 352800.0, 384000.0})
        for (int block = 1; block <= 4096; ++block)
        {
            // The cap grows in steps of 240 samples per block size, across 4096 block sizes at
            // each rate.
            const int cap = 240 * block;
            const int ms = cappedLookaheadMs(cap, rate, 1000);
            ASSERT_LE(AlignedLookahead::samplesAt(ms, rate), cap)
                << rate << " Hz, blocks of " << block;
            // When ms is 999 or 1000, ms + 2 passes the 1000 ms limit, so it is not tested.
            // Otherwise the result may be at most one millisecond short of the largest lookahead
            // that fits.
            if (ms < 999)
            {
                ASSERT_GT(AlignedLookahead::samplesAt(ms + 2, rate), cap)
                    << rate << " Hz, blocks of " << block;
            }
        }
}
