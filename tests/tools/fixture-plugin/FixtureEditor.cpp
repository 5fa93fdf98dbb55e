/*
 * Draws the fixture editor from the shared layout constants and binds its controls to the
 * processor state. The toggle and slider attach to "mode" and "gain". A separate parameter
 * attachment on "mode" sets positionMode and repaints only the lamp's box; paint then draws four
 * coloured quadrants, and the lamp last, in the colour that flag selects.
 */
#include "FixtureEditor.h"

#include "FixtureEditorLayout.h"

namespace tarnwick::fixture
{
namespace
{
juce::Rectangle<int> toRectangle(const layout::Box& box)
{
    return {box.x, box.y, box.width, box.height};
}
} // namespace

FixtureEditor::FixtureEditor(juce::AudioProcessor& processor,
                             juce::AudioProcessorValueTreeState& state)
    : AudioProcessorEditor(processor), modeAttachment(state, "mode", modeToggle),
      gainAttachment(state, "gain", gainSlider),
      lampAttachment(*state.getParameter("mode"),
                     [this](float value)
                     {
                         // "mode" is a two-entry choice, so 1 means Position.
                         positionMode = value >= 0.5f;
                         repaint(toRectangle(layout::modeLamp));
                     })
{
    addAndMakeVisible(modeToggle);
    addAndMakeVisible(gainSlider);
    // The lamp shows the current mode as soon as the editor opens, not only after the next change.
    lampAttachment.sendInitialUpdate();
    setSize(layout::width, layout::height);
}

void FixtureEditor::paint(juce::Graphics& g)
{
    using namespace layout;
    // The lamp is drawn after the quadrants so it covers part of the top-right one.
    for (const auto& [box, colour] :
         {std::pair{topLeft, topLeftColour}, std::pair{topRight, topRightColour},
          std::pair{bottomLeft, bottomLeftColour}, std::pair{bottomRight, bottomRightColour},
          std::pair{modeLamp, positionMode ? lampPositionColour : lampAudioColour}})
    {
        g.setColour(juce::Colour(colour));
        g.fillRect(toRectangle(box));
    }
}

void FixtureEditor::resized()
{
    // The controls sit over the painted background, so screenshot checks use points outside their
    // boxes.
    modeToggle.setBounds(toRectangle(layout::modeToggle));
    gainSlider.setBounds(toRectangle(layout::gainSlider));
}

} // namespace tarnwick::fixture
