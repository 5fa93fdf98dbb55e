/*
 * Gives the host's position for the current block: its sample count when it reports one, otherwise
 * its seconds converted at `sampleRate`, otherwise noTimeline.
 */
#include "bus/HostTimeline.h"

#include <cmath>

namespace tarnwick
{

std::int64_t hostTimelineSample(juce::AudioPlayHead* playHead, double sampleRate) noexcept
{
    if (playHead == nullptr)
        return noTimeline;

    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return noTimeline;

    if (const auto samples = position->getTimeInSamples())
        return *samples;

    // A rate of 0 or below cannot convert seconds, so that host position counts as none.
    if (sampleRate > 0.0)
        if (const auto seconds = position->getTimeInSeconds())
            return std::llrint(*seconds * sampleRate); // ties to even

    return noTimeline;
}

} // namespace tarnwick
