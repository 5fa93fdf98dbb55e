#pragma once

#include "send/dsp/TriggerCompressor.h"
#include "send/dsp/TriggerEqualiser.h"

namespace tarnwick
{

// Everything the two processing stages read in one block, taken from the parameters once.
struct SendDspSettings
{
    bool compEnabled = false;
    bool eqEnabled = false;
    bool compressorFirst = true;
    CompressorSettings compressor;
    EqualiserSettings equaliser;
};

// Runs the enabled stages in place, in the chosen order when both are on.
void applySendDsp(juce::AudioBuffer<float>& buffer, TriggerCompressor& compressor,
                  TriggerEqualiser& equaliser, const SendDspSettings& settings) noexcept;

} // namespace tarnwick
