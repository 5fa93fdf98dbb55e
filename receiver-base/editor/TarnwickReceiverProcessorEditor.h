#pragma once

#include "receiver-base/ui/CustomLookAndFeel.h"
#include "send-base/selector/ChannelSelector.h"
#include "send/presets/PresetBoxController.h"
#include "send/widgets/ClickableLabel.h"
#include "send/widgets/EditorParts.h"
#include "send/widgets/LookaheadBox.h"
#include "send/widgets/VUMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarnwick::base
{

class TarnwickReceiverAudioProcessor;

/**
    The base Receiver editor: a fixed 1000 x 600 window over the module's background image with
    the attack, release and amount knobs, the threshold fader over its scale, the four-button
    receive-channel selector, the gain-reduction meter, the bypass and sync switches, the compact
    lookahead box, the preset box with its "Save" button, a version label and the "Manual" link.
    A display-refresh callback polls what the processor publishes.
*/
class TarnwickReceiverProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TarnwickReceiverProcessorEditor(TarnwickReceiverAudioProcessor&);
    /** Draws from the given resource table instead of the module's own. */
    TarnwickReceiverProcessorEditor(TarnwickReceiverAudioProcessor&, const ResourceTable& table);
    ~TarnwickReceiverProcessorEditor() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    /** Polls the sync state, whether audio runs, the lookahead coverage and the meter; repaints
        only what changed. Runs at every display refresh. Returns whether anything changed. */
    bool refreshMeters();

    /** The preset box's controller, to replace how its dialogs are shown (tests). */
    PresetBoxController& getPresetController() noexcept { return presets; }

    static constexpr int editorWidth = 1000;
    static constexpr int editorHeight = 600;
    static constexpr const char* backgroundResource = "tarnwickBGv2_png";
    static constexpr const char* versionText = "version 3.0.1";

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    void setupKnob(juce::Slider&, const juce::String& name);
    void setupLabel(juce::Label&, const juce::String& text);
    void setupLookaheadBox();
    void attachControls();

    const ResourceTable& resources;

    std::unique_ptr<receiver::CustomLookAndFeel> customLookAndFeel;
    std::unique_ptr<VUMeter> vuMeter;
    int shownJoined = -1;
    juce::VBlankAttachment vblankAttachment;
    std::unique_ptr<ReceiverSelectorComponent> receiverSelector;
    juce::Slider attackKnob, releaseKnob, amountKnob, thresholdSlider;
    juce::Label attackLabel, releaseLabel, amountLabel, thresholdLabel, syncLabel, lookaheadLabel;
    juce::Label versionLabel;
    ClickableLabel manualLink;
    juce::ToggleButton bypassButton;
    juce::ToggleButton syncButton;
    juce::ComboBox presetBox;
    LookaheadBox lookaheadBox;
    juce::TextButton saveButton;
    std::shared_ptr<juce::FileChooser> presetChooser;
    PresetBoxController presets; // listens to the box and the "Save" button
    std::unique_ptr<SliderAttachment> attackAttachment, releaseAttachment, amountAttachment,
        thresholdAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment, syncAttachment;
    std::unique_ptr<ComboBoxAttachment> lookaheadAttachment;
    std::unique_ptr<juce::Image> backgroundImage;
    TarnwickReceiverAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TarnwickReceiverProcessorEditor)
};

} // namespace tarnwick::base
