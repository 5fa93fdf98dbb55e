#pragma once

#include "resources/ResourceTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarnwick::test
{

/** Records a parameter's change gestures and whether its value changed inside one. */
class GestureRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder(juce::AudioProcessorParameter& p);
    ~GestureRecorder() override;

    void parameterValueChanged(int, float) override { changedInsideGesture = open; }
    void parameterGestureChanged(int, bool starting) override;

    juce::AudioProcessorParameter& parameter;
    bool open = false, changedInsideGesture = false;
    int gestures = 0;
};

/** A mouse drag over the component, as the user makes it: down, two moves, up. */
void drag(juce::Component& c, int dy);

/** One child of an editor as the table of its layout gives it. */
struct ChildSpec
{
    const char* name;
    juce::Rectangle<int> bounds;
    const char* parameter;           // bound parameter, or null
    juce::Slider::SliderStyle style; // sliders only
    int textBoxWidth, textBoxHeight;
    const char* suffix;
};

/** The editor's children, in stacking order, against the table: name and bounds; for sliders
    style, editable value box below with its size, suffix and colours; toggles without text that
    click on and off; combo boxes with transparent body and outline and white text. */
void expectChildren(juce::Component& editor, const std::vector<ChildSpec>& children);

/** Every slider and toggle with a parameter in the table follows the parameter's changes and
    edits it inside one gesture (a drag up, a click); a slider returns to the parameter's
    default on a double-click. */
void expectControlsFollowParameters(juce::Component& editor,
                                    juce::AudioProcessorValueTreeState& parameters,
                                    const std::vector<ChildSpec>& children);

/** Puts the editor in a window of its own; false without a display. */
bool showOnScreen(juce::Component& editor);

/** An editor made on the module's table without its background resource fills itself with the
    fallback colour and looks the resource up at every paint; `editor`, on the full table, paints
    the background image. */
void expectMissingBackgroundFallback(
    const std::function<std::unique_ptr<juce::Component>(const ResourceTable&)>& makeEditor,
    const ResourceTable& full, const char* backgroundName, juce::Component& editor);

} // namespace tarnwick::test
