/*
 * Drives one preset combo box. buildPresetMenu lists a default entry and the preset files in the
 * kind's folder, and comboBoxChanged resets or loads parameters according to the selected text.
 * Saving runs an asynchronous file chooser and, for an existing file, an asynchronous overwrite
 * prompt. Both steps go through replaceable std::function members and capture a weak reference, so
 * a late callback after the controller is gone does nothing. Every path that writes a file ends by
 * rebuilding the list.
 */
#include "send/presets/PresetBoxController.h"

#include "send/presets/PresetXml.h"

namespace tarnwick
{

PresetBoxController::PresetBoxController(juce::AudioProcessorValueTreeState& parametersToUse,
                                         const PresetKind& kindToUse, juce::Component& editorToUse,
                                         juce::ComboBox& box,
                                         std::shared_ptr<juce::FileChooser>& chooser,
                                         juce::TextButton* button)
    : parameters(parametersToUse), kind(kindToUse), editor(editorToUse), presetBox(box),
      presetChooser(chooser), saveButton(button)
{
    // The default launcher and prompt are both asynchronous, so their results always arrive later
    // through a callback.
    launchChooser =
        [](juce::FileChooser& c, int flags, std::function<void(const juce::FileChooser&)> done)
    { c.launchAsync(flags, std::move(done)); };
    // The prompt's handle is kept in overwriteBox, so an open question closes when this controller
    // is destroyed.
    askOverwrite = [this](const juce::MessageBoxOptions& options, std::function<void(int)> done)
    { overwriteBox = juce::AlertWindow::showScopedAsync(options, std::move(done)); };
}

// The box and button belong to the editor and outlive this object, so it must unregister itself
// from both.
PresetBoxController::~PresetBoxController()
{
    presetBox.removeListener(this);
    if (saveButton != nullptr)
        saveButton->removeListener(this);
}

juce::File PresetBoxController::presetFolder() const
{
    return PresetXml::folder(PresetXml::documentsFolder(), kind.relativeFolder);
}

void PresetBoxController::setupPresetBox(juce::LookAndFeel* lookAndFeel)
{
    presetBox.setTextWhenNothingSelected(kind.textWhenNothingSelected);
    presetBox.addListener(this);
    presetBox.setColour(juce::ComboBox::backgroundColourId, juce::Colour(0x00000000));
    presetBox.setColour(juce::ComboBox::outlineColourId, juce::Colour(0x00000000));
    presetBox.setColour(juce::ComboBox::textColourId, juce::Colour(0xffffffff));
    presetBox.setLookAndFeel(lookAndFeel);
    editor.addAndMakeVisible(presetBox);

    if (saveButton != nullptr)
    {
        saveButton->setButtonText("Save");
        saveButton->addListener(this);
        saveButton->setLookAndFeel(lookAndFeel);
        editor.addAndMakeVisible(*saveButton);
        saveButton->setColour(juce::TextButton::buttonColourId, juce::Colour(0xff2a2a2a));
        saveButton->setColour(juce::TextButton::textColourOffId, juce::Colour(0xffffffff));
    }
    buildPresetMenu();
}

void PresetBoxController::buildPresetMenu()
{
    // Cleared without notification so that a rebuild never triggers comboBoxChanged.
    presetBox.clear(juce::dontSendNotification);

    const auto folder = presetFolder();
    // Creates the folder on first use; skipped when there is no documents folder.
    if (folder != juce::File() && !folder.exists())
        folder.createDirectory();

    presetBox.addItem(defaultItemText, defaultItemId);
    // File IDs start at 2 and follow list order. For example, files A, one with an empty name, and
    // C get IDs 2 and 4, and 3 goes unused.
    int id = firstPresetItemId;
    for (const auto& file : PresetXml::list(folder))
    {
        // An empty name adds nothing but still uses up its ID.
        if (const auto name = PresetXml::presetName(file); name.isNotEmpty())
            presetBox.addItem(name, id);
        ++id;
    }
    if (kind.saveItemInBox)
    {
        presetBox.addSeparator();
        presetBox.addItem(saveItemText, saveItemId);
    }
}

void PresetBoxController::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &presetBox)
        return;
    const auto id = presetBox.getSelectedId();
    const auto text = presetBox.getText();

    // The selection is cleared silently, so the box does not keep showing the save item and
    // choosing it again fires a new change.
    if (kind.saveItemInBox && id == saveItemId)
    {
        presetBox.setSelectedId(0, juce::dontSendNotification);
        launchSavePresetDialog();
        return;
    }
    // The text decides, not the ID: a file named "Default" resets as well.
    if (text == defaultItemText)
    {
        PresetXml::resetToDefaults(parameters, presetParameterIds());
        return;
    }
    // Any other text names a file in the preset folder. With nothing selected the text is empty,
    // so fileFor gives an empty File and load returns false.
    PresetXml::load(PresetXml::fileFor(presetFolder(), text), parameters, presetParameterIds());
}

