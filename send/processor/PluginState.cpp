/*
 * Saves the parameter tree as the framework's binary-wrapped XML and restores it only when the
 * data parses and its root tag matches the tree's type.
 */
#include "send/processor/PluginState.h"

namespace tarnwick
{

void writePluginState(juce::AudioProcessorValueTreeState& parameters,
                      juce::MemoryBlock& destination)
{
    const auto tree = parameters.copyState();
    // When the tree gives no XML, destination is left as it was.
    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

bool readPluginState(juce::AudioProcessorValueTreeState& parameters, const void* data,
                     int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return false;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
    // Data from another plug-in, damaged data or empty input leaves the current state untouched
    // and reports false.
    if (xml == nullptr || !xml->hasTagName(parameters.state.getType()))
        return false;
    parameters.replaceState(juce::ValueTree::fromXml(*xml));
    return true;
}

} // namespace tarnwick
