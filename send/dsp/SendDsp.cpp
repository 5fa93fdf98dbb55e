/*
 * Applies the compressor and equaliser to one block in place: neither, one or both, and when both
 * are on, in the order compressorFirst picks. Each stage takes its own part of the same settings
 * struct.
 */
#include "send/dsp/SendDsp.h"

namespace tarnwick
{

void applySendDsp(juce::AudioBuffer<float>& buffer, TriggerCompressor& compressor,
                  TriggerEqualiser& equaliser, const SendDspSettings& settings) noexcept
{
    const auto compress = [&] { compressor.process(buffer, settings.compressor); };
    const auto equalise = [&] { equaliser.process(buffer, settings.equaliser); };

    if (settings.compEnabled && settings.eqEnabled)
    {
        if (settings.compressorFirst)
        {
            compress();
            equalise();
        }
        else
        {
            equalise();
            compress();
        }
    }
    else if (settings.compEnabled)
    {
        compress();
    }
    else if (settings.eqEnabled)
    {
        equalise();
    }
}

} // namespace tarnwick
