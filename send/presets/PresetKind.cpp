/*
 * Defines each edition's preset kind as a function-local static, built on its first call. The two
 * Receiver kinds share one folder, so both editions list the same files.
 */
#include "send/presets/PresetKind.h"

#include "receiver/parameters/ReceiverParameters.h"
#include "send/processor/SendVornParameterIds.h"

namespace tarnwick
{
namespace
{
constexpr const char* receiverFolder = "TarnwickReceive/Presets";
constexpr const char* menuText = "MENU";
} // namespace

const PresetKind& sendVornPresetKind()
{
    using namespace sendIds;
    static const PresetKind kind{"TarnwickSend/Presets",
                                 {compEnabled, compThreshold, compMakeup, compLimit, eqEnabled,
                                  compressorFirst, lowShelfFreq, lowShelfGain, peakFreq, peakGain,
                                  peakQ, highShelfFreq, highShelfGain},
                                 menuText,
                                 true};
    return kind;
}

const PresetKind& receiverVornPresetKind()
{
    using namespace receiverIds;
    static const PresetKind kind{
        receiverFolder,
        {attack, release, amount, threshold, eqCarve, carveFreq, carveDepth, carveWidth, lookahead},
        menuText,
        true};
    return kind;
}

const PresetKind& receiverBasePresetKind()
{
    using namespace receiverIds;
    // Stores five of the VORN kind's nine IDs. A VORN file loaded here applies only those five,
    // because apply sets only the IDs it is given. This kind uses a Save button instead of a save
    // item.
    static const PresetKind kind{
        receiverFolder, {attack, release, amount, threshold, lookahead}, "Select Preset", false};
    return kind;
}

} // namespace tarnwick
