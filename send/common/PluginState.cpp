#include "send/common/PluginState.h"

#include "send/common/GuardedXml.h"

#include <cmath>

namespace tarnwick
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"
constexpr int headerSize = 8;

// The XML of a saved state, or null when the blob is not one. Beyond the
// framework's header checks, the text goes through the guarded parse: a state
// comes from outside (a project file, a preset, a host), and the framework's
// parser recurses once per level, reads past the end of truncated text and
// never returns from some instructions inside an element.
std::unique_ptr<juce::XmlElement> stateXml(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return nullptr;
    const auto* bytes = static_cast<const juce::uint8*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != stateMagic)
        return nullptr;
    const auto declared = (juce::int32) juce::ByteOrder::littleEndianInt(bytes + 4);
    if (declared <= 0)
        return nullptr;

    auto size = (size_t) std::min(sizeInBytes - headerSize, declared);
    const auto* text = bytes + headerSize;
    while (size > 0 && text[size - 1] == 0) // the terminating zero, if the length counted it
        --size;
    return parseGuardedXml(reinterpret_cast<const char*>(text), size);
}

// A state holds PARAM elements whose values are numbers (NaN would reach the
// host and the audio), so that what is restored saves again as a state.
bool isSaneState(const juce::XmlElement& root)
{
    for (const auto* child : root.getChildIterator())
        if (!child->hasTagName("PARAM") ||
            (child->hasAttribute("value") && !std::isfinite(child->getDoubleAttribute("value"))))
            return false;
    return true;
}
// The tree skips a restored value that rounds to the parameter's current one,
// so a switch a host had left at 0.23 would go on showing the host 0.23 after
// a restore to "off". Each parameter takes the exact normalised form of its
// restored value; listeners hear nothing, as its plain value is unchanged.
void showRestoredValues(juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        const auto* plain =
            ranged != nullptr ? parameters.getRawParameterValue(ranged->paramID) : nullptr;
        if (plain == nullptr)
            continue;
        const float normalised = ranged->convertTo0to1(plain->load());
        if (!juce::exactlyEqual(ranged->getValue(), normalised))
            ranged->setValueNotifyingHost(normalised);
    }
}
} // namespace

void writePluginState(juce::AudioProcessorValueTreeState& parameters,
                      juce::MemoryBlock& destination)
{
    const auto tree = parameters.copyState();
    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

bool readPluginState(juce::AudioProcessorValueTreeState& parameters, const void* data,
                     int sizeInBytes)
{
    const auto xml = stateXml(data, sizeInBytes);
    // Exactly the tree's type: the framework's tag test ignores case, and a
    // preset's "PARAMETERS" root is not a state.
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString() ||
        !isSaneState(*xml))
        return false;
    parameters.replaceState(juce::ValueTree::fromXml(*xml));
    showRestoredValues(parameters);
    return true;
}

} // namespace tarnwick
