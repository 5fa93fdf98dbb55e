/*
 * Shared checks for plug-in editors: the layout and styling of children against a table of
 * ChildSpec rows, controls bound to parameters, painting with and without a background resource,
 * and putting an editor on screen. drag builds a left-button mouse drag by calling the component's
 * handlers directly. GestureRecorder listens to one parameter, so expectControlsFollowParameters
 * can tell whether a drag or click changed the value inside exactly one gesture. Both expect
 * functions find children by position, so the table's rows must follow the editor's child order.
 */
#include "tests/support/EditorTestSupport.h"

#include "tests/support/MessagePump.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{

GestureRecorder::GestureRecorder(juce::AudioProcessorParameter& p) : parameter(p)
{
    // Adding the listener here and removing it in the destructor ties listening to the recorder's
    // scope, so the parameter must outlive the recorder.
    parameter.addListener(this);
}

GestureRecorder::~GestureRecorder()
{
    parameter.removeListener(this);
}

void GestureRecorder::parameterGestureChanged(int, bool starting)
{
    // open tells parameterValueChanged whether a gesture is in progress.
    open = starting;
    // Only gesture starts are counted, so one drag gives 1 however many moves it has.
    gestures += starting ? 1 : 0;
}

void drag(juce::Component& c, int dy)
{
    // The events go straight to the component's handlers and not through the desktop, so the
    // component need not be on screen.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto start = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    auto event = [&](juce::Point<float> at, juce::ModifierKeys mods, bool dragged)
    {
        // Every event has the same time, a click count of 1 and a mouse-down position at the
        // centre, so the distance the component sees is the offset from start.
        return juce::MouseEvent(source, at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, start,
                                now, 1, dragged);
    };
    const auto down = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    c.mouseDown(event(start, down, false));
    // The midpoint move puts a drag in progress before the final position. For dy = -150 the
    // events land at the centre, then 75 and 150 pixels above it.
    c.mouseDrag(event(start.translated(0.0f, (float) dy / 2), down, true));
    c.mouseDrag(event(start.translated(0.0f, (float) dy), down, true));
    // The up event carries no modifiers because the button has been released.
    c.mouseUp(event(start.translated(0.0f, (float) dy), {}, true));
}

void expectChildren(juce::Component& editor, const std::vector<ChildSpec>& children)
{
    using juce::Slider;
    // ASSERT returns when the count differs, so the loop never asks for a child that is not there.
    ASSERT_EQ(editor.getNumChildComponents(), (int) children.size());

    for (size_t i = 0; i < children.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& spec = children[i];
        auto* child = editor.getChildComponent((int) i);
        EXPECT_EQ(child->getName(), spec.name);
        EXPECT_EQ(child->getBounds(), spec.bounds);

        // The type checks below are separate ifs. Children of other types are checked only for
        // name and bounds, and their style, text-box and suffix fields are ignored.
        if (auto* slider = dynamic_cast<Slider*>(child))
        {
            EXPECT_EQ(slider->getSliderStyle(), spec.style);
            EXPECT_EQ(slider->getTextBoxPosition(), Slider::TextBoxBelow);
            EXPECT_EQ(slider->getTextBoxWidth(), spec.textBoxWidth);
            EXPECT_EQ(slider->getTextBoxHeight(), spec.textBoxHeight);
            EXPECT_TRUE(slider->isTextBoxEditable());
            EXPECT_EQ(slider->getTextValueSuffix(), spec.suffix);
            // An ARGB of 0 is fully transparent. The background must be opaque 0xff1a1a1a.
            EXPECT_EQ(slider->findColour(Slider::textBoxOutlineColourId).getARGB(), 0u);
            EXPECT_EQ(slider->findColour(Slider::textBoxBackgroundColourId).getARGB(), 0xff1a1a1au);
        }
        if (auto* toggle = dynamic_cast<juce::ToggleButton*>(child))
        {
            EXPECT_TRUE(toggle->getClickingTogglesState());
            EXPECT_TRUE(toggle->getButtonText().isEmpty());
        }
        if (auto* box = dynamic_cast<juce::ComboBox*>(child))
        {
            EXPECT_EQ(box->findColour(juce::ComboBox::backgroundColourId).getARGB(), 0u);
            EXPECT_EQ(box->findColour(juce::ComboBox::outlineColourId).getARGB(), 0u);
            EXPECT_EQ(box->findColour(juce::ComboBox::textColourId).getARGB(), 0xffffffffu);
        }
    }
}

