/*
 * Checks the decoded contents of the four resource sets. Animated families are named by a prefix,
 * a zero-padded frame number and "_png". expectFamilies requires frames 0 to count - 1 to decode
 * at a given size with alpha, and requires frame count itself to miss. expectSingles checks each
 * standalone image's size and whether it is RGB or RGBA. Further tests pin which files are
 * byte-identical across or within modules and check that no two neighbouring frames match. All
 * comparisons go through bytesOf and sameBytes, and sameBytes never counts a miss as equal.
 */
#include <gtest/gtest.h>

#include "resources/ReceiverBaseResources.h"
#include "resources/ReceiverVornResources.h"
#include "resources/SendBaseResources.h"
#include "resources/SendVornResources.h"

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <string>

namespace
{
using namespace tarnwick;

using Lookup = ResourceLookup;

// Pads the frame number to digits places: ("GATE_", 5, 64) gives "GATE_00064_png" and ("vu_", 4,
// 85) gives "vu_0085_png". snprintf cuts off anything past 95 characters.
std::string frameName(const char* prefix, int digits, int frame)
{
    char name[96];
    std::snprintf(name, sizeof(name), "%s%0*d_png", prefix, digits, frame);
    return name;
}

struct Bytes
{
    const char* data;
    int size;
};

// A miss gives null data, which the helpers below check for.
Bytes bytesOf(Lookup lookup, const std::string& name)
{
    int size = 0;
    const auto* data = lookup(name.c_str(), size);
    return {data, size};
}

bool sameBytes(Bytes a, Bytes b)
{
    // False whenever either side is null, so two misses never count as equal.
    return a.data != nullptr && b.data != nullptr && a.size == b.size &&
           std::memcmp(a.data, b.data, (size_t) a.size) == 0;
}

// The PNG header's colour type: 2 for RGB, 6 for RGB with alpha.
int colourType(Bytes png)
{
    // After the 8-byte signature come the IHDR chunk's 4-byte length and 4-byte type, then 4-byte
    // width and height, then bit depth at offset 24 and colour type at 25. Data too short for that
    // gives -1, which matches neither 2 nor 6.
    return png.size > 25 ? (unsigned char) png.data[25] : -1;
}

::testing::AssertionResult isImage(Lookup lookup, const std::string& name, int width, int height,
                                   bool rgb)
{
    const auto bytes = bytesOf(lookup, name);

    if (bytes.data == nullptr)
        return ::testing::AssertionFailure() << name << " is missing";

    // Undecodable data gives an invalid image of width and height 0, so the size check below
    // catches it too.
    const auto image = juce::ImageFileFormat::loadFrom(bytes.data, (size_t) bytes.size);

    if (image.getWidth() != width || image.getHeight() != height)
        return ::testing::AssertionFailure()
               << name << " is " << image.getWidth() << " x " << image.getHeight();

    // rgb false means the image must carry alpha, colour type 6.
    if (colourType(bytes) != (rgb ? 2 : 6))
        return ::testing::AssertionFailure()
               << name << " has PNG colour type " << colourType(bytes);

    return ::testing::AssertionSuccess();
}

struct FamilySpec
{
    const char* prefix;
    // count is the number of frames, numbered 0 to count - 1, and digits is the zero-padding
    // width.
    int digits, count, width, height;
};

struct SingleSpec
{
    const char* name;
    int width, height;
    bool rgb;
};

void expectFamilies(Lookup lookup, std::initializer_list<FamilySpec> families)
{
    for (const auto& family : families)
    {
        // Family frames are always expected with alpha. A failing ASSERT returns from this helper
        // only, so it skips the remaining families but not the calling test's later checks.
        for (int i = 0; i < family.count; ++i)
            ASSERT_TRUE(isImage(lookup, frameName(family.prefix, family.digits, i), family.width,
                                family.height, false));

        // The frame just past the last must miss, so a family cannot hold extra frames.
        EXPECT_EQ(bytesOf(lookup, frameName(family.prefix, family.digits, family.count)).data,
                  nullptr)
            << family.prefix << " has more frames";
    }
}

void expectSingles(Lookup lookup, std::initializer_list<SingleSpec> singles)
{
    for (const auto& single : singles)
        EXPECT_TRUE(isImage(lookup, single.name, single.width, single.height, single.rgb));
}

TEST(ResourceSets, SendVorn)
{
    const auto lookup = vorn::send::BinaryData::getNamedResource;
    // 129 frames means frames 0 to 128.
    expectFamilies(lookup, {{"GATE_", 5, 129, 72, 400},
                            {"GATE_knob_", 5, 129, 72, 400},
                            {"smallKnob_", 5, 129, 106, 110},
                            {"mediumKnob_", 5, 129, 214, 216},
                            {"vu_", 4, 129, 397, 257}});
    expectSingles(lookup, {{"sendbackgroundtwo_png", 800, 600, false},
                           {"ButtonON_png", 92, 60, false},
                           {"ButtonOFF_png", 92, 60, false},
                           {"SwitchONTWO_png", 58, 32, false},
                           {"SwitchOFF_png", 58, 32, false},
                           {"SwitchON_png", 58, 32, false}});
}

TEST(ResourceSets, ReceiverVorn)
{
    const auto lookup = vorn::receiver::BinaryData::getNamedResource;
    expectFamilies(lookup, {{"GATE_", 5, 129, 72, 400},
                            {"GATE_knob_", 5, 129, 72, 400},
                            {"smallKnob_", 5, 129, 106, 110},
                            {"mediumKnob_", 5, 129, 214, 216},
                            {"vu_", 4, 129, 397, 257}});
    expectSingles(lookup, {{"tarnwickBGv2_png", 800, 600, false},
                           {"ButtonON_png", 92, 60, false},
                           {"ButtonOFF_png", 92, 60, false},
                           {"SwitchONTWO_png", 58, 32, false},
                           {"SwitchOFF_png", 58, 32, false},
                           {"SyncButtonON_png", 92, 60, false},
                           {"SyncButtonACT_png", 92, 60, false},
                           {"SwitchON_png", 58, 32, false},
                           {"menuBackground_png", 204, 26, false}});
}

TEST(ResourceSets, ReceiverBase)
{
    const auto lookup = base::receiver::BinaryData::getNamedResource;
    expectFamilies(lookup, {{"attack_", 4, 129, 120, 120},
                            {"release_", 4, 129, 120, 120},
                            {"amount_", 4, 257, 241, 241},
                            {"threshold_", 4, 129, 57, 205},
                            {"vu_", 4, 86, 199, 129}});
    // Here the background is RGB at 1000 x 600, while the VORN receiver's image of the same name
    // is 800 x 600 with alpha.
    expectSingles(lookup, {{"tarnwickBGv2_png", 1000, 600, true},
                           {"threshold_scale_png", 25, 305, false},
                           {"SyncParamsOn_png", 75, 55, false},
                           {"SyncParamsOff_png", 75, 55, false},
                           {"SyncButtonACT_png", 75, 55, false},
                           {"recButtonOn_png", 75, 55, false},
                           {"recButtonOff_png", 75, 55, false},
                           {"switchButtonOn_png", 50, 26, false},
                           {"switchButtonOff_png", 50, 26, false}});
}

TEST(ResourceSets, SendBase)
{
    const auto lookup = base::send::BinaryData::getNamedResource;
    // The base send's gate knob frames are 80 x 448, unlike the 72 x 400 VORN frames.
    expectFamilies(lookup, {{"GATE_", 5, 129, 72, 400}, {"GATE_knob_", 5, 129, 80, 448}});
    expectSingles(lookup, {{"tarnwickSendBGv2_png", 333, 600, true},
                           {"tarnwickSendBG_png", 333, 600, true},
                           {"sendButtonOnv2_png", 75, 55, false},
                           {"sendButtonOffv2_png", 75, 55, false}});
}

TEST(ResourceSets, SharedAndDifferingFiles)
{
    const auto sendVorn = vorn::send::BinaryData::getNamedResource;
    const auto receiverVorn = vorn::receiver::BinaryData::getNamedResource;
    const auto sendBase = base::send::BinaryData::getNamedResource;
    const auto receiverBase = base::receiver::BinaryData::getNamedResource;

    // These files must be the same bytes in both VORN modules.
    for (const auto* name :
         {"GATE_00064_png", "GATE_knob_00064_png", "smallKnob_00107_png", "mediumKnob_00000_png",
          "vu_0085_png", "ButtonON_png", "SwitchONTWO_png", "SwitchON_png"})
        EXPECT_TRUE(sameBytes(bytesOf(sendVorn, name), bytesOf(receiverVorn, name))) << name;

    // A plain gate frame is shared by the VORN and base send sets. The gate knob, the sync button
    // and the background differ between sets.
    EXPECT_TRUE(
        sameBytes(bytesOf(sendVorn, "GATE_00100_png"), bytesOf(sendBase, "GATE_00100_png")));
    EXPECT_FALSE(sameBytes(bytesOf(sendVorn, "GATE_knob_00010_png"),
                           bytesOf(sendBase, "GATE_knob_00010_png")));
    EXPECT_FALSE(sameBytes(bytesOf(receiverVorn, "SyncButtonACT_png"),
                           bytesOf(receiverBase, "SyncButtonACT_png")));
    EXPECT_FALSE(sameBytes(bytesOf(receiverVorn, "tarnwickBGv2_png"),
                           bytesOf(receiverBase, "tarnwickBGv2_png")));

    // Different names can hold the same image: the send's v2 buttons match the receiver's record
    // buttons, and SyncParamsOff matches recButtonOff.
    EXPECT_TRUE(sameBytes(bytesOf(sendBase, "sendButtonOnv2_png"),
                          bytesOf(receiverBase, "recButtonOn_png")));
    EXPECT_TRUE(sameBytes(bytesOf(sendBase, "sendButtonOffv2_png"),
                          bytesOf(receiverBase, "recButtonOff_png")));
    EXPECT_TRUE(sameBytes(bytesOf(receiverBase, "SyncParamsOff_png"),
                          bytesOf(receiverBase, "recButtonOff_png")));

    // Attack and release hold identical frames, 0 to 128 inclusive.
    for (int i = 0; i <= 128; ++i)
        EXPECT_TRUE(sameBytes(bytesOf(receiverBase, frameName("attack_", 4, i)),
                              bytesOf(receiverBase, frameName("release_", 4, i))))
            << i;
}

// The look-and-feels and meters are checked by which frame they draw, so every frame of a
// family must be told apart from its neighbours; they also have to look as if they moved.
TEST(ResourceSets, NeighbouringFramesDiffer)
{
    struct Family
    {
        Lookup lookup;
        const char* prefix;
        int digits, count;
    };

    // release_ needs no entry here, since the previous test shows each of its frames equals
    // attack_'s.
    const Family families[] = {{vorn::send::BinaryData::getNamedResource, "GATE_", 5, 129},
                               {vorn::send::BinaryData::getNamedResource, "GATE_knob_", 5, 129},
                               {vorn::send::BinaryData::getNamedResource, "smallKnob_", 5, 129},
                               {vorn::send::BinaryData::getNamedResource, "mediumKnob_", 5, 129},
                               {vorn::send::BinaryData::getNamedResource, "vu_", 4, 129},
                               {base::send::BinaryData::getNamedResource, "GATE_knob_", 5, 129},
                               {base::receiver::BinaryData::getNamedResource, "attack_", 4, 129},
                               {base::receiver::BinaryData::getNamedResource, "amount_", 4, 257},
                               {base::receiver::BinaryData::getNamedResource, "threshold_", 4, 129},
                               {base::receiver::BinaryData::getNamedResource, "vu_", 4, 86}};

    for (const auto& family : families)
        for (int i = 1; i < family.count; ++i)
            EXPECT_FALSE(
                sameBytes(bytesOf(family.lookup, frameName(family.prefix, family.digits, i - 1)),
                          bytesOf(family.lookup, frameName(family.prefix, family.digits, i))))
                << family.prefix << i;
}

} // namespace
