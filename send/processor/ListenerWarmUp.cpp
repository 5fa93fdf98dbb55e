#include "send/processor/ListenerWarmUp.h"

namespace tarnwick
{
namespace
{
struct Nobody final : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged(const juce::String&, float) override {}
};
} // namespace

void warmUpParameterListeners(juce::AudioProcessorValueTreeState& parameters)
{
    // A list is set up by its first listener and keeps its iteration storage
    // after that listener has gone, so it stays ready for the real ones.
    Nobody nobody;
    for (auto* parameter : parameters.processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
        {
            parameters.addParameterListener(ranged->paramID, &nobody);
            ranged->sendValueChangedMessageToListeners(ranged->getValue());
            parameters.removeParameterListener(ranged->paramID, &nobody);
        }
    }
}

} // namespace tarnwick
