#pragma once

// The whole VORN Send block (bus publishing, delay, meters, compressor and
// equaliser), and what a user would otherwise put on the trigger track: the
// framework's compressor followed by three IIR bands, set alike.
#include "benchmarks/support/ProcessorBenchmarkSupport.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace tarnwick::bench
{

// The settings both chains run with: the Send's compressor threshold 60 maps to
// -31.2 dB; its default ratio is 2.618, and the bands are those of the DSP benchmarks.
namespace sendSettings
{
constexpr float compThreshold = 60.0f, thresholdDb = -31.2f;
constexpr float ratio = 2.618f;
constexpr float lowShelfHz = 80.0f, lowShelfDb = 4.0f;
constexpr float peakHz = 2500.0f, peakDb = -6.0f, peakQ = 1.2f;
constexpr float highShelfHz = 9000.0f, highShelfDb = 3.0f;
} // namespace sendSettings

class SendVornChain
{
public:
    explicit SendVornChain(bool stagesOn)
    {
        using namespace sendSettings;
        processor.setPlayHead(&playHead);
        processor.setPlayConfigDetails(numChannels, numChannels, sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);

        auto& p = processor.parameters;
        setPlain(p, "compEnabled", stagesOn ? 1.0f : 0.0f);
        setPlain(p, "eqEnabled", stagesOn ? 1.0f : 0.0f);
        setPlain(p, "compThreshold", compThreshold);
        setPlain(p, "lowShelfFreq", lowShelfHz);
        setPlain(p, "lowShelfGain", lowShelfDb);
        setPlain(p, "peakFreq", peakHz);
        setPlain(p, "peakGain", peakDb);
        setPlain(p, "peakQ", peakQ);
        setPlain(p, "highShelfFreq", highShelfHz);
        setPlain(p, "highShelfGain", highShelfDb);
    }

    // Without the bus the block would skip its publishing and measure less than a host sees.
    const char* setUpError() const
    {
        return processor.getLevelBus().isMapped() ? nullptr : "the level bus is not mapped";
    }

    void process(juce::AudioBuffer<float>& block)
    {
        processor.processBlock(block, midi);
        playHead.position += blockSize;
    }

private:
    vorn::TarnwickSendAudioProcessor processor;
    PlayHead playHead;
    juce::MidiBuffer midi;
};

// The framework's compressor followed by a low shelf, a peak and a high shelf on
// each channel, set as close to the Send's as the two designs allow. Either part
// can run alone, to show where the difference lies.
class FrameworkSendChain
{
public:
    FrameworkSendChain(bool compressorOn, bool bandsOn)
        : compressorOn(compressorOn), bandsOn(bandsOn)
    {
        using namespace sendSettings;
        const juce::dsp::ProcessSpec stereo{sampleRate, (juce::uint32) blockSize,
                                            (juce::uint32) numChannels};
        const juce::dsp::ProcessSpec mono{sampleRate, (juce::uint32) blockSize, 1};

        compressor.setThreshold(thresholdDb);
        compressor.setRatio(ratio);
        compressor.setAttack(10.0f);
        compressor.setRelease(100.0f);
        compressor.prepare(stereo);

        using Coefficients = juce::dsp::IIR::Coefficients<float>;
        using juce::Decibels;
        const auto lowShelf = Coefficients::makeLowShelf(sampleRate, lowShelfHz, 0.71f,
                                                         Decibels::decibelsToGain(lowShelfDb));
        const auto peak = Coefficients::makePeakFilter(sampleRate, peakHz, peakQ,
                                                       Decibels::decibelsToGain(peakDb));
        const auto highShelf = Coefficients::makeHighShelf(sampleRate, highShelfHz, 0.71f,
                                                           Decibels::decibelsToGain(highShelfDb));
        for (auto& channel : bands)
        {
            channel[0].coefficients = lowShelf;
            channel[1].coefficients = peak;
            channel[2].coefficients = highShelf;
            for (auto& band : channel)
                band.prepare(mono);
        }
    }

    void process(juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block(buffer);
        if (compressorOn)
            compressor.process(juce::dsp::ProcessContextReplacing<float>(block));
        if (bandsOn)
            for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
            {
                auto channel = block.getSingleChannelBlock(ch);
                for (auto& band : bands[ch])
                    band.process(juce::dsp::ProcessContextReplacing<float>(channel));
            }
    }

private:
    bool compressorOn, bandsOn;
    juce::dsp::Compressor<float> compressor;
    std::array<std::array<juce::dsp::IIR::Filter<float>, 3>, numChannels> bands;
};

} // namespace tarnwick::bench
