/*
 * Checks the carve helpers over a 20 Hz to 20 kHz range: control positions to hertz and back,
 * snapping to steps, and text in both directions.
 */
#include "receiver/parameters/CarveFrequency.h"

#include <gtest/gtest.h>

using namespace tarnwick::carve;

TEST(CarveFrequency, ControlPositionsMapToHertzAndBack)
{
    struct Case
    {
        float proportion, hertz, tolerance;
    };
    for (const auto& c :
         {Case{0.0f, 20.0f, 1e-3f}, Case{0.25f, 632.5f, 0.1f}, Case{0.5f, 2000.0f, 0.05f},
          Case{0.75f, 3556.6f, 0.2f}, Case{1.0f, 20000.0f, 0.5f}})
    {
        SCOPED_TRACE(c.proportion);
        // The tolerance grows with the expected hertz, since float rounding grows with the size of
        // the value.
        EXPECT_NEAR(carveFreqFrom0To1(20.0f, 20000.0f, c.proportion), c.hertz, c.tolerance);
        // The round trip from position to hertz and back must return the position to within 1e-4.
        EXPECT_NEAR(
            carveFreqTo0To1(20.0f, 20000.0f, carveFreqFrom0To1(20.0f, 20000.0f, c.proportion)),
            c.proportion, 1e-4f);
    }
    // Frequencies outside the range clamp to the ends rather than extrapolating past 0 or 1.
    EXPECT_EQ(carveFreqTo0To1(20.0f, 20000.0f, 5.0f), 0.0f) << "clamped below";
    EXPECT_EQ(carveFreqTo0To1(20.0f, 20000.0f, 1e6f), 1.0f) << "clamped above";
}

TEST(CarveFrequency, SnapsToStepsThatGrowWithFrequency)
{
    struct Case
    {
        float in, out;
    };
    // 1234 lands on 1225 but 487 on 485 and 37.4 on 37, so steps widen with frequency; 5 and 30000
    // clamp to 20 and 20000 first.
    for (const auto& c : {Case{1234.0f, 1225.0f}, Case{99.5f, 100.0f}, Case{10049.0f, 10000.0f},
                          Case{19990.0f, 20000.0f}, Case{37.4f, 37.0f}, Case{487.0f, 485.0f},
                          Case{5.0f, 20.0f}, Case{30000.0f, 20000.0f}})
        EXPECT_EQ(carveFreqSnap(20.0f, 20000.0f, c.in), c.out) << c.in;
}

TEST(CarveFrequency, TextBothWays)
{
    // Below 1000 the text is whole hertz with " Hz"; from 1000 up it is kilohertz with three
    // significant digits, so "1.00k" but "10.0k".
    EXPECT_EQ(carveFreqToText(999.0f), "999 Hz");
    EXPECT_EQ(carveFreqToText(440.0f), "440 Hz");
    EXPECT_EQ(carveFreqToText(1000.0f), "1.00k");
    EXPECT_EQ(carveFreqToText(2000.0f), "2.00k");
    EXPECT_EQ(carveFreqToText(10000.0f), "10.0k");
    EXPECT_EQ(carveFreqToText(12500.0f), "12.5k");

    // Parsing ignores surrounding spaces and takes a "k" suffix, with or without "Hz"; unparseable
    // text gives 0.
    EXPECT_EQ(carveFreqFromText("3k"), 3000.0f);
    EXPECT_EQ(carveFreqFromText(" 2.5k "), 2500.0f);
    EXPECT_EQ(carveFreqFromText("1.2kHz"), 1200.0f);
    EXPECT_EQ(carveFreqFromText("440 Hz"), 440.0f);
    EXPECT_EQ(carveFreqFromText("loud"), 0.0f);

    EXPECT_EQ(carveDepthToText(12.0f), "12.0 dB");
    EXPECT_EQ(carveWidthToText(0.7f), "0.70");
}
