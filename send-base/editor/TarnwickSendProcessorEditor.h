#pragma once

#include "send-base/selector/ChannelSelector.h"
#include "send-base/ui/CustomLookAndFeel.h"
#include "send/widgets/EditorParts.h"
#include "send/widgets/InputMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarnwick::base
{

class TarnwickSendAudioProcessor;

/**
    The base Send editor: a fixed 333 x 600 window over the module's background image, the
    four-button bus selector, the gate slider drawn over the input meter (polled at every
    display refresh), the "GATE" caption and a version label.
*/
class TarnwickSendProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TarnwickSendProcessorEditor(TarnwickSendAudioProcessor&);
    /** Draws from the given resource table instead of the module's own. */
    TarnwickSendProcessorEditor(TarnwickSendAudioProcessor&, const ResourceTable& table);
    ~TarnwickSendProcessorEditor() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    /** Polls the processor's input level; repaints the meter only when its frame changed. Runs
        at every display refresh. Returns whether anything changed. */
    bool refreshMeters();

    static constexpr int editorWidth = 333;
    static constexpr int editorHeight = 600;
    static constexpr const char* backgroundResource = "tarnwickSendBGv2_png";
    static constexpr const char* versionText = "version 3.0.1";

private:
    void setupSlider(juce::Slider&, const juce::String& name);
    void setupLabel(juce::Label&, const juce::String& text);

    const ResourceTable& resources;

    std::unique_ptr<send::CustomLookAndFeel> customLookAndFeel;
    std::unique_ptr<SendSelectorComponent> sendSelector;
    std::unique_ptr<InputMeter> inputMeter;
    juce::VBlankAttachment vblankAttachment;
    juce::Slider gateSlider;
    juce::Label gateLabel;
    juce::Label versionLabel;
    TarnwickSendAudioProcessor& audioProcessor;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gateAttachment;
    std::unique_ptr<juce::Image> backgroundImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TarnwickSendProcessorEditor)
};

} // namespace tarnwick::base
