#pragma once

// What the tests of editors opened through the test host share: whether a display is
// there, polling for what the plug-in shows, pixel regions of screenshots, and the check
// that opening and closing an editor while audio runs costs the audio thread nothing.
#include "BackgroundAudio.h"
#include "Pixels.h"
#include "tools/testhost/HostedPlugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <thread>

namespace tarnwick::test
{

/** Whether editors can open: tests that need it skip without. */
inline bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

/** Polls until the condition holds or the time is up; returns whether it held. */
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

/** What a DAW does all the time: the editor opened and closed fifty times while another
    thread processes audio. The audio thread allocates nothing and takes no lock beyond
    those the framework's VST3 code takes around every block anyway, and no editor is left
    behind on the heap or among the open files. The plug-in must be prepared and its editor
    closed. */
inline void expectEditorCyclesCostTheAudioThreadNothing(HostedPlugin& plugin, int editorWidth)
{
    auto openFileDescriptors = []
    { return juce::File("/proc/self/fd").getNumberOfChildFiles(juce::File::findFiles); };

    BackgroundAudio quiet(plugin);
    quiet.start(200);
    quiet.finish();
    ASSERT_EQ(quiet.allocations, 0);
    const int locksPerBlock = quiet.locks / quiet.blocks;
    EXPECT_EQ(quiet.locks, locksPerBlock * quiet.blocks);

    // Caches the first editor fills stay filled. What one open editor holds on the heap
    // measures what closing must give back.
    plugin.openEditor();
    plugin.closeEditor();
    const auto heapBefore = mallinfo2().uordblks;
    plugin.openEditor();
    const auto heapOfOneEditor = mallinfo2().uordblks - heapBefore;
    plugin.closeEditor();
    ASSERT_GT(heapOfOneEditor, 0u);
    const auto descriptorsBefore = openFileDescriptors();

    BackgroundAudio audio(plugin);
    audio.start(std::numeric_limits<int>::max());
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        plugin.openEditor();
        ASSERT_EQ(plugin.getEditorBounds().getWidth(), editorWidth) << "cycle " << cycle;
        plugin.closeEditor();
    }
    audio.join();

    EXPECT_GT(audio.blocks, 0);
    EXPECT_EQ(audio.allocations, 0);
    EXPECT_EQ(audio.locks, locksPerBlock * audio.blocks);
    EXPECT_EQ(openFileDescriptors(), descriptorsBefore);
    // An editor left behind each time would be fifty editors' worth.
    EXPECT_LT(mallinfo2().uordblks, heapBefore + 2 * heapOfOneEditor);
}

} // namespace tarnwick::test
