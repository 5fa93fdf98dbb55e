/*
 * Keeps the frame a meter shows and draws it. Subclasses call showFrame with a newly computed
 * frame, which records it, decodes it through the Filmstrip and repaints. Their paint calls
 * drawCurrentFrame, which decodes again when needed and stretches the image over the bounds.
 */
#include "send/widgets/FilmstripMeter.h"

#include <utility>

namespace tarnwick
{

FilmstripMeter::FilmstripMeter(ResourceLookup lookupIn, Filmstrip framesIn, int initialFrame)
    : lookup(lookupIn), frames(std::move(framesIn)), currentFrame(initialFrame)
{
}

void FilmstripMeter::loadFrame(int frame)
{
    frames.load(lookup, frame);
}

bool FilmstripMeter::showFrame(int frame)
{
    // The frame given to the constructor counts as shown although it was never loaded, so asking
    // for it first returns false. drawCurrentFrame still decodes it on the first paint.
    if (frame == currentFrame)
        return false;

    currentFrame = frame;
    loadFrame(frame);
    repaint();
    return true;
}

void FilmstripMeter::drawCurrentFrame(juce::Graphics& g)
{
    if (const auto* image = frames.load(lookup, currentFrame))
        g.drawImage(*image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

} // namespace tarnwick