void PresetBoxController::buttonClicked(juce::Button* button)
{
    // Reacts only to its own Save button, which is null for kinds that put the save item in the
    // box.
    if (button == saveButton && saveButton != nullptr)
        launchSavePresetDialog();
}

void PresetBoxController::launchSavePresetDialog()
{
    // Without a documents folder nothing could be saved: no dialog.
    const auto folder = presetFolder();
    if (folder == juce::File())
        return;
    // Kept in the editor's shared pointer so the chooser stays alive while its dialog is open.
    presetChooser = makeSavePresetChooser(folder);
    // The weak reference turns a callback that arrives after this controller is gone into a no-op.
    launchChooser(
        *presetChooser, saveChooserFlags,
        [self = juce::WeakReference<PresetBoxController>(this)](const juce::FileChooser& chooser)
        {
            if (self != nullptr)
                self->handleSaveChooserResult(chooser);
        });
}

void PresetBoxController::handleSaveChooserResult(const juce::FileChooser& chooser)
{
    handleSaveChooserResult(chooser.getResult());
}

void PresetBoxController::handleSaveChooserResult(const juce::File& chosen)
{
    // The preset is written into the preset folder under the chosen name,
    // whatever folder the dialog ended in: ask about that file.
    const auto name = PresetXml::presetName(chosen);
    // A cancelled chooser gives an empty file, hence an empty name. fileFor then returns an empty
    // File, exists() is false and savePreset returns early, so only the rebuild happens.
    const auto target = PresetXml::fileFor(presetFolder(), name);
    if (target.exists())
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType(juce::MessageBoxIconType::QuestionIcon)
                                 .withTitle("Overwrite File?")
                                 .withMessage("The preset file already exists. Do you want to "
                                              "overwrite it?")
                                 .withButton("Yes")
                                 .withButton("No")
                                 .withAssociatedComponent(&editor);
        // Captures the path as text and derives the name again later, so the answer needs only the
        // weak reference.
        askOverwrite(options,
                     [self = juce::WeakReference<PresetBoxController>(this),
                      path = target.getFullPathName()](int result)
                     {
                         if (self != nullptr)
                             self->onOverwriteAnswer(path, result);
                     });
    }
    else
    {
        savePreset(name);
    }
    // Runs at once, even while the question is still open; a later Yes rebuilds again through
    // savePreset.
    buildPresetMenu();
}

void PresetBoxController::onOverwriteAnswer(const juce::String& path, int result)
{
    // Only 1, "Yes", writes the file; "No" leaves it untouched.
    if (result == 1)
        savePreset(PresetXml::presetName(juce::File(path)));
}

void PresetBoxController::savePreset(const juce::String& name)
{
    const auto folder = presetFolder();
    const auto file = PresetXml::fileFor(folder, name);
    if (file == juce::File())
        return;
    // Recreated in case the folder was removed since the list was built.
    folder.createDirectory();
    PresetXml::write(file, parameters, presetParameterIds());
    buildPresetMenu();
}

std::shared_ptr<juce::FileChooser>
PresetBoxController::makeSavePresetChooser(const juce::File& folder)
{
    // The last argument asks for the operating system's dialog, and the wildcard limits it to
    // preset files.
    return std::make_shared<juce::FileChooser>("Save Preset", folder, PresetXml::wildcard, true);
}

} // namespace tarnwick
