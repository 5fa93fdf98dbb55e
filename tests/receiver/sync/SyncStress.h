#pragma once

#include "receiver/sync/SyncEditions.h"

#include <cmath>
#include <juce_audio_processors/juce_audio_processors.h>

// Values for the stress tests, built so that a mix of two publishes is seen.

namespace tarnwick::test
{

// Records straight into the block: every field derives from the writer's
// token and its sequence number.
using StressRecord = ParamSyncRecord<VornSyncEdition::syncedIds.size()>;

inline float checkValue(std::uint32_t token, std::int64_t sequence, std::size_t k)
{
    return (float) ((((std::uint64_t) sequence * 16 + k) ^ token) & 0xFFFFFF);
}

inline StressRecord makeStressRecord(std::uint32_t token, std::int64_t sequence)
{
    StressRecord r;
    r.writerToken = token;
    r.publisherActiveMs = sequence;
    r.publishMs = sequence ^ token;
    for (std::size_t k = 0; k < r.values.size(); ++k)
        r.values[k] = checkValue(token, sequence, k);
    return r;
}

inline bool isConsistent(const StressRecord& r)
{
    if (r.publishMs != (r.publisherActiveMs ^ r.writerToken))
        return false;
    for (std::size_t k = 0; k < r.values.size(); ++k)
        if (r.values[k] != checkValue(r.writerToken, r.publisherActiveMs, k))
            return false;
    return true;
}

// Stress sets: 16 complete sets of values, each synced parameter well apart
// from set to set, so that a Receiver holding values of two different sets is
// seen at once. Writer w publishes only the sets j with j % 2 == w.
inline constexpr int numStressSets = 16;

float stressNormalised(const juce::String& id, int set);

/** Sets the processor's synced parameters to a stress set without notifying
    anyone (the publish is triggered separately). */
template <typename Edition>
void loadStressSet(juce::AudioProcessorValueTreeState& parameters, int set)
{
    for (const auto* id : Edition::syncedIds)
        parameters.getParameter(id)->setValue(stressNormalised(id, set));
}

/** The stress set the synced parameters hold, or -1 for a mix of sets. A set
    is compared as a Receiver holds it after taking it over: snapped to the
    parameter's grid, within the tolerance of an apply. */
template <typename Edition> int matchStressSet(const juce::AudioProcessorValueTreeState& parameters)
{
    for (int set = 0; set < numStressSets; ++set)
    {
        bool all = true;
        for (const auto* id : Edition::syncedIds)
        {
            const auto* p = parameters.getParameter(id);
            const auto held = p->convertTo0to1(p->convertFrom0to1(stressNormalised(id, set)));
            all = all && std::abs(p->getValue() - held) < 0.002f;
        }
        if (all)
            return set;
    }
    return -1;
}

} // namespace tarnwick::test
