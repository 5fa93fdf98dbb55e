#pragma once

#include "tests/support/UiTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarnwick::test
{

/** What the host sees of one parameter's gestures: how many began, and whether the last
    change came inside one. */
class GestureRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder(juce::AudioProcessorParameter& p) : parameter(p)
    {
        parameter.addListener(this);
    }
    ~GestureRecorder() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float) override { changedInsideGesture = open; }
    void parameterGestureChanged(int, bool starting) override
    {
        open = starting;
        gestures += starting ? 1 : 0;
    }

    juce::AudioProcessorParameter& parameter;
    bool open = false, changedInsideGesture = false;
    int gestures = 0;
};

/** A mouse drag over the component, as the user makes it: down, two moves, up. */
inline void drag(juce::Component& c, int dy)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto start = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    auto event = [&](juce::Point<float> at, juce::ModifierKeys mods, bool dragged)
    {
        return juce::MouseEvent(source, at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, start,
                                now, 1, dragged);
    };
    const auto down = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    c.mouseDown(event(start, down, false));
    c.mouseDrag(event(start.translated(0.0f, (float) dy / 2), down, true));
    c.mouseDrag(event(start.translated(0.0f, (float) dy), down, true));
    c.mouseUp(event(start.translated(0.0f, (float) dy), {}, true));
}

/** Puts an editor into a window of its own; false without a display. */
inline bool putOnScreen(juce::Component& editor)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;
    editor.addToDesktop(0);
    editor.setVisible(true);
    return editor.isShowing();
}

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
