#pragma once

#include "send/widgets/ImageSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** A meter that shows one frame of a filmstrip, stretched over its bounds, and repaints only
    when the frame changes. Message thread only. */
class FilmstripMeter : public juce::Component
{
public:
    /** Makes sure the frame is decoded. */
    void loadFrame(int frame);

    int getCurrentFrame() const noexcept { return currentFrame; }

protected:
    FilmstripMeter(ResourceLookup lookup, Filmstrip frames, int initialFrame);

    /** Shows the frame; true when it changed, in which case the whole meter is repainted. */
    bool showFrame(int frame);

    /** The current frame, stretched over the meter; nothing when it cannot be decoded. */
    void drawCurrentFrame(juce::Graphics& g);

private:
    ResourceLookup lookup;
    Filmstrip frames;
    int currentFrame;
};

} // namespace tarnwick
