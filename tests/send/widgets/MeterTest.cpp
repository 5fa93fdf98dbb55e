/*
 * Checks the three meters: the static mappings from dB to frame, that setters return true only
 * when the frame changes, and, by painting into snapshots, what each meter draws. Two further
 * cases are a missing frame resource and how often frames are looked up. ReducedTable serves the
 * resources without the names it is given and counts lookups by name.
 */
#include <gtest/gtest.h>

#include "resources/SendVornResources.h"
#include "send/widgets/InputMeter.h"
#include "send/widgets/SidechainMeter.h"
#include "send/widgets/VUMeter.h"
#include "tests/support/UiTestSupport.h"

#include <limits>
#include <type_traits>

namespace
{
using namespace tarnwick;
using namespace tarnwick::test;
namespace BinaryData = tarnwick::vorn::send::BinaryData;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(VUMeter, ReductionFollowsTheNonLinearScale)
{
    // Frame 85 is rest at no reduction, and frame 0 is reached at 22 dB. A negative reduction
    // gives the frame of its positive, so -3 and 3 both give 57, and NaN stays at rest.
    const std::pair<float, int> cases[] = {
        {0.0f, 85}, {-3.0f, 57}, {3.0f, 57}, {8.5f, 28}, {11.0f, 19}, {21.0f, 3}, {22.0f, 0},
        {40.0f, 0}, {1.0f, 74},  {20.0f, 5}, {0.5f, 80}, {inf, 0},    {nan, 85}};

    for (const auto& [db, frame] : cases)
        EXPECT_EQ(VUMeter::frameForReduction(db), frame) << db << " dB";
}

TEST(InputMeter, LevelMapsLinearlyOverSixtyDecibels)
{
    // -20 dB gives 40 / 60 * 128 = 85.3, cut to 85. Anything at or above 0 dB gives 128.
    const std::pair<float, int> cases[] = {{-60.0f, 0}, {-90.0f, 0}, {-30.0f, 64}, {-0.2f, 127},
                                           {0.0f, 128}, {6.0f, 128}, {-20.0f, 85}, {nan, 0},
                                           {-inf, 0},   {inf, 128}};

    for (const auto& [db, frame] : cases)
        EXPECT_EQ(InputMeter::frameForLevel(db), frame) << db << " dB";
}

TEST(VUMeter, StartsAtRestAndReportsOnlyFrameChanges)
{
    VUMeter meter(BinaryData::getNamedResource);
    EXPECT_TRUE(meter.isOpaque());
    EXPECT_EQ(meter.getCurrentFrame(), 85);
    // Returns false because 0 dB maps to the rest frame 85 the meter already shows. -10 later
    // returns false too, since it gives the same frame 22 as 10.
    EXPECT_FALSE(meter.setReductionDb(0.0f));
    EXPECT_TRUE(meter.setReductionDb(10.0f));
    EXPECT_FALSE(meter.setReductionDb(10.0f));
    EXPECT_FALSE(meter.setReductionDb(-10.0f));
    EXPECT_EQ(meter.getCurrentFrame(), 22);
}

TEST(InputMeter, StartsEmptyAndReportsOnlyFrameChanges)
{
    InputMeter meter(BinaryData::getNamedResource);
    EXPECT_FALSE(meter.isOpaque());
    EXPECT_EQ(meter.getCurrentFrame(), 0);
    EXPECT_FALSE(meter.setLevelDb(-80.0f));
    EXPECT_TRUE(meter.setLevelDb(-30.0f));
    EXPECT_FALSE(meter.setLevelDb(-30.0f));
    EXPECT_EQ(meter.getCurrentFrame(), 64);
}

TEST(SidechainMeter, IsAnInputMeter)
{
    static_assert(std::is_base_of_v<InputMeter, SidechainMeter>);
    SidechainMeter meter(BinaryData::getNamedResource);
    EXPECT_TRUE(meter.setLevelDb(-20.0f));
    // Same mapping as InputMeter: -20 dB gives frame 85.
    EXPECT_EQ(meter.getCurrentFrame(), 85);
}

TEST(VUMeter, PaintsItsFrameOverTheGreyBackground)
{
    VUMeter meter(BinaryData::getNamedResource);
    meter.setSize(397, 257);
    meter.setReductionDb(10.0f);

    // Frame 22 is the one that 10 dB gave above. VU frame names carry four digits, gate names
    // five.
    const auto frame = decode(BinaryData::getNamedResource, "vu_0022_png");
    const auto expected = render(397, 257,
                                 [&](juce::Graphics& g)
                                 {
                                     g.fillAll(juce::Colour(VUMeter::backgroundColour));
                                     g.drawImageAt(frame, 0, 0);
                                 });
    EXPECT_TRUE(samePixels(snapshot(meter), expected));
}

TEST(InputMeter, PaintsItsFrameStretchedOverItsBounds)
{
    InputMeter meter(BinaryData::getNamedResource);
    meter.setSize(36, 200);
    meter.setLevelDb(-30.0f);

    const auto frame = decode(BinaryData::getNamedResource, "GATE_00064_png");
    const auto expected = render(
        36, 200,
        [&](juce::Graphics& g) {
            g.drawImage(frame, {0.0f, 0.0f, 36.0f, 200.0f}, juce::RectanglePlacement::stretchToFit);
        });
    EXPECT_TRUE(samePixels(snapshot(meter), expected));
    // Without this, a blank snapshot could match a blank expectation and the test would prove
    // nothing.
    EXPECT_FALSE(isBlank(expected));
}

TEST(VUMeter, MissingFramePaintsOnlyTheBackgroundAndIsLookedUpAgain)
{
    // The rest frame is withheld, so the meter at frame 85 draws only grey. Two lookups for two
    // snapshots show the failure is not cached.
    ReducedTable table(BinaryData::table, {"vu_0085_png"});
    VUMeter meter(table.lookup());
    meter.setSize(40, 30);

    const auto grey = render(
        40, 30, [](juce::Graphics& g) { g.fillAll(juce::Colour(VUMeter::backgroundColour)); });
    EXPECT_TRUE(samePixels(snapshot(meter), grey));
    EXPECT_TRUE(samePixels(snapshot(meter), grey));
    EXPECT_EQ(table.lookupsOf("vu_0085_png"), 2);
}

TEST(InputMeter, MissingFramePaintsNothing)
{
    ReducedTable table(BinaryData::table, {"GATE_00000_png"});
    InputMeter meter(table.lookup());
    meter.setSize(36, 200);
    EXPECT_TRUE(isBlank(snapshot(meter)));
    EXPECT_TRUE(isBlank(snapshot(meter)));
    EXPECT_EQ(table.lookupsOf("GATE_00000_png"), 2);
}

TEST(Meters, DecodeEachFrameOnce)
{
    // Nothing is withheld here. 5 dB gives VU frame 43, and -12 dB gives 48 / 60 * 128 = 102.4,
    // frame 102. Each frame is looked up once over three paints.
    ReducedTable table(BinaryData::table, {});
    VUMeter vu(table.lookup());
    InputMeter input(table.lookup());
    vu.setSize(100, 60);
    input.setSize(36, 200);
    vu.setReductionDb(5.0f);
    input.setLevelDb(-12.0f);

    for (int i = 0; i < 3; ++i)
    {
        snapshot(vu);
        snapshot(input);
    }

    EXPECT_EQ(table.lookupsOf("vu_0043_png"), 1);
    EXPECT_EQ(table.lookupsOf("GATE_00102_png"), 1);
}

} // namespace
