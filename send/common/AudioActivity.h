#pragma once

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/**
    Whether a host is running audio through a processor: its last block came
    less than 250 ms ago and the block's play head did not report a stopped
    transport. Many hosts keep processing while stopped and say so only
    through the play head.

    Through the framework's VST3 wrapper every block has a position, and one
    whose host passed no transport state reads as stopped: in a host that
    never says whether it plays, audio never counts as running, and a delay
    changes at once while audio flows, as suits a host that never stops. Only
    a block without a position (a direct call, no VST3 host) counts as playing.

    Everything that may change a delay asks this one question: while audio
    runs, a delay does not change, since the change would be heard. The audio
    thread notes each block; any thread may ask.
*/
class AudioActivity
{
public:
    static constexpr juce::uint32 idleMs = 250;

    /** Milliseconds on a 32-bit counter that wraps; the default is the
        framework's millisecond counter. Tests and editors may supply one of
        their own, before audio starts. */
    using TickSource = juce::uint32 (*)();

    explicit AudioActivity(TickSource source = &juce::Time::getMillisecondCounter) noexcept
        : ticks(source)
    {
    }

    /** Audio thread, at the start of every block. */
    void noteBlock(juce::AudioPlayHead* playHead) noexcept;

    bool isRunning() const noexcept;

    /** Tick of the latest block, never 0 once one came; 0 = no block yet. */
    juce::uint32 getLastTick() const noexcept { return lastTick.load(std::memory_order_acquire); }
    /** Whether the latest block's play head reported a stopped transport. */
    bool wasTransportStopped() const noexcept { return stopped.load(std::memory_order_relaxed); }

    juce::uint32 now() const noexcept { return ticks.load(std::memory_order_relaxed)(); }
    void setTickSource(TickSource source) noexcept
    {
        ticks.store(source, std::memory_order_relaxed);
    }

private:
    std::atomic<TickSource> ticks;
    std::atomic<juce::uint32> lastTick{0};
    std::atomic<bool> stopped{false};
};

} // namespace tarnwick
