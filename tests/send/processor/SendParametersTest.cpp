// The VORN Send's seventeen parameters as a host sees them: order, IDs,
// names, ranges, defaults and texts.
#include "ProcessorTestSupport.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using Processor = tarnwick::vorn::TarnwickSendAudioProcessor;

// Each row pairs a parameter shape for test::expectParameters with the JUCE class it must be and
// the text its default shows; rows sit in the order the host sees the parameters, so moving a
// parameter in the processor breaks this table.
TEST(SendParameters, SeventeenParametersInTheirOrderWithTheirRangesDefaultsAndTexts)
{
    // Kind maps to the class checked by dynamic_cast below: choice to AudioParameterChoice, toggle
    // to AudioParameterBool, number to AudioParameterFloat.
    enum Kind
    {
        choice,
        toggle,
        number
    };
    struct Expected
    {
        test::ParameterShape shape;
        Kind kind;
        const char* defaultText; // the framework's own conversion
    };
    // The number texts show each parameter's decimal places: the threshold default 40 reads
    // "40.00", the peak frequency default 1000 reads "1000".
    const Expected expected[] = {
        {{"bus", "Send ", 0, 3, 1, 1, 0}, choice, "Send  1"},
        {{"gate", "Gate", -60, 0, 1, 1.2f, -60}, number, "-60"},
        {{"compEnabled", "Compressor", 0, 1, 1, 1, 0}, toggle, "Off"},
        {{"eqEnabled", "Equalizer", 0, 1, 1, 1, 0}, toggle, "Off"},
        {{"compressorFirst", "Compressor First", 0, 1, 1, 1, 1}, toggle, "On"},
        {{"preProcess", "Pre-Process", 0, 1, 1, 1, 0}, toggle, "Off"},
        {{"sendBypass", "Send Bypass", 0, 1, 1, 1, 0}, toggle, "Off"},
        {{"compThreshold", "Threshold", 0, 100, 0.25f, 1, 40}, number, "40.00"},
        {{"compMakeup", "Makeup Gain", -18, 18, 0.1f, 1, 0}, number, "0.0"},
        {{"compLimit", "Limit", 0, 1, 1, 1, 0}, toggle, "Off"},
        {{"lowShelfFreq", "Low Shelf Freq", 20, 500, 0.1f, 0.4f, 100}, number, "100.0"},
        {{"lowShelfGain", "Low Shelf Gain", -18, 18, 0.1f, 1, 0}, number, "0.0"},
        {{"peakFreq", "Peak Freq", 200, 8000, 1, 0.3f, 1000}, number, "1000"},
        {{"peakGain", "Peak Gain", -18, 18, 0.1f, 1, 0}, number, "0.0"},
        {{"peakQ", "Peak Bandwidth", 0.1f, 10, 0.01f, 0.5f, 0.7f}, number, "0.70"},
        {{"highShelfFreq", "High Shelf Freq", 1000, 20000, 1, 0.3f, 8000}, number, "8000"},
        {{"highShelfGain", "High Shelf Gain", -18, 18, 0.1f, 1, 0}, number, "0.0"},
    };

    Processor processor;
    // The lambda adds the checks the shape does not cover: automatable, not a meta parameter, its
    // class, and the text of its default.
    test::expectParameters(
        processor, expected,
        [](const juce::RangedAudioParameter& p, const Expected& e)
        {
            EXPECT_TRUE(p.isAutomatable());
            EXPECT_FALSE(p.isMetaParameter());
            // A toggle built as a float parameter fails here even when its range and texts match.
            const bool kindMatches =
                e.kind == choice   ? dynamic_cast<const juce::AudioParameterChoice*>(&p) != nullptr
                : e.kind == toggle ? dynamic_cast<const juce::AudioParameterBool*>(&p) != nullptr
                                   : dynamic_cast<const juce::AudioParameterFloat*>(&p) != nullptr;
            EXPECT_TRUE(kindMatches);
            // The default is normalised, so getText converts it back to the plain value before
            // formatting, with 100 as the longest text allowed.
            EXPECT_EQ(p.getText(p.getDefaultValue(), 100), e.defaultText);
        });

    // The items carry two blanks where the name has one.
    auto* bus = dynamic_cast<juce::AudioParameterChoice*>(processor.getParameters()[0]);
    // Stops before the dereference below if the first parameter is not a choice.
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->choices, juce::StringArray({"Send  1", "Send  2", "Send  3", "Send  4"}));
}
