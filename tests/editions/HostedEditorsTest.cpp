// The editors as a host opens them: every module's editor open at once in one host process
// while all four play, and the base editors opened and closed many times while audio runs.
#include "EditionSupport.h"

#include "tools/testhost/HostRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tarnwick::test
{
namespace
{
bool hasDisplay()
{
    return HostRuntime::get().call(
        [] { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; });
}

/** Opens the plug-in's editor in a window of its own, as a host's view does; null when the
    plug-in has none. */
std::unique_ptr<juce::AudioProcessorEditor> openEditor(HostedPlugin& plugin)
{
    return HostRuntime::get().call(
        [&]
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor(
                plugin.getInstance().hasEditor() ? plugin.getInstance().createEditor() : nullptr);
            if (editor != nullptr)
            {
                editor->addToDesktop(0);
                editor->setVisible(true);
            }
            return editor;
        });
}

void closeEditor(std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    HostRuntime::get().call([&] { editor.reset(); });
}

const Signal tone = [](int, std::int64_t n) { return n % 100 < 50 ? 0.5f : -0.5f; };

TEST(HostedEditors, EveryModulesEditorOpenAtOnceWhileAllFourPlay)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";

    std::vector<std::unique_ptr<HostedPlugin>> plugins;
    for (const auto& bundle : {bundles::sendVorn(), bundles::receiverVorn(), bundles::sendBase(),
                               bundles::receiverBase()})
        plugins.push_back(load(bundle));

    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
    for (auto& plugin : plugins)
        editors.push_back(openEditor(*plugin));
    // The Sends and the base Receiver have editors; the VORN Receiver's opens with them once
    // it has one.
    for (size_t i : {0u, 2u, 3u})
    {
        ASSERT_NE(editors[i], nullptr) << plugins[i]->getName();
        EXPECT_TRUE(HostRuntime::get().call([&] { return editors[i]->isShowing(); }));
    }

    std::vector<Feed> feeds;
    for (auto& plugin : plugins)
        feeds.emplace_back(*plugin, tone);
    for (int block = 0; block < 40; ++block)
        for (auto& feed : feeds)
            feed.run();
    // The base Send's audio passes through unchanged while its editor is open.
    EXPECT_EQ(feeds[2].output[0][1000], tone(0, 1000));

    for (auto& editor : editors)
        closeEditor(editor);
    feeds.clear();
    plugins.clear();
    EXPECT_EQ(load(bundles::receiverBase())->getName(), "RECEIVE-Tarnwick");
}

TEST(HostedEditors, BaseEditorsOpenAndClose50TimesWhileAudioRuns)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";

    auto send = load(bundles::sendBase());
    auto receiver = load(bundles::receiverBase());
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            Feed sendFeed{*send, tone}, receiverFeed{*receiver, tone};
            while (!stop)
            {
                sendFeed.run();
                receiverFeed.run();
                sendFeed.output.assign(sendFeed.output.size(), {});
                receiverFeed.output.assign(receiverFeed.output.size(), {});
                ++blocks;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

    for (int round = 0; round < 50; ++round)
    {
        auto sendEditor = openEditor(*send);
        auto receiverEditor = openEditor(*receiver);
        ASSERT_NE(sendEditor, nullptr);
        ASSERT_NE(receiverEditor, nullptr);
        closeEditor(receiverEditor);
        closeEditor(sendEditor);
    }

    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
}

} // namespace
} // namespace tarnwick::test
