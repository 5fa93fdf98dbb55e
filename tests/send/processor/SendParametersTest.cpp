// The VORN Send's seventeen parameters as a host sees them: order, IDs,
// names, ranges, defaults and texts.
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <gtest/gtest.h>

using Processor = tarnwick::vorn::TarnwickSendAudioProcessor;

TEST(SendParameters, SeventeenParametersInTheirOrderWithTheirRangesDefaultsAndTexts)
{
    enum Kind
    {
        choice,
        toggle,
        number
    };
    struct Expected
    {
        const char* id;
        const char* name;
        Kind kind;
        float start, end, interval, skew, defaultValue;
        const char* defaultText; // the framework's own conversion, no unit label
    };
    // A choice's range is its item indices, a switch's 0 to 1.
    const Expected expected[] = {
        {"bus", "Send ", choice, 0, 3, 1, 1, 0, "Send  1"},
        {"gate", "Gate", number, -60, 0, 1, 1.2f, -60, "-60"},
        {"compEnabled", "Compressor", toggle, 0, 1, 1, 1, 0, "Off"},
        {"eqEnabled", "Equalizer", toggle, 0, 1, 1, 1, 0, "Off"},
        {"compressorFirst", "Compressor First", toggle, 0, 1, 1, 1, 1, "On"},
        {"preProcess", "Pre-Process", toggle, 0, 1, 1, 1, 0, "Off"},
        {"sendBypass", "Send Bypass", toggle, 0, 1, 1, 1, 0, "Off"},
        {"compThreshold", "Threshold", number, 0, 100, 0.25f, 1, 40, "40.00"},
        {"compMakeup", "Makeup Gain", number, -18, 18, 0.1f, 1, 0, "0.0"},
        {"compLimit", "Limit", toggle, 0, 1, 1, 1, 0, "Off"},
        {"lowShelfFreq", "Low Shelf Freq", number, 20, 500, 0.1f, 0.4f, 100, "100.0"},
        {"lowShelfGain", "Low Shelf Gain", number, -18, 18, 0.1f, 1, 0, "0.0"},
        {"peakFreq", "Peak Freq", number, 200, 8000, 1, 0.3f, 1000, "1000"},
        {"peakGain", "Peak Gain", number, -18, 18, 0.1f, 1, 0, "0.0"},
        {"peakQ", "Peak Bandwidth", number, 0.1f, 10, 0.01f, 0.5f, 0.7f, "0.70"},
        {"highShelfFreq", "High Shelf Freq", number, 1000, 20000, 1, 0.3f, 8000, "8000"},
        {"highShelfGain", "High Shelf Gain", number, -18, 18, 0.1f, 1, 0, "0.0"},
    };

    Processor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ(parameters.size(), (int) std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE(e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameters[(int) i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), e.id);
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_EQ(p->getName(100), e.name);
        EXPECT_EQ(p->getLabel(), "");
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isMetaParameter());
        switch (e.kind)
        {
        case choice:
            EXPECT_NE(dynamic_cast<juce::AudioParameterChoice*>(p), nullptr);
            break;
        case toggle:
            EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(p), nullptr);
            break;
        case number:
            EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(p), nullptr);
            break;
        }

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ(range.start, e.start);
        EXPECT_EQ(range.end, e.end);
        EXPECT_EQ(range.interval, e.interval);
        EXPECT_EQ(range.skew, e.skew);
        EXPECT_FLOAT_EQ(p->convertFrom0to1(p->getDefaultValue()), e.defaultValue);
        EXPECT_EQ(p->getText(p->getDefaultValue(), 100), e.defaultText);
    }

    // The items carry two blanks where the name has one.
    auto* bus = dynamic_cast<juce::AudioParameterChoice*>(parameters[0]);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->choices, juce::StringArray({"Send  1", "Send  2", "Send  3", "Send  4"}));
}
