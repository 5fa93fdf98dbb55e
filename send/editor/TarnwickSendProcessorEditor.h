#pragma once

#include "send/presets/PresetBoxController.h"
#include "send/ui/CustomLookAndFeel.h"
#include "send/widgets/ClickableLabel.h"
#include "send/widgets/EditorSupport.h"
#include "send/widgets/InputMeter.h"
#include "send/widgets/VUMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarnwick::vorn
{

class TarnwickSendAudioProcessor;

/**
    The Send VORN editor: a fixed 800 x 600 window over the module's background image, a
    control for each of the processor's seventeen parameters (all drawn by the look-and-feel,
    which knows them by component name), the preset box, the gain-reduction and input meters
    polled at every display refresh, a version label and the "Manual" link.
*/
class TarnwickSendProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TarnwickSendProcessorEditor(TarnwickSendAudioProcessor&);
    ~TarnwickSendProcessorEditor() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    static constexpr int editorWidth = 800;
    static constexpr int editorHeight = 600;
    static constexpr const char* backgroundResource = "sendbackgroundtwo_png";
    static constexpr const char* versionText = "version V-3.0.1";

    /** Polls the processor's meter values; repaints only a meter whose frame changed. Runs at
        every display refresh. Returns whether anything changed. */
    bool refreshMeters();

    /** Draws from the given resource table instead of the module's own. */
    TarnwickSendProcessorEditor(TarnwickSendAudioProcessor&, const ResourceTable& table);

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void setupBigKnob(juce::Slider&, const juce::String& suffix);
    void setupSmallKnob(juce::Slider&, const juce::String& suffix);
    void setupKnob(juce::Slider&, const char* name, int textBoxWidth, const juce::String& suffix);
    void setupButton(juce::ToggleButton&, const juce::String& name);
    void setupSwitch(juce::ToggleButton&, const juce::String& name);
    void setupLabel(juce::Label&, const juce::String& text);
    void attachControls();

    const ResourceTable& resources;

    juce::VBlankAttachment vblankAttachment;
    std::unique_ptr<send::CustomLookAndFeel> customLookAndFeel;
    std::unique_ptr<VUMeter> vuMeter;
    std::unique_ptr<InputMeter> inputMeter;
    juce::ComboBox presetBox;
    std::shared_ptr<juce::FileChooser> presetChooser;
    PresetBoxController presets; // the box's listener: loads, resets and saves presets

    juce::Slider thresholdKnob, makeupKnob;
    juce::Slider lowShelfGainKnob, lowShelfFreqKnob, peakGainKnob, peakFreqKnob, peakQKnob,
        highShelfGainKnob, highShelfFreqKnob;
    juce::Slider sendKnob;
    juce::Slider gateSlider;
    juce::ToggleButton compButton, eqButton, preProcessButton, sendBypassButton;
    juce::ToggleButton compLimitSwitch, directionSwitch;
    juce::Label versionLabel;
    ClickableLabel manualLink;

    std::unique_ptr<SliderAttachment> compThresholdAttachment, compMakeupAttachment,
        lowShelfGainAttachment, lowShelfFreqAttachment, peakGainAttachment, peakFreqAttachment,
        peakQAttachment, highShelfGainAttachment, highShelfFreqAttachment, busAttachment,
        gateAttachment;
    std::unique_ptr<ButtonAttachment> compEnabledAttachment, eqEnabledAttachment,
        compLimitAttachment, compressorFirstAttachment, preProcessAttachment, sendBypassAttachment;

    EditorBackground background;
    TarnwickSendAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TarnwickSendProcessorEditor)
};

} // namespace tarnwick::vorn
