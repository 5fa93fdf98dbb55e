#pragma once

#include <array>
#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick
{

namespace receiverIds
{
inline constexpr const char* receiver = "receiver";
inline constexpr const char* syncEnabled = "sync_enabled";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* amount = "amount";
inline constexpr const char* threshold = "threshold";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* lookahead = "lookahead";
inline constexpr const char* eqCarve = "eq_carve";
inline constexpr const char* meterSource = "meter_source";
inline constexpr const char* carveFreq = "carve_freq";
inline constexpr const char* carveDepth = "carve_depth";
inline constexpr const char* carveWidth = "carve_width";
} // namespace receiverIds

/** Both editions keep their presets in this folder under the documents folder, so each lists
    and loads the other's. */
inline constexpr const char* receiverPresetFolder = "TarnwickReceive/Presets";

/** Lookahead choice index to milliseconds. */
inline constexpr std::array<int, 6> lookaheadMsTable{0, 50, 100, 200, 500, 1000};

/** The eight parameters both Receiver editions have, in their saved order;
    the editions differ only in the receive-channel item prefix. */
void addCommonReceiverParameters(juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                 const juce::String& receiverItemPrefix);

/** The VORN edition's carve and meter-source parameters. */
void addCarveParameters(juce::AudioProcessorValueTreeState::ParameterLayout& layout);

/** Each edition's whole layout: the VORN edition's thirteen parameters, the
    base edition's eight. */
juce::AudioProcessorValueTreeState::ParameterLayout vornReceiverParameterLayout();
juce::AudioProcessorValueTreeState::ParameterLayout baseReceiverParameterLayout();

} // namespace tarnwick
