// The editors as a host opens them: every module's editor open at once in one host process
// while all four play, the base editors opened and closed many times while audio runs, and
// each "Manual" link clicked.
#include "EditionSupport.h"

#include "tools/testhost/HostRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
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

/** The desktop's opener, replaced while the object lives by one that writes down what it was
    asked to open: the framework opens a page by running xdg-open from the PATH. */
class RecordingOpener
{
public:
    RecordingOpener()
    {
        folder.createDirectory();
        const auto opener = folder.getChildFile("xdg-open");
        opener.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record.getFullPathName() +
                                   "\"\n",
                               false, false, "\n");
        opener.setExecutePermission(true);
        if (const char* path = std::getenv("PATH"))
            previousPath = path;
        setenv("PATH", (folder.getFullPathName().toStdString() + ":" + previousPath).c_str(), 1);
    }
    ~RecordingOpener()
    {
        setenv("PATH", previousPath.c_str(), 1);
        folder.deleteRecursively();
    }

    juce::StringArray opened() const
    {
        juce::StringArray lines;
        record.readLines(lines);
        lines.removeEmptyStrings();
        return lines;
    }

private:
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("tk-opener", "");
    juce::File record = folder.getChildFile("opened");
    std::string previousPath;
};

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
    for (size_t i = 0; i < plugins.size(); ++i)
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

// Each link opens the page its own bundle carries: the module finds it from its own binary,
// wherever the host loaded it from.
TEST(HostedEditors, EachManualLinkOpensThePageInItsOwnBundle)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";

    struct Case
    {
        juce::File bundle;
        juce::Point<int> link; // the middle of the "Manual" label
        const char* page;
    };
    const Case cases[] = {
        {bundles::sendVorn(), {533 + 40, 116 + 10}, "manual-vorn.html"},
        {bundles::receiverVorn(), {718 + 40, 131 + 10}, "manual-vorn.html"},
        {bundles::receiverBase(), {918 + 40, 126 + 10}, "manual.html"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bundle.getFileName());
        const auto page = c.bundle.getChildFile("Contents/Resources").getChildFile(c.page);
        ASSERT_TRUE(page.existsAsFile()) << page.getFullPathName();

        RecordingOpener opener;
        auto plugin = load(c.bundle);
        plugin->openEditor();
        plugin->clickEditor(c.link.x, c.link.y);
        for (int waited = 0; opener.opened().isEmpty() && waited < 10000; waited += 20)
            juce::Thread::sleep(20);
        plugin->closeEditor();

        const auto opened = opener.opened();
        ASSERT_EQ(opened.size(), 1) << opened.joinIntoString("\n");
        EXPECT_EQ(juce::URL(opened[0]).getLocalFile(), page) << opened[0];
    }
}

} // namespace
} // namespace tarnwick::test
