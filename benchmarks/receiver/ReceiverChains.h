#pragma once

// The VORN Receiver's whole audio block (bus reading, delay, envelope, carve
// and gain), and what a user would otherwise put on the ducked track: the
// framework's compressor followed by one IIR peak band, over the same audio.
#include "benchmarks/support/ProcessorBenchmarkSupport.h"
#include "bus/SharedAudioBus.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace tarnwick::bench
{

// The Receiver with the carve on and its longest attack and release (1000 ms
// and 2000 ms; threshold -35 dB and amount 15 dB as by default). Before each
// of its blocks, one Send on each of the four slots of its receive channel
// publishes an event at the block's position, loud for four blocks of the
// loop and silent for four: the target flips every few blocks while the
// ramps last far longer, so an attack or a release ramp runs through every
// block and the carve keeps moving. Each block takes the four new events into
// the Receiver's history and reads its window from there.
class ReceiverVornChain
{
public:
    ReceiverVornChain()
    {
        if (!bus.isMapped())
        {
            error = "the level bus is not mapped";
            return;
        }
        processor.setPlayHead(&playHead);
        processor.setPlayConfigDetails(numChannels, numChannels, sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);
        setPlain(processor.parameters, "eq_carve", 1.0f);
        setPlain(processor.parameters, "attack", 1000.0f);
        setPlain(processor.parameters, "release", 2000.0f);

        // The first block settles the receive channel; events from here on are read.
        playHead.position = start - 100 * blockSize;
        juce::AudioBuffer<float> first(numChannels, blockSize);
        processor.processBlock(first, midi);

        channel = dynamic_cast<juce::AudioParameterChoice&>(
                      *processor.parameters.getParameter("receiver"))
                      .getIndex();
        checkLoop();
    }

    // Why the figures would not be those of the case described, or null.
    const char* setUpError() const { return error; }

    void process(juce::AudioBuffer<float>& block)
    {
        const int k = (int) (blockIndex++ % loopBlocks);
        playHead.position = start + (juce::int64) k * blockSize;
        const float level = (k / 4) % 2 == 0 ? 0.8f : 0.0f;
        for (int slot = channel; slot < numSlots; slot += 4)
            bus.publishLevelEvent(slot, playHead.position, blockSize, level, 0.5f * level);
        processor.processBlock(block, midi);
    }

private:
    // Block positions the events cover; the play head loops over them.
    static constexpr int loopBlocks = (int) eventsPerSlot;
    static constexpr juce::int64 start = (juce::int64) 1 << 42;

    // One pass over the loop: the events must be found, the target must keep
    // flipping and a ramp must be running after every block.
    void checkLoop()
    {
        const auto source = makeSource();
        juce::AudioBuffer<float> block(numChannels, blockSize);
        int ramping = 0, flips = 0;
        float lastTarget = 0.0f;
        for (int k = 0; k < loopBlocks; ++k)
        {
            block.makeCopyOf(source, true);
            process(block);
            const auto& ramp = processor.getDuckingEngine().getEnvelope().getRamp();
            ramping += ramp.getRampLength() > ramp.getRampPosition() ? 1 : 0;
            flips += ramp.getTarget() != lastTarget ? 1 : 0;
            lastTarget = ramp.getTarget();
        }
        if (ramping < loopBlocks || flips < loopBlocks / 8)
            error = "the envelope did not ramp through the whole loop";
    }

    vorn::TarnwickReceiverAudioProcessor processor;
    SharedAudioBus bus;
    PlayHead playHead;
    juce::MidiBuffer midi;
    long long blockIndex = 0;
    int channel = 0;
    const char* error = nullptr;
};

// The yardstick: the framework's compressor over the block (signal above its
// threshold, so it computes a gain per sample and channel), then one peak band
// per channel, as the carve's filter sits at 2 kHz.
class FrameworkReceiverChain
{
public:
    FrameworkReceiverChain()
    {
        const juce::dsp::ProcessSpec stereo{sampleRate, (juce::uint32) blockSize,
                                            (juce::uint32) numChannels};
        const juce::dsp::ProcessSpec mono{sampleRate, (juce::uint32) blockSize, 1};
        compressor.setThreshold(-20.0f);
        compressor.setRatio(4.0f);
        compressor.setAttack(5.0f);
        compressor.setRelease(100.0f);
        compressor.prepare(stereo);

        const auto peak = juce::dsp::IIR::Coefficients<float>::makePeakFilter(
            sampleRate, 2000.0f, 0.7f, juce::Decibels::decibelsToGain(-6.0f));
        for (auto& band : bands)
        {
            band.coefficients = peak;
            band.prepare(mono);
        }
    }

    void process(juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block(buffer);
        compressor.process(juce::dsp::ProcessContextReplacing<float>(block));
        for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
        {
            auto channel = block.getSingleChannelBlock(ch);
            bands[ch].process(juce::dsp::ProcessContextReplacing<float>(channel));
        }
    }

private:
    juce::dsp::Compressor<float> compressor;
    std::array<juce::dsp::IIR::Filter<float>, numChannels> bands;
};

} // namespace tarnwick::bench
