// Each VORN bundle carries its manual page, written from the module's own parameters.
#include "PluginBundles.h"

#include <gtest/gtest.h>

namespace
{
TEST(BundledManualPage, EachVornBundleListsItsOwnControls)
{
    struct Case
    {
        juce::File bundle;
        const char* title;
        juce::StringArray controls;
    };
    const Case cases[] = {
        {tarnwick::test::bundles::receiverVorn(),
         "Tarnwick Receiver VORN",
         {"Attack", "Release", "Amount", "Threshold", "Lookahead", "EQ Carve", "Meter Source",
          "Carve Frequency", "Carve Depth", "Carve Width", "Sync Parameters", "Bypass"}},
        {tarnwick::test::bundles::sendVorn(), "Tarnwick Send VORN", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        const auto page = c.bundle.getChildFile("Contents/Resources/manual-vorn.html");
        ASSERT_TRUE(page.existsAsFile()) << page.getFullPathName();
        const auto text = page.loadFileAsString();
        EXPECT_TRUE(text.contains("<title>" + juce::String(c.title) + "</title>"));
        for (const auto& control : c.controls)
            EXPECT_TRUE(text.contains("<td>" + control + "</td>")) << control;
    }
}
} // namespace
