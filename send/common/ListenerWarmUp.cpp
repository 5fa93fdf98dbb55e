#include "send/common/ListenerWarmUp.h"

#include <limits>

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
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        auto* stored =
            ranged != nullptr ? parameters.getRawParameterValue(ranged->paramID) : nullptr;
        if (stored == nullptr)
            continue;
        parameters.addParameterListener(ranged->paramID, &nobody);
        // The tree calls its listeners only for a value unlike the one it
        // holds, and takes the parameter's own value back in doing so: the
        // parameter itself is left untouched.
        stored->store(std::numeric_limits<float>::quiet_NaN());
        ranged->sendValueChangedMessageToListeners(ranged->getValue());
        parameters.removeParameterListener(ranged->paramID, &nobody);
    }
}

} // namespace tarnwick
