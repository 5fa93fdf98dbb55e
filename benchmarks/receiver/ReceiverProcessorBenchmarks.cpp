// The VORN Receiver's whole audio block (bus reading, delay, envelope, carve
// and gain) against what a user would otherwise put on the ducked track: the
// framework's compressor followed by one IIR peak band, over the same audio.
#include "benchmarks/support/BenchmarkSupport.h"
#include "bus/SharedAudioBus.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace
{
using namespace tarnwick::bench;
using Processor = tarnwick::vorn::TarnwickReceiverAudioProcessor;

// Block positions the events cover; the play head loops over them.
constexpr int loopBlocks = (int) tarnwick::eventsPerSlot;

// The Receiver with the carve on and its longest attack and release (1000 ms
// and 2000 ms; threshold -35 dB and amount 15 dB as by default). The four
// slots of its receive channel hold an event at every block position of the
// loop, loud for four blocks and silent for four: the target flips every few
// blocks while the ramps last far longer, so an attack or a release ramp runs
// through every block and the carve keeps moving. Each block reads the full
// rings of all four slots.
void BM_ReceiverProcessBlock(benchmark::State& state)
{
    Processor processor;
    tarnwick::SharedAudioBus bus;
    if (!bus.isMapped())
    {
        state.SkipWithError("the level bus is not mapped");
        return;
    }
    PlayHead playHead;
    processor.setPlayHead(&playHead);
    processor.setPlayConfigDetails(numChannels, numChannels, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    setPlain(processor, "eq_carve", 1.0f);
    setPlain(processor, "attack", 1000.0f);
    setPlain(processor, "release", 2000.0f);

    const juce::int64 start = (juce::int64) 1 << 42;
    juce::MidiBuffer midi;
    // The first block settles the receive channel; events from here on are read.
    playHead.position = start - 100 * blockSize;
    juce::AudioBuffer<float> first(numChannels, blockSize);
    processor.processBlock(first, midi);

    const int channel =
        dynamic_cast<juce::AudioParameterChoice&>(*processor.parameters.getParameter("receiver"))
            .getIndex();
    for (int k = 0; k < loopBlocks; ++k)
    {
        const float level = (k / 4) % 2 == 0 ? 0.8f : 0.0f;
        for (int slot = channel; slot < tarnwick::numSlots; slot += 4)
            bus.publishLevelEvent(slot, start + (juce::int64) k * blockSize, blockSize, level,
                                  0.5f * level);
    }

    auto processAt = [&](juce::AudioBuffer<float>& block, long long index)
    {
        playHead.position = start + (index % loopBlocks) * blockSize;
        processor.processBlock(block, midi);
    };

    // Untimed, one pass over the loop: the events must be found, the target
    // must keep flipping and a ramp must be running after every block, or the
    // figures below would not be those of the case described.
    const auto source = makeSource();
    juce::AudioBuffer<float> block(numChannels, blockSize);
    int ramping = 0, flips = 0;
    float lastTarget = 0.0f;
    for (int k = 0; k < loopBlocks; ++k)
    {
        block.makeCopyOf(source, true);
        processAt(block, k);
        const auto& ramp = processor.getDuckingEngine().getEnvelope().getRamp();
        ramping += ramp.getRampLength() > ramp.getRampPosition() ? 1 : 0;
        flips += ramp.getTarget() != lastTarget ? 1 : 0;
        lastTarget = ramp.getTarget();
    }
    if (ramping < loopBlocks || flips < loopBlocks / 8)
    {
        state.SkipWithError("the envelope did not ramp through the whole loop");
        return;
    }

    runBlocks(state, processAt);
}
BENCHMARK(BM_ReceiverProcessBlock);

// The yardstick: the framework's compressor over the block (signal above its
// threshold, so it computes a gain per sample and channel), then one peak band
// per channel, as the carve's filter sits at 2 kHz.
void BM_FrameworkCompressorAndPeakBand(benchmark::State& state)
{
    const juce::dsp::ProcessSpec stereo{sampleRate, (juce::uint32) blockSize,
                                        (juce::uint32) numChannels};
    const juce::dsp::ProcessSpec mono{sampleRate, (juce::uint32) blockSize, 1};
    juce::dsp::Compressor<float> compressor;
    compressor.setThreshold(-20.0f);
    compressor.setRatio(4.0f);
    compressor.setAttack(5.0f);
    compressor.setRelease(100.0f);
    compressor.prepare(stereo);

    const auto peak = juce::dsp::IIR::Coefficients<float>::makePeakFilter(
        sampleRate, 2000.0f, 0.7f, juce::Decibels::decibelsToGain(-6.0f));
    std::array<juce::dsp::IIR::Filter<float>, numChannels> bands;
    for (auto& band : bands)
    {
        band.coefficients = peak;
        band.prepare(mono);
    }

    runBlocks(state,
              [&](juce::AudioBuffer<float>& buffer, long long)
              {
                  juce::dsp::AudioBlock<float> block(buffer);
                  compressor.process(juce::dsp::ProcessContextReplacing<float>(block));
                  for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
                  {
                      auto channel = block.getSingleChannelBlock(ch);
                      bands[ch].process(juce::dsp::ProcessContextReplacing<float>(channel));
                  }
              });
}
BENCHMARK(BM_FrameworkCompressorAndPeakBand);

// What the harness itself costs per sample: restoring the input.
void BM_InputCopyOnly(benchmark::State& state)
{
    runBlocks(state, [](juce::AudioBuffer<float>&, long long) {});
}
BENCHMARK(BM_InputCopyOnly);

} // namespace
