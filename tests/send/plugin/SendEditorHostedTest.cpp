// The Send VORN's editor as a Linux DAW shows it: the built bundle's VST3 view in a real
// X11 window, read back from the X server and clicked through XTest. Needs an X display
// (scripts/test.sh runs these under Xvfb) and skips without one.
#include "HostedEditorSupport.h"
#include "PluginBundles.h"
#include "resources/SendVornResources.h"
#include "tools/testhost/HostedPlugin.h"

#include <gtest/gtest.h>

namespace tarnwick
{
namespace
{
using test::eventually;
using test::region;
using test::samePixels;

juce::Image background()
{
    int size = 0;
    const auto* data = vorn::send::BinaryData::getNamedResource("sendbackgroundtwo_png", size);
    return juce::ImageFileFormat::loadFrom(data, (size_t) size);
}

class SendEditorHosted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::hasDisplay())
            GTEST_SKIP() << "needs an X display (DISPLAY is not set)";
        plugin = std::make_unique<HostedPlugin>(test::bundles::sendVorn());
    }

    std::unique_ptr<HostedPlugin> plugin;
};

TEST_F(SendEditorHosted, ShowsItsArtInARealWindowAndFollowsItsParameters)
{
    plugin->openEditor();
    ASSERT_EQ(plugin->getEditorBounds(), juce::Rectangle<int>(800, 600));
    const auto shot = plugin->captureEditor();
    ASSERT_EQ(shot.getBounds(), juce::Rectangle<int>(800, 600));

    // Where no control lies, the window shows the module's own background, not the
    // framework's fallback colour.
    const auto art = background();
    ASSERT_TRUE(art.isValid());
    for (const auto& at : {juce::Point<int>(400, 20), juce::Point<int>(20, 590),
                           juce::Point<int>(780, 60), juce::Point<int>(640, 420)})
        EXPECT_EQ(shot.getPixelAt(at.x, at.y).getARGB(),
                  art.getPixelAt(at.x, at.y).withAlpha(1.0f).getARGB())
            << at.toString();

    // The threshold knob's filmstrip frame follows its parameter.
    const juce::Rectangle<int> knob(38, 164, 107, 107);
    plugin->setParameter("compThreshold", 0.0f);
    ASSERT_TRUE(eventually(
        [&] { return !samePixels(region(plugin->captureEditor(), knob), region(shot, knob)); }));
    const auto atZero = region(plugin->captureEditor(), knob);
    plugin->setParameter("compThreshold", 1.0f);
    EXPECT_TRUE(
        eventually([&] { return !samePixels(region(plugin->captureEditor(), knob), atZero); }));
}

TEST_F(SendEditorHosted, AClickOnAToggleSetsItsParameter)
{
    plugin->openEditor();
    ASSERT_EQ(plugin->getParameter("compEnabled").value, 0.0f);
    plugin->clickEditor(69 + 23, 119 + 15); // the compressor button
    EXPECT_TRUE(eventually([&] { return plugin->getParameter("compEnabled").value == 1.0f; }));
    plugin->clickEditor(69 + 23, 119 + 15);
    EXPECT_TRUE(eventually([&] { return plugin->getParameter("compEnabled").value == 0.0f; }));
}

// What a DAW does all the time: the editor opened and closed while audio runs. The audio
// thread must not allocate or lock because of it, and nothing may pile up.
TEST_F(SendEditorHosted, OpensAndClosesFiftyTimesWhileAnotherThreadProcessesAudio)
{
    plugin->prepare(48000.0, 64, 2);
    test::expectEditorCyclesCostTheAudioThreadNothing(*plugin, 800);
}

} // namespace
} // namespace tarnwick
