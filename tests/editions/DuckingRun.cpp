/*
 * Configures a Receiver for the ducking runs, either directly on a loaded plug-in or as script
 * lines for a host process, and checks one output channel against the reference envelope. The
 * check steps two DuckingReference objects, one for each edition, through the same side-chain
 * level for every block. It records the largest error against the Receiver's own edition and the
 * largest gap to the other edition.
 */
#include "DuckingRun.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::test
{

void configureReceiver(HostedPlugin& receiver, int receiveChoice)
{
    // The receive channel is a four-item choice, so index i maps to i/3 of the normalized range: 3
    // gives 1.0 and 2 gives about 0.667.
    receiver.setParameter("receiver", (float) receiveChoice / 3.0f);
    receiver.setParameterPlain("threshold", juce::String(duckingSetup.thresholdDb));
    receiver.setParameterPlain("attack", juce::String(duckingSetup.attackMs));
    receiver.setParameterPlain("release", juce::String(duckingSetup.releaseMs));
    receiver.setParameterPlain("amount", juce::String(duckingSetup.amountDb));
}

std::string configureReceiverScript(int receiveChoice, const DuckingSetup& setup)
{
    return "set receiver " + std::to_string((float) receiveChoice / 3.0f) +
           "\nsetplain threshold " + std::to_string(setup.thresholdDb) + "\nsetplain attack " +
           std::to_string(setup.attackMs) + "\nsetplain release " +
           std::to_string(setup.releaseMs) + "\nsetplain amount " + std::to_string(setup.amountDb) +
           "\n";
}

Comparison compareWithReference(const std::vector<float>& output, float input,
                                const std::vector<float>& levels, Edition edition)
{
    DuckingReference reference(edition, 48000.0, duckingSetup);
    // Whichever of base and vorn was not given, so the run can show that the two envelopes differ.
    DuckingReference other(edition == Edition::base ? Edition::vorn : Edition::base, 48000.0,
                           duckingSetup);
    Comparison result;
    for (size_t k = 0; k < levels.size(); ++k)
    {
        const auto gains = reference.block(levels[k], duckingBlockSize);
        const auto otherGains = other.block(levels[k], duckingBlockSize);
        for (size_t i = 0; i < (size_t) duckingBlockSize; ++i)
        {
            const float expected = input * gains[i];
            // The output must hold at least levels.size() * 512 samples, because at() throws on a
            // shorter channel.
            const float actual = output.at(k * duckingBlockSize + i);
            result.largestError = std::max(result.largestError, std::abs(actual - expected));
            // The gap uses only the two references with the same constant input, so it does not
            // depend on the plug-in's output.
            result.largestGapToOtherEdition = std::max(result.largestGapToOtherEdition,
                                                       std::abs(expected - input * otherGains[i]));
        }
    }
    return result;
}

} // namespace tarnwick::test
