#include "SyncTestProcessor.h"
#include "SyncStress.h"

#include <unistd.h>

namespace tarnwick::test
{

namespace
{
using Float = juce::AudioParameterFloat;
using Choice = juce::AudioParameterChoice;
using Bool = juce::AudioParameterBool;
using Range = juce::NormalisableRange<float>;

juce::ParameterID id(const char* name)
{
    return {name, 1};
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout receiverParameterLayout(bool vorn)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const juce::String itemPrefix = vorn ? "Recv  " : "Receive ";
    layout.add(std::make_unique<Choice>(
        id("receiver"), "Receive ",
        juce::StringArray{itemPrefix + "1", itemPrefix + "2", itemPrefix + "3", itemPrefix + "4"},
        0));
    layout.add(std::make_unique<Bool>(id("sync_enabled"), "Sync Parameters", false));
    layout.add(
        std::make_unique<Float>(id("attack"), "Attack", Range(5.0f, 1000.0f, 1.0f, 0.5f), 70.0f));
    layout.add(std::make_unique<Float>(id("release"), "Release", Range(50.0f, 2000.0f, 1.0f, 0.5f),
                                       400.0f));
    layout.add(
        std::make_unique<Float>(id("amount"), "Amount", Range(0.0f, 40.0f, 0.1f, 0.5f), 15.0f));
    layout.add(std::make_unique<Float>(id("threshold"), "Threshold",
                                       Range(-50.0f, 0.0f, 1.0f, 1.2f), -35.0f));
    layout.add(std::make_unique<Bool>(id("bypass"), "Bypass", false));
    layout.add(std::make_unique<Choice>(
        id("lookahead"), "Lookahead",
        juce::StringArray{"OFF", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"}, 0));
    if (vorn)
    {
        layout.add(std::make_unique<Bool>(id("eq_carve"), "EQ Carve", false));
        layout.add(std::make_unique<Bool>(id("meter_source"), "Meter Source", false));
        layout.add(std::make_unique<Float>(id("carve_freq"), "Carve Frequency",
                                           Range(20.0f, 20000.0f, 1.0f, 0.25f), 2000.0f));
        layout.add(std::make_unique<Float>(id("carve_depth"), "Carve Depth",
                                           Range(0.0f, 36.0f, 0.1f, 0.63093f), 12.0f));
        layout.add(std::make_unique<Float>(id("carve_width"), "Carve Width",
                                           Range(0.3f, 5.0f, 0.01f, 0.364f), 0.7f));
    }
    return layout;
}

std::string uniqueBlockName(const std::string& tag)
{
    static std::atomic<int> counter{0};
    return "test_sync_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

float stressNormalised(const juce::String& id, int set)
{
    if (id == "eq_carve")
        return (float) (set & 1);
    if (id == "lookahead")
        return (float) (set % 6) / 5.0f;
    return ((float) set + 0.5f) / (float) numStressSets;
}

} // namespace tarnwick::test
