#pragma once

// States a host may hand back that are not a plug-in's own, or no longer
// whole: every state test restores each of them and expects nothing to
// change, and the state fuzzers start from them.
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace tarnwick::test
{

/** What the plug-ins' setStateInformation expects: "VC2!", a 32-bit length,
    the text and a zero. */
juce::MemoryBlock tagged(const std::string& text);

struct DamagedState
{
    const char* what;
    juce::MemoryBlock bytes;
};

/** Damaged forms of `good`, a state the plug-in saved itself (tagged XML),
    and states that were never a plug-in's: empty, cut short, with a wrong
    header, with XML that is unclosed, has another root or is not XML, and
    random bytes. */
std::vector<DamagedState> damagedStates(const juce::MemoryBlock& good);

} // namespace tarnwick::test
