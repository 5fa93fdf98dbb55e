// The Send VORN's editor as a Linux DAW shows it: the built bundle's VST3 view in a real
// X11 window, read back from the X server and clicked through XTest. Needs an X display
// (scripts/test.sh runs these under Xvfb) and skips without one.
#include "BackgroundAudio.h"
#include "PluginBundles.h"
#include "resources/SendVornResources.h"
#include "tools/testhost/HostedPlugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <thread>

namespace tarnwick
{
namespace
{
bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

template <typename Condition> bool eventually(Condition condition, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

juce::Image background()
{
    int size = 0;
    const auto* data = vorn::send::BinaryData::getNamedResource("sendbackgroundtwo_png", size);
    return juce::ImageFileFormat::loadFrom(data, (size_t) size);
}

juce::Image region(const juce::Image& image, juce::Rectangle<int> area)
{
    return image.getClippedImage(area).createCopy();
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

class SendEditorHosted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!hasDisplay())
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

    // The framework's VST3 code takes a few locks around every block, editor or not.
    test::BackgroundAudio quiet(*plugin);
    quiet.start(200);
    quiet.finish();
    ASSERT_EQ(quiet.allocations, 0);
    const int locksPerBlock = quiet.locks / quiet.blocks;

    plugin->openEditor();
    plugin->closeEditor();
    const auto heapBefore = mallinfo2().uordblks;
    plugin->openEditor();
    const auto heapOfOneEditor = mallinfo2().uordblks - heapBefore;
    plugin->closeEditor();
    ASSERT_GT(heapOfOneEditor, 0u);

    test::BackgroundAudio audio(*plugin);
    audio.start(std::numeric_limits<int>::max());
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        plugin->openEditor();
        ASSERT_EQ(plugin->getEditorBounds().getWidth(), 800) << "cycle " << cycle;
        plugin->closeEditor();
    }
    audio.join();

    EXPECT_GT(audio.blocks, 0);
    EXPECT_EQ(audio.allocations, 0);
    EXPECT_EQ(audio.locks, locksPerBlock * audio.blocks);
    EXPECT_LT(mallinfo2().uordblks, heapBefore + 2 * heapOfOneEditor);
}

} // namespace
} // namespace tarnwick
