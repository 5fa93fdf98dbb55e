/*
 * Helpers that put preset tests in a throwaway home. TemporaryHome points HOME at a fresh folder,
 * so preset folders land under its Documents. PresetTestProcessor holds a parameter tree with the
 * real layout for a kind. PresetEditorStub wires a PresetBoxController to a combo box, with the
 * file chooser and the overwrite prompt recorded instead of shown. Tests write files with
 * writePreset, build a stub whose constructor sets up the box, choose an item and compare values()
 * before and after.
 */
#include "PresetTestSupport.h"

#include "receiver/parameters/ReceiverParameters.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tarnwick::test
{

TemporaryHome::TemporaryHome()
{
    folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getNonexistentChildFile("tk-presets-home", "");
    folder.createDirectory();
    // The old value is kept so that the destructor can put it back, or unset HOME if there was
    // none.
    if (const char* home = std::getenv("HOME"))
    {
        hadHome = true;
        previousHome = home;
    }
    // The last argument 1 overwrites any existing HOME for the whole process until the destructor
    // runs.
    setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    if (hadHome)
        setenv("HOME", previousHome.c_str(), 1);
    else
        unsetenv("HOME");
    // HOME is restored first, and the folder is deleted with everything the test wrote into it.
    folder.deleteRecursively();
}

// The path <home>/Documents/<relativeFolder>; nothing is created here, since writePreset makes the
// folders.
juce::File TemporaryHome::presetFolder(const PresetKind& kind) const
{
    return folder.getChildFile("Documents").getChildFile(kind.relativeFolder);
}

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout layoutOf(const PresetKind& kind)
{
    // Kinds are matched by address, so only the objects returned by the kind functions select a
    // layout; any other kind gets the base receiver layout.
    if (&kind == &sendVornPresetKind())
        return vorn::TarnwickSendAudioProcessor::createParameterLayout();
    return &kind == &receiverVornPresetKind() ? vornReceiverParameterLayout()
                                              : baseReceiverParameterLayout();
}
} // namespace

// No undo manager is given, so parameter changes are not recorded for undo.
PresetTestProcessor::PresetTestProcessor(const PresetKind& kind)
    : parameters(*this, nullptr, "Parameters", layoutOf(kind))
{
}

std::map<juce::String, float> PresetTestProcessor::values() const
{
    std::map<juce::String, float> result;
    // Parameters that carry no ID are left out of the map; the values are normalised to 0..1.
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            result[withId->getParameterID()] = parameter->getValue();
    return result;
}

void PresetTestProcessor::set(const juce::String& id, float normalised)
{
    // Goes through setValueNotifyingHost, the path a host edit takes.
    parameters.getParameter(id)->setValueNotifyingHost(normalised);
}

void PresetTestProcessor::scramble(int seed)
{
    juce::Random random(seed);
    for (auto* parameter : getParameters())
    {
        // Any value a step away from the default; choices and switches snap.
        const auto target =
            std::fmod(parameter->getDefaultValue() + 0.3f + 0.4f * random.nextFloat(), 1.0f);
        parameter->setValueNotifyingHost(target);
    }
}

PresetEditorStub::PresetEditorStub(juce::AudioProcessorValueTreeState& parameters,
                                   const PresetKind& kind)
    : presets(parameters, kind, editor, presetBox, presetChooser,
              kind.saveItemInBox ? nullptr : &saveButton)
{
    // Records the flags instead of opening a dialog, so tests can count launches and check their
    // modes.
    presets.setChooserLauncher([this](juce::FileChooser&, int flags, auto)
                               { launchFlags.push_back(flags); });
    // Each prompt's options and its callback are queued, and nothing is decided until answer() is
    // called.
    presets.setOverwritePrompt(
        [this](const juce::MessageBoxOptions& options, auto done)
        {
            questions.push_back(options);
            pendingAnswers.push_back(std::move(done));
        });
    presets.setupPresetBox(nullptr);
}

