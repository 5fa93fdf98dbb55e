#pragma once

#include "resources/ResourceTable.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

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

/** An editor whose table lacks its background fills itself with its look-and-feel's background
    colour at every paint and looks the resource up again each time; with the module's own table
    the editor draws the background image over its whole size. `makeEditor` builds an editor
    from a table. */
template <typename MakeEditor>
void expectBackgroundOrFallback(const ResourceTable& full, const char* backgroundName,
                                MakeEditor makeEditor)
{
    std::unique_ptr<juce::Component> bare;
    {
        const ReducedTable reduced(full, {backgroundName});
        bare = makeEditor(reduced.table());
        const int w = bare->getWidth(), h = bare->getHeight();
        const auto fallback =
            bare->getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
        for (int paint = 1; paint <= 2; ++paint)
        {
            const auto image = render(w, h, [&](juce::Graphics& g) { bare->paint(g); });
            EXPECT_EQ(image.getPixelAt(w / 2, 20), fallback);
            EXPECT_EQ(image.getPixelAt(10, h - 10), fallback);
            EXPECT_EQ(reduced.lookupsOf(backgroundName), paint);
        }
        bare.reset();
    }

    auto editor = makeEditor(full);
    const auto drawn = render(editor->getWidth(), editor->getHeight(),
                              [&](juce::Graphics& g) { editor->paint(g); });
    EXPECT_TRUE(samePixels(drawn, decode(full.getNamedResource, backgroundName)));
}

/** The processor says it has an editor and creates one of the edition's own class. */
template <typename Processor, typename Editor> void expectCreatesItsEditor()
{
    Processor processor;
    EXPECT_TRUE(processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    EXPECT_NE(dynamic_cast<Editor*>(editor.get()), nullptr);
}

} // namespace tarnwick::test
