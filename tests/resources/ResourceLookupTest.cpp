/*
 * Tests name lookup in the four generated resource tables. It covers the name hash, what a miss
 * returns, which names each module holds, that every listed name gives nonempty bytes followed by
 * a zero, and that the embedded typeface matches the Montserrat file on disk. The modules array
 * pairs each table with its name list and expected count, in the order the inModule flags follow.
 */
#include <gtest/gtest.h>

#include "resources/ReceiverBaseResources.h"
#include "resources/ReceiverVornResources.h"
#include "resources/SendBaseResources.h"
#include "resources/SendVornResources.h"

#include <juce_core/juce_core.h>

#include <string>

namespace
{
using namespace tarnwick;

// Holds references to the generated table and list-size objects rather than copies of them.
struct Module
{
    const char* name;
    const ResourceTable& table;
    int resourceCount;
    const char* const* names;
    const int& nameCount;
};

const Module modules[] = {
    {"TarnwickSend-VORN", vorn::send::BinaryData::table, 652,
     vorn::send::BinaryData::namedResourceList, vorn::send::BinaryData::namedResourceListSize},
    {"TarnwickReceiver-VORN", vorn::receiver::BinaryData::table, 655,
     vorn::receiver::BinaryData::namedResourceList,
     vorn::receiver::BinaryData::namedResourceListSize},
    {"TarnwickSend", base::send::BinaryData::table, 263, base::send::BinaryData::namedResourceList,
     base::send::BinaryData::namedResourceListSize},
    {"TarnwickReceiver", base::receiver::BinaryData::table, 740,
     base::receiver::BinaryData::namedResourceList,
     base::receiver::BinaryData::namedResourceListSize}};

// A name counts as present only when the data is non-null and the size is positive.
bool has(const Module& module, const char* name)
{
    int size = -1;
    return module.table.getNamedResource(name, size) != nullptr && size > 0;
}

TEST(ResourceNameHash, CountsBytesAsSignedChars)
{
    // The hash multiplies by 31 and adds each byte. "abc" gives (97 × 31 + 98) × 31 + 99 = 96354,
    // while "Aa" and "BB" both give 2112, so distinct names can collide.
    static_assert(resourceNameHash("abc") == 96354u);
    static_assert(resourceNameHash("\xE9") == 4294967273u); // 2^32 - 23
    static_assert(resourceNameHash("") == 0u);
    EXPECT_EQ(resourceNameHash("Aa"), resourceNameHash("BB"));
}

TEST(GetNamedResource, MissesWriteSizeZeroAndReturnNull)
{
    // The misses are null, empty, frame 129 past the last frame 128, a non-ASCII byte, wrong case,
    // a dot in place of an underscore, and a name without its suffix.
    const char* misses[] = {nullptr,          "",
                            "GATE_00129_png", "\xE9",
                            "gate_00000_png", "GATE_00000_PNG",
                            "GATE_00000.png", "MontserratRegular"};

    for (const auto& module : modules)
        for (const auto* name : misses)
        {
            // Starts nonzero so the test can see the lookup overwrite it with 0.
            int size = 12345;
            EXPECT_EQ(module.table.getNamedResource(name, size), nullptr)
                << module.name << ": " << (name != nullptr ? name : "(null)");
            EXPECT_EQ(size, 0) << module.name;
        }
}

TEST(GetNamedResource, EachModuleHasItsOwnSet)
{
    struct Case
    {
        const char* name;
        bool inModule[4]; // send VORN, receiver VORN, send, receiver
    };

    // vu_0085 is in the receiver base but vu_0100 is not, because that family has 86 frames, 0 to
    // 85. amount_0256 is its last amount frame.
    const Case cases[] = {{"vu_0100_png", {true, true, false, false}},
                          {"vu_0085_png", {true, true, false, true}},
                          {"switchButtonOn_png", {false, false, false, true}},
                          {"SwitchON_png", {true, true, false, false}},
                          {"GATE_00128_png", {true, true, true, false}},
                          {"sendbackgroundtwo_png", {true, false, false, false}},
                          {"tarnwickBGv2_png", {false, true, false, true}},
                          {"tarnwickSendBG_png", {false, false, true, false}},
                          {"menuBackground_png", {false, true, false, false}},
                          {"amount_0256_png", {false, false, false, true}},
                          {"amount_0257_png", {false, false, false, false}},
                          {"MontserratRegular_ttf", {true, true, true, true}}};

    for (const auto& c : cases)
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(has(modules[m], c.name), c.inModule[m]) << modules[m].name << ": " << c.name;
}

TEST(GetNamedResource, NameWithAnotResourcesHashIsAMiss)
{
    // "ON" -> "P/" keeps the hash (31 * 'O' + 'N' == 31 * 'P' + '/').
    ASSERT_EQ(resourceNameHash("ButtonP/_png"), resourceNameHash("ButtonON_png"));
    int size = 7;
    // A matching hash is not enough: the lookup also compares the name, so the altered name misses
    // and size is reset to 0.
    EXPECT_EQ(vorn::send::BinaryData::getNamedResource("ButtonP/_png", size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_NE(vorn::send::BinaryData::getNamedResource("ButtonON_png", size), nullptr);
}

TEST(GetNamedResource, EveryListedNameResolvesToBytesFollowedByAZero)
{
    for (const auto& module : modules)
    {
        // The name list covers exactly the expected resources.
        EXPECT_EQ(module.nameCount, module.resourceCount) << module.name;

        for (int i = 0; i < module.nameCount; ++i)
        {
            int size = 0;
            const auto* data = module.table.getNamedResource(module.names[i], size);
            ASSERT_NE(data, nullptr) << module.name << ": " << module.names[i];
            ASSERT_GT(size, 8);
            // data[size] reads the byte just past the resource, which must be a zero terminator.
            EXPECT_EQ(data[size], 0) << module.names[i];

            if (std::string(module.names[i]).ends_with("_png"))
            {
                // A PNG file begins with one byte and then the letters "PNG", so bytes 1 to 3
                // spell them.
                EXPECT_EQ(std::string(data + 1, 3), "PNG") << module.names[i];
            }
        }
    }
}

TEST(GetNamedResource, TypefaceIsTheEmbeddedMontserratRegular)
{
    juce::MemoryBlock file;
    ASSERT_TRUE(juce::File(TARNWICK_MONTSERRAT_TTF).loadFileAsData(file));

    for (const auto& module : modules)
    {
        int size = 0;
        const auto* data = module.table.getNamedResource("MontserratRegular_ttf", size);
        // The lookup returns the very pointer and size that the table keeps for its typeface.
        EXPECT_EQ(data, module.table.typefaceData) << module.name;
        EXPECT_EQ(size, module.table.typefaceSize) << module.name;
        ASSERT_EQ((size_t) size, file.getSize()) << module.name;
        EXPECT_EQ(std::memcmp(data, file.getData(), file.getSize()), 0) << module.name;
    }

    // The generated named symbols point at those same bytes.
    EXPECT_EQ(vorn::send::BinaryData::MontserratRegular_ttf,
              vorn::send::BinaryData::table.typefaceData);
    EXPECT_EQ(vorn::send::BinaryData::MontserratRegular_ttfSize, (int) file.getSize());
}

} // namespace
