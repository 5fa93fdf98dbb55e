// Saved states no plug-in wrote, restored into every built module through the
// host: nothing crashes, a state that is not the module's changes nothing, a
// damaged end of the framework's section costs nothing of the module's own
// state, and the module goes on processing. The test fixture, whose state
// reader is the framework's plain one, shows what the framework's wrapper does
// on its own with the same damaged sections.
#include "EditionSupport.h"
#include "HostileStates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick::test
{
namespace
{
juce::File fixture()
{
    return juce::File(TARNWICK_BUNDLE_FIXTURE);
}

bool isFixture(const HostedPlugin& plugin)
{
    return plugin.getName() == "TarnwickTestFixture";
}

/** One of two settings of the plug-in's own parameters, which every case
    tells apart: the first is saved, the second stands before each restore. */
void applySettings(HostedPlugin& plugin, bool first)
{
    if (isFixture(plugin))
        plugin.setParameter("gain", first ? 0.5f : 0.125f);
    else if (plugin.getName().startsWith("SEND"))
    {
        setChoice(plugin, "bus", first ? 2 : 1);
        plugin.setParameterPlain("gate", first ? "-30" : "-12");
    }
    else
    {
        setChoice(plugin, "receiver", first ? 2 : 1);
        plugin.setParameterPlain("threshold", first ? "-30" : "-12");
    }
}

enum class Outcome
{
    keeps,    // not a state of the module: the settings that stood stay
    restores, // the module's own state comes back, whatever follows it
};

struct HostileCase
{
    std::string what;
    juce::MemoryBlock bytes;
    Outcome outcome;
    bool ownReaderOnly = false; // aimed at the modules' guarded XML reading
};

/** Every case, built around `saved`, the module's component state, and
    `own`, the module's own bytes inside it. */
std::vector<HostileCase> hostileCases(const juce::MemoryBlock& saved, const juce::MemoryBlock& own)
{
    using namespace hostile;
    const auto size = (juce::uint64) saved.getSize();
    juce::MemoryBlock ownAndMarker(own);
    ownAndMarker.append(marker().getData(), marker().getSize());
    const auto deepPrivateData = nestedPrivateData(100000);
    const auto claiming = privateDataClaimingProperties();

    return {
        {"50,000 nested elements", deeplyNested(), Outcome::keeps, true},
        {"2 MB", twoMegabytes(), Outcome::keeps, true},
        {"23 bytes: size 0xffffffff and the marker", sizeFieldAndMarker(0xffffffffu),
         Outcome::keeps},
        {"the saved state, top byte of its size field set", withSizeFieldTopByteSet(saved),
         Outcome::restores},
        {"a length of 0x7fffffff and a size leaving 0x7fff0000", overlongClaim(), Outcome::keeps},
        {"size field 0", withSizeField(saved, 0), Outcome::restores},
        {"size field equal to the data", withSizeField(saved, size), Outcome::restores},
        {"size field one more than the data", withSizeField(saved, size + 1), Outcome::restores},
        {"size field 2^63", withSizeField(saved, 1ull << 63), Outcome::restores},
        {"size field 2^64 - 1", withSizeField(saved, ~0ull), Outcome::restores},
        {"the marker alone", marker(), Outcome::keeps},
        {"the marker without a size field", ownAndMarker, Outcome::restores},
        {"private data 100,000 levels deep",
         withSection(own, deepPrivateData, deepPrivateData.getSize()), Outcome::restores},
        {"private data claiming 2^31 - 1 properties",
         withSection(own, claiming, claiming.getSize()), Outcome::restores},
    };
}
} // namespace

TEST(HostileState, NoStateCrashesAModuleOrCostsItsOwnSettings)
{
    ASSERT_GT(hostile::deeplyNested().getSize(), 340000u);
    ASSERT_LT(hostile::deeplyNested().getSize(), 360000u);

    for (const auto& bundle : {bundles::sendVorn(), bundles::receiverVorn(), bundles::sendBase(),
                               bundles::receiverBase(), fixture()})
    {
        SCOPED_TRACE(bundle.getFileName().toStdString());
        auto plugin = load(bundle);
        applySettings(*plugin, true);
        const auto saved = plugin->getComponentState();
        const auto savedValues = plugin->getParameterValues();
        const auto own = pluginStateBytes(*plugin);
        ASSERT_GT(own.getSize(), 8u);
        applySettings(*plugin, false);
        const auto standing = plugin->getComponentState();
        const auto standingValues = plugin->getParameterValues();
        ASSERT_NE(savedValues, standingValues);

        Feed feed{*plugin, [](int, std::int64_t) { return 0.25f; }};
        for (const auto& [what, bytes, outcome, ownReaderOnly] : hostileCases(saved, own))
        {
            if (ownReaderOnly && isFixture(*plugin))
                continue;
            SCOPED_TRACE(what);
            plugin->setComponentState(standing);
            plugin->setComponentState(bytes);
            const bool restores = outcome == Outcome::restores;
            EXPECT_EQ(plugin->getParameterValues(), restores ? savedValues : standingValues);
            EXPECT_TRUE(plugin->getComponentState() == (restores ? saved : standing));
            feed.runBlocks(1);
        }
    }
}

// Modules without a bypass parameter of their own get the framework's, which
// it keeps in its private data: the one private data it reads back.
TEST(HostileState, TheFrameworksBypassComesBackWithTheState)
{
    for (const auto& bundle : {bundles::sendVorn(), bundles::sendBase(), fixture()})
    {
        SCOPED_TRACE(bundle.getFileName().toStdString());
        auto plugin = load(bundle);
        for (const float bypass : {1.0f, 0.0f})
        {
            plugin->setParameter("Bypass", bypass);
            const auto saved = plugin->getComponentState();
            plugin->setParameter("Bypass", 1.0f - bypass);
            plugin->setComponentState(saved);
            EXPECT_EQ(plugin->getParameter("Bypass").value, bypass);
        }
    }
}

} // namespace tarnwick::test
