// Run by NoHomeTest in a child process: chroots into the empty folder it is
// given, where no passwd file exists, so that with HOME unset the framework
// finds no home at all; then checks that presets are unavailable and that
// nothing is written, not even at the (chrooted) filesystem root.
// Exit status 0: as expected; 2: the arrangement failed; 1: a check failed.
#include "PresetTestSupport.h"

#include <iostream>
#include <pwd.h>
#include <unistd.h>

namespace
{
int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok)
    {
        std::cerr << "FAILED: " << what << "\n";
        ++failures;
    }
}
} // namespace

int main(int argc, char** argv)
{
    using namespace tarnwick;
    if (argc != 2)
        return 2;
    juce::ScopedJuceInitialiser_GUI gui;

    // Everything the box draws with is built before the filesystem goes away.
    test::PresetTestProcessor processor(sendVornPresetKind());
    juce::Component editor;
    juce::ComboBox presetBox;
    std::shared_ptr<juce::FileChooser> presetChooser;
    PresetBoxController presets(processor.parameters, sendVornPresetKind(), editor, presetBox,
                                presetChooser);
    int launches = 0;
    presets.setChooserLauncher([&](juce::FileChooser&, int, auto) { ++launches; });
    presets.setOverwritePrompt([](const juce::MessageBoxOptions&, auto done) { done(1); });

    if (std::getenv("HOME") != nullptr || chroot(argv[1]) != 0 || chdir("/") != 0 ||
        getpwuid(getuid()) != nullptr)
    {
        std::cerr << "could not take the home away\n";
        return 2;
    }
    check(juce::File::getSpecialLocation(juce::File::userHomeDirectory) == juce::File(),
          "the framework finds no home");

    presets.setupPresetBox(nullptr);
    check(presetBox.getNumItems() == 2 && presetBox.getItemId(0) == 1 &&
              presetBox.getItemText(0) == "Default" && presetBox.getItemId(1) == 9999 &&
              presetBox.getItemText(1) == "Save Preset...",
          "the box lists Default and Save Preset...");
    check(presets.presetFolder() == juce::File(), "no preset folder");

    presets.savePreset("Probe");
    presets.handleSaveChooserResult(juce::File("/Probe.preset"));
    presetBox.setSelectedId(9999, juce::sendNotificationSync);
    check(launches == 0, "no save dialog");
    check(juce::File("/")
              .findChildFiles(juce::File::findFilesAndDirectories, false, "*",
                              juce::File::FollowSymlinks::no)
              .isEmpty(),
          "nothing written at the root");

    return failures == 0 ? 0 : 1;
}
