#pragma once

#include "receiver/ui/CustomLookAndFeel.h"
#include "send/presets/PresetBoxController.h"
#include "send/widgets/ClickableLabel.h"
#include "send/widgets/LookaheadBox.h"
#include "send/widgets/SidechainMeter.h"
#include "send/widgets/VUMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace tarnwick::vorn
{

class TarnwickReceiverAudioProcessor;

/**
    The Receiver VORN editor: a fixed 800 x 600 window over the module's background image, a
    control for each of the processor's thirteen parameters (drawn by the look-and-feel, which
    knows them by component name), the compact lookahead box, the preset box, the gain-reduction
    meter and the side-chain meter under the threshold slider, a version label and the "Manual"
    link. At every display refresh it polls a few atomics of the processor and repaints only what
    changed.
*/
class TarnwickReceiverProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TarnwickReceiverProcessorEditor(TarnwickReceiverAudioProcessor&);
    /** Draws from the given resource table instead of the module's own. */
    TarnwickReceiverProcessorEditor(TarnwickReceiverAudioProcessor&, const ResourceTable& table);
    ~TarnwickReceiverProcessorEditor() override;

    void parentHierarchyChanged() override;
    void paint(juce::Graphics&) override;
    void resized() override;

    static constexpr int editorWidth = 800;
    static constexpr int editorHeight = 600;
    static constexpr const char* backgroundResource = "tarnwickBGv2_png";
    static constexpr const char* versionText = "version V-3.0.1";

    /** Polls the processor (meters, sync state, audio activity, lookahead coverage) and
        repaints what changed. Runs at every display refresh. Returns whether anything
        changed. */
    bool refreshMeters();

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    void setupBigKnob(juce::Slider&, const juce::String& suffix);
    void setupSmallKnob(juce::Slider&, const juce::String& suffix);
    void setupKnob(juce::Slider&, const char* name, int textBoxWidth, const juce::String& suffix);
    void setupButton(juce::ToggleButton&, const juce::String& name);
    void setupLabel(juce::Label&, const juce::String& text);
    void setupLookaheadBox();
    void attachControls();

    const ResourceTable& resources;

    juce::VBlankAttachment vblankAttachment;
    std::unique_ptr<receiver::CustomLookAndFeel> customLookAndFeel;
    std::unique_ptr<VUMeter> vuMeter;
    std::unique_ptr<SidechainMeter> sidechainMeter;
    juce::ComboBox presetBox;
    std::shared_ptr<juce::FileChooser> presetChooser;
    PresetBoxController presets; // the box's listener: loads, resets and saves presets

    juce::Slider amountKnob, attackKnob, releaseKnob, receiveKnob, carveFreqKnob, carveDepthKnob,
        carveWidthKnob, thresholdSlider;
    juce::ToggleButton syncButton, bypassButton, carveButton, meterSwitch;
    juce::Label versionLabel;
    ClickableLabel manualLink;

    std::unique_ptr<SliderAttachment> attackAttachment, releaseAttachment, amountAttachment,
        thresholdAttachment, receiverAttachment, carveFreqAttachment, carveDepthAttachment,
        carveWidthAttachment;
    std::unique_ptr<ButtonAttachment> syncAttachment, bypassAttachment, carveAttachment,
        meterSourceAttachment;
    const std::atomic<float>* meterSourceValue = nullptr;
    int shownJoined = -1;

    LookaheadBox lookaheadBox;
    std::unique_ptr<ComboBoxAttachment> lookaheadAttachment;

    std::unique_ptr<juce::Image> backgroundImage;
    TarnwickReceiverAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TarnwickReceiverProcessorEditor)
};

} // namespace tarnwick::vorn
