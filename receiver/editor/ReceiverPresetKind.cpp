/*
 * Lists the Receiver parameters a VORN preset stores; sync, bypass, the receive level and the
 * meter source are not among them.
 */
#include "receiver/editor/ReceiverPresetKind.h"

#include "receiver/parameters/ReceiverParameters.h"

namespace tarnwick
{

const PresetKind& receiverVornPresetKind()
{
    using namespace receiverIds;
    static const PresetKind kind{
        receiverPresetFolder,
        {attack, release, amount, threshold, eqCarve, carveFreq, carveDepth, carveWidth, lookahead},
        "MENU",
        true};
    return kind;
}

} // namespace tarnwick
