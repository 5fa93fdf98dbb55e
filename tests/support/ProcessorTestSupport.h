#pragma once

// What the in-process processor tests share: a host's play head, parameters
// set in their own units, and the audio a lookahead delay should give.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

namespace tarnwick::test
{

/** A play head at a position the test moves, as a playing host gives. */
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

/** What a host reads of a parameter: ID, name and range. A choice's range is
    its item indices, a switch's 0 to 1. */
struct ParameterShape
{
    const char* id;
    const char* name;
    float start, end, interval, skew, defaultValue;
};

/** Checks a parameter against its shape; version hint 1 and no unit label. */
inline void expectParameterShape(const juce::RangedAudioParameter& p, const ParameterShape& e)
{
    EXPECT_EQ(p.getParameterID(), e.id);
    EXPECT_EQ(p.getVersionHint(), 1);
    EXPECT_EQ(p.getName(100), e.name);
    EXPECT_EQ(p.getLabel(), "");
    const auto& range = p.getNormalisableRange();
    EXPECT_EQ(range.start, e.start);
    EXPECT_EQ(range.end, e.end);
    EXPECT_EQ(range.interval, e.interval);
    EXPECT_EQ(range.skew, e.skew);
    EXPECT_EQ(p.convertFrom0to1(p.getDefaultValue()), e.defaultValue);
}

/** Checks a processor's parameters, in order, against a table whose rows
    carry a `shape`; `more` checks the rest of each row. */
template <typename Row, size_t count, typename More>
void expectParameters(const juce::AudioProcessor& processor, const Row (&rows)[count], More&& more)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ(parameters.size(), (int) count);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(rows[i].shape.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameters[(int) i]);
        ASSERT_NE(p, nullptr);
        expectParameterShape(*p, rows[i].shape);
        more(*p, rows[i]);
    }
}

/** Sets a parameter to a value in its own units, as a host would. */
inline void setPlain(juce::AudioProcessorValueTreeState& tree, const char* id, float plain)
{
    auto* parameter = tree.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

/** A delay of whole samples on every channel, the reference for a lookahead. */
class ReferenceDelay
{
public:
    ReferenceDelay(int channels, int delaySamples)
        : lines((size_t) channels, std::deque<float>((size_t) delaySamples, 0.0f))
    {
    }

    /** Delays a block in place. */
    void process(juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                auto& line = lines[(size_t) c];
                line.push_back(buffer.getSample(c, i));
                buffer.setSample(c, i, line.front());
                line.pop_front();
            }
    }

private:
    std::vector<std::deque<float>> lines;
};

/** The editors' level meters, worked out from their definition: a louder
    block shows at once, otherwise the held level falls by 20 dB per second
    of audio and reads 0 below 1e-6. */
class ReferenceMeter
{
public:
    explicit ReferenceMeter(double sampleRate) : rate(sampleRate) {}

    float update(float blockPeak, int numSamples)
    {
        if (blockPeak > held)
            held = blockPeak;
        else
        {
            held *= (float) std::pow(10.0, numSamples / rate * -20.0 / 20.0);
            if (held < 1.0e-6f)
                held = 0.0f;
        }
        return held;
    }

private:
    double rate;
    float held = 0.0f;
};

/** The largest absolute sample of the first two channels, as the meters take it. */
inline float blockPeak(const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < std::min(buffer.getNumChannels(), 2); ++c)
        peak = std::max(peak, buffer.getMagnitude(c, 0, buffer.getNumSamples()));
    return peak;
}

/** The largest difference between two buffers' samples; infinite when
    their shapes differ. */
inline float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return INFINITY;
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max(largest, std::abs(a.getSample(c, i) - b.getSample(c, i)));
    return largest;
}

/** Whether two buffers hold exactly the same samples. */
inline bool sameAudio(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample(c, i) != b.getSample(c, i))
                return false;
    return true;
}

} // namespace tarnwick::test