void expectControlsFollowParameters(juce::Component& editor,
                                    juce::AudioProcessorValueTreeState& parameters,
                                    const std::vector<ChildSpec>& children)
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto& spec = children[i];
        // Rows without a parameter are skipped, but i still counts them, so the child index stays
        // aligned with the table.
        if (spec.parameter == nullptr)
            continue;
        SCOPED_TRACE(spec.parameter);
        auto* p = parameters.getParameter(spec.parameter);
        ASSERT_NE(p, nullptr);
        auto* child = editor.getChildComponent((int) i);

        if (auto* slider = dynamic_cast<juce::Slider*>(child))
        {
            // This checks that a change made from the host side reaches the slider. The slider
            // shows the denormalised value, so the comparison goes through convertFrom0to1.
            p->setValueNotifyingHost(0.4f);
            EXPECT_NEAR(slider->getValue(), p->convertFrom0to1(p->getValue()), 1e-3);

            // The recorder is made after the host-side set, so that change is not counted as a
            // gesture.
            GestureRecorder recorder(*p);
            const float before = p->getValue();
            // A negative dy moves the mouse up, which must raise the value.
            drag(*slider, -150);
            EXPECT_GT(p->getValue(), before) << "dragging up raises the value";
            EXPECT_NEAR(slider->getValue(), p->convertFrom0to1(p->getValue()), 1e-3);
            EXPECT_TRUE(recorder.changedInsideGesture);
            EXPECT_EQ(recorder.gestures, 1);

            EXPECT_TRUE(slider->isDoubleClickReturnEnabled());
            // The double-click return value is in the parameter's real range, so the normalised
            // default is converted before the comparison.
            EXPECT_NEAR(slider->getDoubleClickReturnValue(),
                        p->convertFrom0to1(p->getDefaultValue()), 1e-4);
        }
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(child))
        {
            // The parameter is set to 1 and then to 0, so the toggle must follow both ways and the
            // click below starts from off.
            p->setValueNotifyingHost(1.0f);
            EXPECT_TRUE(toggle->getToggleState());
            p->setValueNotifyingHost(0.0f);
            EXPECT_FALSE(toggle->getToggleState());

            GestureRecorder recorder(*p);
            toggle->triggerClick();
            // The click's change may arrive through the message loop, so the loop is pumped until
            // the value is 1, up to the default timeout.
            EXPECT_TRUE(pumpMessagesUntil([&] { return p->getValue() == 1.0f; }));
            EXPECT_TRUE(recorder.changedInsideGesture);
            EXPECT_EQ(recorder.gestures, 1);
        }
    }
}

bool showOnScreen(juce::Component& editor)
{
    // Without a primary display the editor is never added, and a false result lets the caller
    // skip.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;
    editor.addToDesktop(0);
    editor.setVisible(true);
    return editor.isShowing();
}

void expectMissingBackgroundFallback(
    const std::function<std::unique_ptr<juce::Component>(const ResourceTable&)>& makeEditor,
    const ResourceTable& full, const char* backgroundName, juce::Component& editor)
{
    const ReducedTable reduced(full, {backgroundName});
    const auto bare = makeEditor(reduced.table());
    const auto fallback =
        bare->getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    const int width = bare->getWidth(), height = bare->getHeight();
    // Two paints check that the missing resource is looked up again each time: the lookup count
    // must equal the paint number, 1 and then 2, so a failed lookup is never cached.
    for (int paint = 1; paint <= 2; ++paint)
    {
        const auto image = render(width, height, [&](juce::Graphics& g) { bare->paint(g); });
        // One sample near the top centre and one near the bottom-left corner stand for the whole
        // fill.
        EXPECT_EQ(image.getPixelAt(width / 2, 20), fallback);
        EXPECT_EQ(image.getPixelAt(10, height - 10), fallback);
        EXPECT_EQ(reduced.lookupsOf(backgroundName), paint);
    }

    // editor is built by the caller on the full table. Its rendering must match the decoded
    // background pixel for pixel, so their sizes must match too.
    const auto drawn = render(width, height, [&](juce::Graphics& g) { editor.paint(g); });
    EXPECT_TRUE(samePixels(drawn, decode(full.getNamedResource, backgroundName)));
}

} // namespace tarnwick::test
