#pragma once

#include "receiver-base/editor/ReceiverPresetKind.h"
#include "receiver/editor/ReceiverPresetKind.h"
#include "send/common/SuiteProcessor.h"
#include "send/editor/SendPresetKind.h"
#include "send/presets/PresetBoxController.h"

#include <functional>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::test
{

/** HOME pointed at a fresh empty folder while the object lives, so the
    documents folder is <home>/Documents. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    juce::File home() const { return folder; }
    juce::File presetFolder(const PresetKind& kind) const;

private:
    juce::File folder;
    std::string previousHome;
    bool hadHome = false;
};

/** A test with its own home; `folder` is the kind's preset folder in it. */
template <const PresetKind& (*kindOf)()> class PresetFolderTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    juce::File folder = home.presetFolder(kindOf());
};

/** A processor with nothing but a parameter tree of a real layout. */
class PresetTestProcessor : public SuiteProcessor
{
public:
    /** With the real parameters of the edition that stores this kind. */
    explicit PresetTestProcessor(const PresetKind& kind);

    /** Normalised values of every parameter, by ID. */
    std::map<juce::String, float> values() const;
    void set(const juce::String& id, float normalised);
    /** Sets every parameter to a distinct value away from its default. */
    void scramble(int seed);

    const juce::String getName() const override { return "PresetTest"; }
    void prepareToPlay(double, int) override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::AudioProcessorValueTreeState parameters;
};

/** A preset box's entries as "text=id", separators as "---". */
std::vector<std::string> entriesOf(const juce::ComboBox& box);

/** What an editor holds for its presets, with the chooser and the overwrite
    prompt recorded instead of shown. */
struct PresetEditorStub
{
    PresetEditorStub(juce::AudioProcessorValueTreeState& parameters, const PresetKind& kind);
    PresetEditorStub(PresetTestProcessor& processor, const PresetKind& kind)
        : PresetEditorStub(processor.parameters, kind)
    {
    }

    /** The box's entries as "text=id", separators as "---". */
    std::vector<std::string> entries() const;
    /** Selects the first item with this text, as a user's click does. */
    void choose(const juce::String& text);
    /** Answers the oldest pending overwrite question. */
    void answer(int result);

    juce::Component editor;
    juce::ComboBox presetBox;
    juce::TextButton saveButton;
    std::shared_ptr<juce::FileChooser> presetChooser;
    PresetBoxController presets;

    std::vector<int> launchFlags;
    std::vector<juce::MessageBoxOptions> questions;
    std::vector<std::function<void(int)>> pendingAnswers;
};

/** The processor's values after choosing the item in a new box of the kind. */
std::map<juce::String, float> valuesAfterChoosing(PresetTestProcessor& processor,
                                                  const PresetKind& kind, const juce::String& item);

/** The entries a box shows for these preset names in this order. */
std::vector<std::string> expectedEntries(const PresetKind& kind,
                                         const std::vector<std::string>& names);

/** The folder's preset names in the order the directory lists them. */
std::vector<std::string> listingOrder(const juce::File& folder);

/** Drives the preset box of a real editor, in a home of its own where a preset that sets
    `parameterId` lies in <home>/Documents/<relativeFolder> and another in the other editions'
    folder: the editor `makeEditor` builds lists its own folder's preset after "Default" (and
    before the save item when `saveItem`), and choosing it sets the parameter. The editor's
    child at `boxIndex` is the box. */
void expectEditorPresetBoxReadsItsFolder(
    const std::function<std::unique_ptr<juce::Component>()>& makeEditor, int boxIndex,
    juce::AudioProcessorValueTreeState& parameters, const juce::String& relativeFolder,
    const juce::String& parameterId, bool saveItem);

/** Writes text to folder/name.preset (creating the folder). */
juce::File writePreset(const juce::File& folder, const juce::String& name,
                       const std::string& bytes);

} // namespace tarnwick::test
