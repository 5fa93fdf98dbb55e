// The fixture's editor opened as a Linux DAW opens it, in a real X11 window: screenshots
// read back from the X server, clicks and drags sent as real pointer events. These tests
// need an X display (scripts/test.sh runs them under Xvfb) and skip without one.
#include "HostedEditorSupport.h"
#include "tests/tools/TestSupport.h"
#include "tests/tools/fixture-plugin/FixtureEditorLayout.h"
#include "tools/testhost/HostedPlugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarnwick
{
namespace
{
namespace layout = fixture::layout;

juce::uint32 pixelAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}

using test::eventually;

class HostedEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::hasDisplay())
            GTEST_SKIP() << "needs an X display (DISPLAY is not set)";
        plugin = std::make_unique<HostedPlugin>(test::fixtureBundle());
    }

    juce::uint32 lampColour() const
    {
        return pixelAt(plugin->captureEditor(), layout::modeLamp.centreX(),
                       layout::modeLamp.centreY());
    }

    std::unique_ptr<HostedPlugin> plugin;
};

TEST_F(HostedEditor, OpensInARealWindowWhoseScreenshotShowsThePluginsPixels)
{
    EXPECT_FALSE(plugin->isEditorOpen());
    EXPECT_THROW(plugin->captureEditor(), std::runtime_error);
    plugin->openEditor();
    ASSERT_TRUE(plugin->isEditorOpen());
    plugin->openEditor(); // already open: nothing happens
    EXPECT_EQ(plugin->getEditorBounds(), juce::Rectangle<int>(layout::width, layout::height));

    const auto image = plugin->captureEditor();
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(layout::width, layout::height));
    for (const auto& [box, colour] : {std::pair{layout::topLeft, layout::topLeftColour},
                                      std::pair{layout::topRight, layout::topRightColour},
                                      std::pair{layout::bottomLeft, layout::bottomLeftColour},
                                      std::pair{layout::bottomRight, layout::bottomRightColour},
                                      std::pair{layout::modeLamp, layout::lampAudioColour}})
        EXPECT_EQ(pixelAt(image, box.centreX(), box.centreY()), colour)
            << "at " << box.centreX() << ", " << box.centreY();

    // A parameter the host sets reaches the plug-in's window.
    plugin->setParameterPlain("mode", "Position");
    EXPECT_TRUE(eventually([&] { return lampColour() == layout::lampPositionColour; }));

    const auto png = juce::File::createTempFile(".png");
    plugin->saveEditorScreenshot(png);
    const auto saved = juce::ImageFileFormat::loadFrom(png);
    png.deleteFile();
    ASSERT_EQ(saved.getBounds(), image.getBounds());
    EXPECT_EQ(pixelAt(saved, layout::topLeft.centreX(), layout::topLeft.centreY()),
              layout::topLeftColour);
    EXPECT_EQ(pixelAt(saved, layout::modeLamp.centreX(), layout::modeLamp.centreY()),
              layout::lampPositionColour);

    plugin->closeEditor();
    EXPECT_FALSE(plugin->isEditorOpen());
    plugin->closeEditor(); // already closed: nothing happens
}

TEST_F(HostedEditor, AClickOnTheToggleReachesThePluginsWindowAndChangesItsParameter)
{
    plugin->openEditor();
    ASSERT_EQ(plugin->getParameter("mode").value, 0.0f);

    for (const float expected : {1.0f, 0.0f})
    {
        plugin->clickEditor(layout::modeToggle.centreX(), layout::modeToggle.centreY());
        EXPECT_TRUE(eventually([&] { return plugin->getParameter("mode").value == expected; }))
            << "mode " << plugin->getParameter("mode").value << ", expected " << expected;
        const auto lamp = expected > 0.5f ? layout::lampPositionColour : layout::lampAudioColour;
        EXPECT_TRUE(eventually([&] { return lampColour() == lamp; }));
    }

    // Outside the view nothing is sent.
    EXPECT_THROW(plugin->clickEditor(layout::width, 0), std::invalid_argument);
    EXPECT_THROW(plugin->clickEditor(0, -1), std::invalid_argument);
}

TEST_F(HostedEditor, ADragAlongTheSliderChangesItsParameter)
{
    plugin->openEditor();
    plugin->setParameter("gain", 0.0f);
    const auto& slider = layout::gainSlider;
    const int left = slider.x + 2;
    const int right = slider.x + slider.width - 3;

    plugin->dragEditor(left, slider.centreY(), right - left, 0);
    EXPECT_TRUE(eventually([&] { return plugin->getParameter("gain").value >= 0.95f; }))
        << plugin->getParameter("gain").value;
    // From the far end back, and on beyond the window's edge.
    plugin->dragEditor(right, slider.centreY(), -right - 50, 0);
    EXPECT_TRUE(eventually([&] { return plugin->getParameter("gain").value <= 0.05f; }))
        << plugin->getParameter("gain").value;
}

// What a DAW does all the time: the editor opened and closed while audio runs. The audio
// thread must not allocate or lock because of it, and nothing may pile up.
TEST_F(HostedEditor, OpensAndClosesFiftyTimesWhileAnotherThreadProcessesAudio)
{
    plugin->prepare(48000.0, 64, 2);
    test::expectEditorCyclesCostTheAudioThreadNothing(*plugin, layout::width);
}

} // namespace
} // namespace tarnwick
