// Each bundle that has a manual carries its page, written from the module's own parameters.
#include "PluginBundles.h"

#include <gtest/gtest.h>

namespace
{
// Reads each bundle's HTML manual from disk and checks its title and which control names it lists.
TEST(BundledManualPage, EachBundleListsItsOwnControls)
{
    struct Case
    {
        juce::File bundle;
        const char* page;
        const char* title;
        // Listed controls must appear as table cells, and those in notItsControls must not.
        juce::StringArray controls, notItsControls;
    };
    // The VORN Receiver must list the carve controls and the base Receiver must not; the VORN Send
    // case checks only that the page exists and has its title.
    const Case cases[] = {
        {tarnwick::test::bundles::receiverVorn(),
         "manual-vorn.html",
         "Tarnwick Receiver VORN",
         {"Attack", "Release", "Amount", "Threshold", "Lookahead", "EQ Carve", "Meter Source",
          "Carve Frequency", "Carve Depth", "Carve Width", "Sync Parameters", "Bypass"},
         {}},
        {tarnwick::test::bundles::sendVorn(), "manual-vorn.html", "Tarnwick Send VORN", {}, {}},
        {tarnwick::test::bundles::receiverBase(),
         "manual.html",
         "Tarnwick Receiver",
         {"Attack", "Release", "Amount", "Threshold", "Lookahead", "Sync Parameters", "Bypass"},
         {"EQ Carve", "Meter Source", "Carve Frequency", "Carve Depth", "Carve Width"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        // The page is looked up under the bundle's Contents/Resources folder.
        const auto page = c.bundle.getChildFile("Contents/Resources").getChildFile(c.page);
        ASSERT_TRUE(page.existsAsFile()) << page.getFullPathName();
        const auto text = page.loadFileAsString();
        EXPECT_TRUE(text.contains("<title>" + juce::String(c.title) + "</title>"));
        // Matching the whole "<td>name</td>" cell keeps a name from counting when it only appears
        // inside longer text.
        for (const auto& control : c.controls)
            EXPECT_TRUE(text.contains("<td>" + control + "</td>")) << control;
        for (const auto& control : c.notItsControls)
            EXPECT_FALSE(text.contains("<td>" + control + "</td>")) << control;
    }
}
} // namespace
