#pragma once

#include "bus/LookaheadDelayLine.h"

#include <algorithm>
#include <cmath>
#include <juce_audio_processors/juce_audio_processors.h>
#include <mutex>

namespace tarnwick
{

/**
    A processor's lookahead delay and the latency it reports to the host, kept
    equal whatever order the host prepares, restores state and processes in.

    prepare sizes the delay line for the longest delay the processor can take,
    so a later change needs no allocation: it is requested and reported as
    latency together, from the message thread, and the audio thread switches
    to it at the start of its next block. Before the first prepare a rate of
    48000 Hz stands in, and the delay waits for prepare to make room for it.

    A host may de-activate and re-activate the processor from inside the
    latency report, so prepare can run again within prepare or apply on the
    same thread: the report is made with no lock held, after the delay is
    set, and repeated until the latency is the newest delay requested.
*/
class AlignedLookahead
{
public:
    static constexpr double standInRate = 48000.0;

    /** The samples a lookahead of lookaheadMs delays by at sampleRate. Every
        module rounds alike, so that Sends and Receivers delay by the same
        samples for the same milliseconds. */
    static int samplesAt(int lookaheadMs, double sampleRate) noexcept
    {
        return (int) std::llrint(std::max(lookaheadMs, 0) * 0.001 * sampleRate);
    }

    explicit AlignedLookahead(juce::AudioProcessor& processor) : owner(processor) {}

    /** prepareToPlay: room for up to maxDelaySamples, the delay for lookaheadMs
        (never more than the room), and its latency reported. */
    void prepare(double sampleRate, int maxDelaySamples, int lookaheadMs);

    /** Message thread: switches to the delay for lookaheadMs and reports it;
        nothing when that is the delay already. */
    void apply(int lookaheadMs);

    /** Whether the delay and the latency are those for lookaheadMs. */
    bool isAppliedFor(int lookaheadMs);

    /** Audio thread: delays the block, switching first to a requested delay. */
    void process(juce::AudioBuffer<float>& block, int channelLimit) noexcept
    {
        line.process(block, channelLimit);
    }

    /** The delay the audio thread applies now. */
    int getDelaySamples() const noexcept { return line.getDelaySamples(); }

private:
    int samplesFor(int lookaheadMs) const noexcept;
    int latestRequest();
    void reportLatest();

    juce::AudioProcessor& owner;
    LookaheadDelayLine line;
    // prepare and apply may come from different threads; the audio thread
    // never takes this, and nobody holds it while calling into the host.
    std::mutex lock;
    double rate = 0.0; // 0 until the first prepare
    int maxDelay = 0;  // the room prepare made
    int requested = 0; // the newest delay requested; the latency follows it
};

} // namespace tarnwick
