/*
 * A compact six-choice lookahead combo box. Callers report whether audio runs and whether the
 * lookahead is covered, and the box changes only when what it shows must change.
 */
#include "send/widgets/LookaheadBox.h"

namespace tarnwick
{

LookaheadBox::LookaheadBox()
{
    setName("Lookahead");
    getProperties().set("tkCompactCombo", true);
    setColour(backgroundColourId, juce::Colour(0x00000000));
    setColour(outlineColourId, juce::Colour(0x00000000));
    setColour(textColourId, juce::Colour(coveredColour));

    // Item ids start at 1 because a ComboBox reserves id 0 for no selection. Headings take no id,
    // so ids 1..6 stay contiguous.
    addItem("OFF", 1);
    addItem("50 ms", 2);
    addSectionHeading("Light scrubbing lag*");
    addItem("100 ms*", 3);
    addItem("200 ms*", 4);
    addSectionHeading("Heavy scrubbing lag**");
    addItem("500 ms**", 5);
    addItem("1000 ms**", 6);
}

bool LookaheadBox::showAudioRunning(bool running)
{
    const bool enabled = !running;
    // The shown states start at -1, which (int) of a bool never equals, so the first call always
    // applies its state.
    if ((int) enabled == shownEnabled)
        return false;

    shownEnabled = enabled ? 1 : 0;
    if (!enabled)
        hidePopup(); // an open menu goes before the box is disabled
    setEnabled(enabled);
    setAlpha(enabled ? 1.0f : disabledAlpha);
    repaint();
    return true;
}

bool LookaheadBox::showCovered(bool covered)
{
    if ((int) covered == shownCovered)
        return false;

    shownCovered = covered ? 1 : 0;
    // White text when covered, amber when not.
    setColour(textColourId, juce::Colour(covered ? coveredColour : notCoveredColour));
    repaint();
    return true;
}

} // namespace tarnwick
