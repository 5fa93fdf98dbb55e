/*
 * Feed plays a test signal through a HostedPlugin block by block. It keeps every output sample of
 * each channel and the last block's input for peak checks. The signal gets the channel and the
 * absolute sample index, so successive runs continue it. pluginStateBytes cuts the plug-in's own
 * VC2! record out of its component state.
 */
#include "PluginFeed.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tarnwick::test
{

Feed::Feed(HostedPlugin& p, Signal s)
    : plugin(p), signal(std::move(s)), output((size_t) p.getNumOutputChannels())
{
}

const juce::AudioBuffer<float>& Feed::run(int n)
{
    // A negative n means one block of the plug-in's block size.
    if (n < 0)
        n = plugin.getBlockSize();
    // Clearing leaves the channels beyond the inputs silent, since no signal is written to them.
    block.setSize(plugin.getNumBufferChannels(), n, false, false, true);
    block.clear();
    lastInput.assign((size_t) plugin.getNumInputChannels(), {});
    for (int c = 0; c < plugin.getNumInputChannels(); ++c)
        for (int i = 0; i < n; ++i)
        {
            // fed + i is the absolute index: after two 512-sample blocks, the third block starts
            // at 1024.
            const float x = signal(c, fed + i);
            block.setSample(c, i, x);
            lastInput[(size_t) c].push_back(x);
        }
    plugin.processBlock(block);
    for (size_t c = 0; c < output.size(); ++c)
        output[c].insert(output[c].end(), block.getReadPointer((int) c),
                         block.getReadPointer((int) c) + n);
    fed += n;
    return block;
}

void Feed::runBlocks(int count)
{
    for (int b = 0; b < count; ++b)
        run();
}

float Feed::lastInputPeak(int channel) const
{
    float peak = 0.0f;
    for (const float x : lastInput.at((size_t) channel))
        peak = std::max(peak, std::abs(x));
    return peak;
}

float Feed::lastOutputPeak(int channel) const
{
    // This measures the processed block, so it reflects only the last run.
    return block.getMagnitude(channel, 0, block.getNumSamples());
}

juce::MemoryBlock pluginStateBytes(const HostedPlugin& plugin)
{
    const auto state = plugin.getComponentState();
    const std::string_view bytes(static_cast<const char*>(state.getData()), state.getSize());
    const auto at = bytes.find("VC2!");
    // At least eight bytes are needed from the marker: four for "VC2!" and four for the length.
    if (at == std::string_view::npos || bytes.size() < at + 8)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt(bytes.data() + at + 4);
    // 9 + length covers the marker, the length field, the text and the trailing zero. The result
    // is clamped to the bytes left, so a large claimed length cannot read past the state.
    return juce::MemoryBlock(bytes.data() + at, std::min(bytes.size() - at, 9 + (size_t) length));
}

} // namespace tarnwick::test
