/*
 * Test helpers that load a fresh VORN Send bundle, parse its saved state bytes into XML, and wrap
 * edited XML back into the binary form the plug-in restores from.
 */
#include "SendPluginSupport.h"

#include "PluginBundles.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace tarnwick::test
{

std::unique_ptr<HostedPlugin> loadSend()
{
    return std::make_unique<HostedPlugin>(bundles::sendVorn());
}

std::unique_ptr<juce::XmlElement> componentXml(const HostedPlugin& plugin)
{
    const auto bytes = pluginStateBytes(plugin);
    return juce::AudioProcessor::getXmlFromBinary(bytes.getData(), (int) bytes.getSize());
}

juce::MemoryBlock stateBlob(const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(xml, blob);
    return blob;
}

} // namespace tarnwick::test
