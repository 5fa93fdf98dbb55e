#pragma once

#include "send/presets/PresetKind.h"

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace tarnwick
{

/**
    The preset box of an editor: lists "Default" and the kind's preset files
    (and, for kinds with a save item, a separator and "Save Preset..."), loads
    or resets on selection, and saves through a file chooser with an overwrite
    prompt. The editor owns the box, the optional "Save" button and
    `presetChooser`; it must declare this object after them so that it goes
    first. Message thread only.

    Loading sets each stored parameter with setValueNotifyingHost, one after
    another and without a change gesture, so the processor's listeners react
    as to any other change.
*/
class PresetBoxController : public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    static constexpr int defaultItemId = 1;
    static constexpr int firstPresetItemId = 2;
    static constexpr int saveItemId = 9999;
    static constexpr const char* defaultItemText = "Default";
    static constexpr const char* saveItemText = "Save Preset...";
    static constexpr int saveChooserFlags =
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

    /** Opens `chooser` with the flags; the callback gets the finished chooser. */
    using ChooserLauncher = std::function<void(juce::FileChooser& chooser, int flags,
                                               std::function<void(const juce::FileChooser&)>)>;
    /** Shows the overwrite question; the callback gets 1 for "Yes", 0 for "No". */
    using OverwritePrompt =
        std::function<void(const juce::MessageBoxOptions&, std::function<void(int)>)>;

    PresetBoxController(juce::AudioProcessorValueTreeState& parameters, const PresetKind& kind,
                        juce::Component& editor, juce::ComboBox& presetBox,
                        std::shared_ptr<juce::FileChooser>& presetChooser,
                        juce::TextButton* saveButton = nullptr);
    ~PresetBoxController() override;

    /** Text, listener, colours and look-and-feel of the box (and the "Save"
        button), both made visible children of the editor; then the list. */
    void setupPresetBox(juce::LookAndFeel* lookAndFeel);
    void buildPresetMenu();

    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;

    void launchSavePresetDialog();
    void handleSaveChooserResult(const juce::FileChooser& chooser);
    /** What the chooser returned (an empty file when cancelled). */
    void handleSaveChooserResult(const juce::File& chosen);
    void onOverwriteAnswer(const juce::String& path, int result);
    void savePreset(const juce::String& name);

    static std::shared_ptr<juce::FileChooser> makeSavePresetChooser(const juce::File& folder);

    const juce::StringArray& presetParameterIds() const noexcept { return kind.presetParameterIds; }
    /** The kind's folder under the documents folder; none when there is no
        documents folder, and then presets are unavailable. */
    juce::File presetFolder() const;

    /** Replace how the chooser and the prompt are shown (tests). */
    void setChooserLauncher(ChooserLauncher launcher) { launchChooser = std::move(launcher); }
    void setOverwritePrompt(OverwritePrompt prompt) { askOverwrite = std::move(prompt); }

private:
    juce::AudioProcessorValueTreeState& parameters;
    const PresetKind& kind;
    juce::Component& editor;
    juce::ComboBox& presetBox;
    std::shared_ptr<juce::FileChooser>& presetChooser;
    juce::TextButton* saveButton;

    ChooserLauncher launchChooser;
    OverwritePrompt askOverwrite;
    juce::ScopedMessageBox overwriteBox; // closed with the editor

    JUCE_DECLARE_WEAK_REFERENCEABLE(PresetBoxController)
    JUCE_DECLARE_NON_COPYABLE(PresetBoxController)
};

} // namespace tarnwick
