#include "send/editor/SendPresetKind.h"

#include "send/processor/SendVornParameterIds.h"

namespace tarnwick
{

const PresetKind& sendVornPresetKind()
{
    using namespace sendIds;
    // Saved files depend on the folder; the order is that of the attributes they are written with.
    static const PresetKind kind{"TarnwickSend/Presets",
                                 {compEnabled, compThreshold, compMakeup, compLimit, eqEnabled,
                                  compressorFirst, lowShelfFreq, lowShelfGain, peakFreq, peakGain,
                                  peakQ, highShelfFreq, highShelfGain},
                                 "MENU",
                                 true};
    return kind;
}

} // namespace tarnwick
