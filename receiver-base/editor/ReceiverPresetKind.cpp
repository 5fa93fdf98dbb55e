/*
 * Builds, on the first call, the preset description for the base Receiver from the shared preset
 * folder, the five parameter ids and the chooser prompt.
 */
#include "receiver-base/editor/ReceiverPresetKind.h"

#include "receiver/parameters/ReceiverParameters.h"

namespace tarnwick
{

const PresetKind& receiverBasePresetKind()
{
    using namespace receiverIds;
    static const PresetKind kind{receiverPresetFolder,
                                 {attack, release, amount, threshold, lookahead},
                                 "Select Preset",
                                 false};
    return kind;
}

} // namespace tarnwick
