#pragma once

#include "tests/support/DuckingReference.h"
#include "tools/testhost/HostedPlugin.h"

#include <string>
#include <vector>

namespace tarnwick::test
{

/** The Receivers' settings for the ducking runs. 200 ms of attack: the base
    edition's ramp is 5.84 times that, about 1168 ms, while the VORN
    edition's knee makes it about 683 ms, so a run tells them apart. */
inline constexpr DuckingSetup duckingSetup{-20.0f, 200.0f, 300.0f, 12.0f};
inline constexpr int duckingBlockSize = 512;

/** Gives a loaded Receiver the settings and a receive channel. */
void configureReceiver(HostedPlugin& receiver, int receiveChoice);
/** The same, as script lines for the selected plug-in of a host process; other
    settings may be given. */
std::string configureReceiverScript(int receiveChoice, const DuckingSetup& setup = duckingSetup);

struct Comparison
{
    float largestError = 0.0f;
    float largestGapToOtherEdition = 0.0f;
};

/** One channel of a Receiver's output, for a constant input, against the
    reference of its edition given the side-chain level of every block; and
    how far the other edition's envelope would have been. */
Comparison compareWithReference(const std::vector<float>& output, float input,
                                const std::vector<float>& levels, Edition edition);

} // namespace tarnwick::test