std::vector<std::string> entriesOf(const juce::ComboBox& box)
{
    std::vector<std::string> result;
    // Walks the root menu, not the item indices, so separators show up as "---" in their place.
    for (juce::PopupMenu::MenuItemIterator it(*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        result.push_back(item.isSeparator
                             ? std::string("---")
                             : (item.text + "=" + juce::String(item.itemID)).toStdString());
    }
    return result;
}

std::vector<std::string> PresetEditorStub::entries() const
{
    return entriesOf(presetBox);
}

void PresetEditorStub::choose(const juce::String& text)
{
    // Item indices skip separators, so index i is the matching item; the sync notification runs
    // any change handler before choose returns.
    for (int i = 0; i < presetBox.getNumItems(); ++i)
        if (presetBox.getItemText(i) == text)
        {
            presetBox.setSelectedItemIndex(i, juce::sendNotificationSync);
            return;
        }
    // The failure is recorded and the test goes on with nothing selected.
    ADD_FAILURE() << "no item " << text;
}

void PresetEditorStub::answer(int result)
{
    // Answers are given oldest first; the callback is moved out and erased before it runs, so a
    // callback that queues a new question leaves the queue consistent.
    ASSERT_FALSE(pendingAnswers.empty());
    auto done = std::move(pendingAnswers.front());
    pendingAnswers.erase(pendingAnswers.begin());
    done(result);
}

std::map<juce::String, float> valuesAfterChoosing(PresetTestProcessor& processor,
                                                  const PresetKind& kind, const juce::String& item)
{
    // The temporary stub lives until the end of this statement, so the preset is applied before
    // the values are read.
    PresetEditorStub(processor, kind).choose(item);
    return processor.values();
}

std::vector<std::string> expectedEntries(const PresetKind& kind,
                                         const std::vector<std::string>& names)
{
    // Default is ID 1 and the presets take 2, 3 and so on in order: {"A", "B"} gives Default=1,
    // A=2, B=3, then "---" and Save Preset...=9999 when the kind keeps its save item in the box.
    std::vector<std::string> result{"Default=1"};
    for (size_t k = 0; k < names.size(); ++k)
        result.push_back(names[k] + "=" + std::to_string(k + 2));
    if (kind.saveItemInBox)
    {
        result.push_back("---");
        result.push_back("Save Preset...=9999");
    }
    return result;
}

std::vector<std::string> listingOrder(const juce::File& folder)
{
    std::vector<std::string> names;
    // Uses the filesystem's own iteration order, unsorted; only regular files ending in .preset
    // count, named by their stem.
    for (const auto& entry :
         std::filesystem::directory_iterator(folder.getFullPathName().toStdString()))
        if (entry.is_regular_file() && entry.path().extension() == ".preset")
            names.push_back(entry.path().stem().string());
    return names;
}

void expectEditorPresetBoxReadsItsFolder(
    const std::function<std::unique_ptr<juce::Component>()>& makeEditor, int boxIndex,
    juce::AudioProcessorValueTreeState& parameters, const juce::String& relativeFolder,
    const juce::String& parameterId, bool saveItem)
{
    const TemporaryHome home;
    const auto documents = home.home().getChildFile("Documents");
    auto& parameter = *parameters.getParameter(parameterId);
    // Reset to the default first, so that the preset's target (0.75 when the default is below 0.5,
    // otherwise 0.25) is a visible change.
    parameter.setValueNotifyingHost(parameter.getDefaultValue());
    const auto target = parameter.getDefaultValue() < 0.5f ? 0.75f : 0.25f;
    for (const auto* folder : {"TarnwickSend/Presets", "TarnwickReceive/Presets"})
    {
        const bool own = relativeFolder == folder;
        // The same preset text goes into both editions' folders under different names, so an
        // "Other" entry would show that the wrong folder was read.
        writePreset(documents.getChildFile(folder), own ? "Own" : "Other",
                    "<PARAMETERS " + parameterId.toStdString() + "=\"" + std::to_string(target) +
                        "\"/>");
    }

    const auto editor = makeEditor();
    auto* box = dynamic_cast<juce::ComboBox*>(editor->getChildComponent(boxIndex));
    ASSERT_NE(box, nullptr);
    std::vector<std::string> expected{"Default=1", "Own=2"};
    if (saveItem)
        expected.insert(expected.end(), {"---", "Save Preset...=9999"});
    EXPECT_EQ(entriesOf(*box), expected);

    box->setSelectedId(2, juce::sendNotificationSync);
    // std::to_string writes six decimals and the parameter may round the stored value, hence the
    // tolerance.
    EXPECT_NEAR(parameter.getValue(), target, 0.01f);
    // Choosing Default (ID 1) must put the parameter back at exactly its default.
    box->setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(parameter.getValue(), parameter.getDefaultValue());
}

juce::File writePreset(const juce::File& folder, const juce::String& name, const std::string& bytes)
{
    // Missing parent folders are created too.
    folder.createDirectory();
    const auto file = folder.getChildFile(name + ".preset");
    // Not replaceWithData: it deletes the file for empty data.
    std::ofstream(file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), (std::streamsize) bytes.size());
    return file;
}

} // namespace tarnwick::test
