#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick::fixture
{

// The fixture's editor, as FixtureEditorLayout.h lays it out: a background a screenshot
// can be checked against, a toggle bound to "mode" with a lamp showing the mode, and a
// slider bound to "gain".
class FixtureEditor final : public juce::AudioProcessorEditor
{
public:
    FixtureEditor(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state);

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::ToggleButton modeToggle{"Position"};
    juce::Slider gainSlider{juce::Slider::LinearHorizontal, juce::Slider::NoTextBox};
    juce::AudioProcessorValueTreeState::ButtonAttachment modeAttachment;
    juce::AudioProcessorValueTreeState::SliderAttachment gainAttachment;
    juce::ParameterAttachment lampAttachment;
    bool positionMode = false;
};

} // namespace tarnwick::fixture
