#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick::test
{

/** A host's play head that reports one timeline position in samples, set by the test. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::int64 position = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples(position);
        return info;
    }
};

} // namespace tarnwick::test
