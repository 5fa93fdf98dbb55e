/*
 * Builds the parameter layouts of the two Receiver editions from shared blocks: first the eight
 * parameters both editions have, then, for the VORN edition only, the carve and meter-source ones.
 * Every parameter ID has version 1, and the order in which parameters are added is the order they
 * are saved in. The carve frequency takes its range and text from the carve functions, while depth
 * and width use a skew that puts a chosen value at the middle of the control.
 */
#include "receiver/parameters/ReceiverParameters.h"

#include "receiver/parameters/CarveFrequency.h"

#include <cmath>

namespace tarnwick
{
namespace
{
using juce::AudioParameterBool;
using juce::AudioParameterChoice;
using juce::AudioParameterFloat;
using juce::AudioParameterFloatAttributes;
using juce::NormalisableRange;
using juce::ParameterID;

// Envelope parameters are flagged as meta parameters, and the range and default are passed through
// unchanged.
std::unique_ptr<AudioParameterFloat> envelopeParameter(const char* id, const char* name,
                                                       NormalisableRange<float> range, float def)
{
    return std::make_unique<AudioParameterFloat>(ParameterID{id, 1}, name, range, def,
                                                 AudioParameterFloatAttributes().withMeta(true));
}

// The framework's skew-for-centre rule, evaluated in single precision.
float skewForCentre(float start, float end, float centre)
{
    // Gives the skew that places centre at normalised 0.5. For 0 to 36 with centre 12, log 0.5 /
    // log(1/3) is about 0.631, and (1/3)^0.631 is 0.5.
    return std::log(0.5f) / std::log((centre - start) / (end - start));
}
} // namespace

void addCommonReceiverParameters(juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                 const juce::String& receiverItemPrefix)
{
    juce::StringArray channels;
    // The items are the prefix followed by 1 to 4, and the chosen index is the receive channel
    // that processBlock reads.
    for (int i = 1; i <= 4; ++i)
        channels.add(receiverItemPrefix + juce::String(i));

    // The lookahead choices match lookaheadMsTable index for index, and the host cannot automate
    // them.
    layout.add(
        std::make_unique<AudioParameterChoice>(ParameterID{receiverIds::receiver, 1}, "Receive ",
                                               channels, 0),
        std::make_unique<AudioParameterBool>(ParameterID{receiverIds::syncEnabled, 1},
                                             "Sync Parameters", false),
        envelopeParameter(receiverIds::attack, "Attack", {5.0f, 1000.0f, 1.0f, 0.5f}, 70.0f),
        envelopeParameter(receiverIds::release, "Release", {50.0f, 2000.0f, 1.0f, 0.5f}, 400.0f),
        envelopeParameter(receiverIds::amount, "Amount", {0.0f, 40.0f, 0.1f, 0.5f}, 15.0f),
        envelopeParameter(receiverIds::threshold, "Threshold", {-50.0f, 0.0f, 1.0f, 1.2f}, -35.0f),
        std::make_unique<AudioParameterBool>(ParameterID{receiverIds::bypass, 1}, "Bypass", false),
        std::make_unique<AudioParameterChoice>(
            ParameterID{receiverIds::lookahead, 1}, "Lookahead",
            juce::StringArray{"OFF", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"}, 0,
            juce::AudioParameterChoiceAttributes().withAutomatable(false)));
}

void addCarveParameters(juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    constexpr float lowHz = 20.0f, highHz = 20000.0f;
    // The three functions map values to and from 0-to-1 and snap them, and the 2000 Hz default
    // sits exactly at 0.5.
    NormalisableRange<float> frequencyRange(
        lowHz, highHz,
        [](float start, float end, float p) { return carve::carveFreqFrom0To1(start, end, p); },
        [](float start, float end, float x) { return carve::carveFreqTo0To1(start, end, x); },
        [](float start, float end, float x) { return carve::carveFreqSnap(start, end, x); });

    layout.add(
        std::make_unique<AudioParameterBool>(ParameterID{receiverIds::eqCarve, 1}, "EQ Carve",
                                             false),
        std::make_unique<AudioParameterBool>(ParameterID{receiverIds::meterSource, 1},
                                             "Meter Source", false),
        std::make_unique<AudioParameterFloat>(
            ParameterID{receiverIds::carveFreq, 1}, "Carve Frequency", frequencyRange, 2000.0f,
            AudioParameterFloatAttributes()
                .withStringFromValueFunction(carve::carveFreqToText)
                .withValueFromStringFunction(carve::carveFreqFromText)),
        std::make_unique<AudioParameterFloat>(
            ParameterID{receiverIds::carveDepth, 1}, "Carve Depth",
            NormalisableRange<float>(0.0f, 36.0f, 0.1f, skewForCentre(0.0f, 36.0f, 12.0f)), 12.0f,
            AudioParameterFloatAttributes().withStringFromValueFunction(carve::carveDepthToText)),
        std::make_unique<AudioParameterFloat>(
            ParameterID{receiverIds::carveWidth, 1}, "Carve Width",
            NormalisableRange<float>(0.3f, 5.0f, 0.01f, skewForCentre(0.3f, 5.0f, 1.0f)), 0.7f,
            AudioParameterFloatAttributes().withStringFromValueFunction(carve::carveWidthToText)));
}

juce::AudioProcessorValueTreeState::ParameterLayout vornReceiverParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The common block comes first, so the first eight parameters are saved in the same order in
    // both editions.
    addCommonReceiverParameters(layout, "Recv  ");
    addCarveParameters(layout);
    return layout;
}

juce::AudioProcessorValueTreeState::ParameterLayout baseReceiverParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The base edition stops after the common block, so it has eight parameters and no carve
    // controls.
    addCommonReceiverParameters(layout, "Receive ");
    return layout;
}

} // namespace tarnwick
