#pragma once

#include "BusReadback.h"
#include "PluginFeed.h"
#include "tools/testhost/HostedPlugin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnwick::test
{

/** A fresh instance of the built VORN Send bundle: stereo, 48 kHz, blocks of 512. */
std::unique_ptr<HostedPlugin> loadSend();

/** The bytes of pluginStateBytes() parsed; null when they are not the expected XML. */
std::unique_ptr<juce::XmlElement> componentXml(const HostedPlugin& plugin);

/** What setStateInformation of the plug-in expects: "VC2!", length, XML, 0. */
juce::MemoryBlock stateBlob(const juce::XmlElement& xml);

} // namespace tarnwick::test
