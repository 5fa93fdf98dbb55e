#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** The Receivers' lookahead box: the six choices under two headings, drawn compact; greyed
    (its menu closed first) while audio runs, when a new lookahead would be heard, and with
    amber text while the running Sends do not delay their tracks by as much. Item k + 1 is the
    parameter's choice k: an attachment counts only the selectable items. Message thread only. */
class LookaheadBox : public juce::ComboBox
{
public:
    LookaheadBox();

    /** Each returns whether what the box shows changed. */
    bool showAudioRunning(bool running);
    bool showCovered(bool covered);

    static constexpr float disabledAlpha = 0.4f;
    static constexpr juce::uint32 coveredColour = 0xffffffff;
    static constexpr juce::uint32 notCoveredColour = 0xffffb52e;

private:
    int shownEnabled = -1, shownCovered = -1;
};

} // namespace tarnwick
