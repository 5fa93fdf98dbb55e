/*
 * Checks the mappings from a proportion or a dB level to a filmstrip frame, the naming of frame
 * resources, and when Filmstrip and ImageSlot call the resource lookup. Each case pairs an input
 * with the frame it must give. Inputs out of range, NaN or infinite must land on an end frame.
 */
#include <gtest/gtest.h>

#include "send/widgets/FrameRules.h"
#include "send/widgets/ImageSlot.h"

#include <limits>

namespace
{
using namespace tarnwick;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct Case
{
    float input;
    int frame;
};

TEST(FrameRules, RoundedKnobFramesRoundHalvesUpAndStayInRange)
{
    // 64.5 / 128 of 128 frames is exactly 64.5, which must round up to 65.
    const Case cases[] = {{0.0f, 0},   {0.5f, 64}, {64.5f / 128.0f, 65},
                          {1.0f, 128}, {-0.2f, 0}, {1.3f, 128},
                          {nan, 0},    {inf, 128}};

    for (const auto& c : cases)
        EXPECT_EQ(frames::rounded(c.input, 128), c.frame) << "proportion " << c.input;
}

TEST(FrameRules, FourPositionKnobUsesItsFourFrames)
{
    // Only frames 19, 43, 85 and 107 come back. A proportion halfway between two positions, as 1/6
    // and 0.5 are, takes the higher one.
    const Case cases[] = {{0.0f, 19},        {1.0f / 3.0f, 43}, {2.0f / 3.0f, 85}, {1.0f, 107},
                          {1.0f / 6.0f, 43}, {0.5f, 85},        {nan, 19},         {2.0f, 107}};

    for (const auto& c : cases)
        EXPECT_EQ(frames::fourPosition(c.input), c.frame) << "proportion " << c.input;
}

TEST(FrameRules, GateFrameIsLinearInDbAndTruncated)
{
    // -60 to 0 dB spans frames 0 to 128. -0.2 dB gives 59.8 / 60 * 128 = 127.6, cut to 127.
    const Case cases[] = {{-60.0f, 0},  {-30.0f, 64}, {0.0f, 128}, {-75.0f, 0}, {12.0f, 128},
                          {-0.2f, 127}, {-59.6f, 0},  {nan, 0},    {-inf, 0},   {inf, 128}};

    for (const auto& c : cases)
        EXPECT_EQ(frames::gateFromDb(c.input), c.frame) << "value " << c.input;
}

TEST(FrameRules, ProportionalFrameIsTruncated)
{
    // 0.99 * 128 = 126.7 gives 126, so the fraction is dropped rather than rounded.
    const Case cases[] = {{0.0f, 0},    {0.2358f, 30}, {0.5417f, 69}, {1.0f, 128},
                          {0.99f, 126}, {-1.0f, 0},    {nan, 0}};

    for (const auto& c : cases)
        EXPECT_EQ(frames::proportional(c.input), c.frame) << "proportion " << c.input;
}

TEST(FrameRules, QuantisedStepsSpreadOverTheSlots)
{
    struct QuantisedCase
    {
        float proportion;
        int steps, lastSlot, slot;
    };

    // A quarter over 47 steps lands on slot 59 rather than about 64, which is a quarter of 255.
    // With 98 or 194 steps over 127 slots, a half gives 63 either way.
    const QuantisedCase cases[] = {
        {0.0f, 47, 255, 0},  {0.25f, 47, 255, 59}, {0.5f, 47, 255, 124}, {1.0f, 47, 255, 255},
        {0.5f, 98, 127, 63}, {1.0f, 98, 127, 127}, {0.5f, 194, 127, 63}, {1.0f, 194, 127, 127},
        {-0.5f, 47, 255, 0}, {1.5f, 47, 255, 255}, {nan, 98, 127, 0}};

    for (const auto& c : cases)
        EXPECT_EQ(frames::quantised(c.proportion, c.steps, c.lastSlot), c.slot)
            << c.proportion << " over " << c.steps << " steps";
}

TEST(Filmstrip, FrameNamesArePaddedToTheFamilysDigits)
{
    EXPECT_EQ(Filmstrip("smallKnob_", 5, 0, 128).resourceName(43), "smallKnob_00043_png");
    EXPECT_EQ(Filmstrip("vu_", 4, 0, 85).resourceName(85), "vu_0085_png");
    EXPECT_EQ(Filmstrip("amount_", 4, 1, 256).resourceName(256), "amount_0256_png");
}

TEST(Filmstrip, FramesOutsideTheRangeAreNotLookedUp)
{
    static int lookups = 0;
    const ResourceLookup counting = [](const char*, int& size) -> const char*
    {
        ++lookups;
        size = 0;
        return nullptr;
    };

    // This strip's frames run from 1 to 256. Frames 0 and 257 fail before any lookup, while frame
    // 1 is looked up.
    Filmstrip strip("amount_", 4, 1, 256);
    EXPECT_EQ(strip.load(counting, 0), nullptr);
    EXPECT_EQ(strip.load(counting, 257), nullptr);
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(strip.load(counting, 1), nullptr);
    EXPECT_EQ(lookups, 1);
}

TEST(ImageSlot, UndecodableDataIsRetriedAtTheNextUse)
{
    static int lookups = 0;
    const ResourceLookup garbage = [](const char*, int& size) -> const char*
    {
        ++lookups;
        // These bytes are found but do not decode as an image. Two lookups for two loads show that
        // a failed decode is not remembered.
        size = 4;
        return "\x89PNG";
    };

    ImageSlot slot;
    EXPECT_EQ(slot.load(garbage, "x_png"), nullptr);
    EXPECT_EQ(slot.load(garbage, "x_png"), nullptr);
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(slot.get(), nullptr);
}

} // namespace
