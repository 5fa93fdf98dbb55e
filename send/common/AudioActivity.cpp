#include "send/common/AudioActivity.h"

namespace tarnwick
{

void AudioActivity::noteBlock(juce::AudioPlayHead* playHead) noexcept
{
    bool transportStopped = false;
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
            transportStopped = !position->getIsPlaying();

    stopped.store(transportStopped, std::memory_order_relaxed);
    const auto tick = now();
    // Release: whoever sees this tick sees the transport state of its block.
    lastTick.store(tick != 0 ? tick : 1, std::memory_order_release);
}

bool AudioActivity::isRunning() const noexcept
{
    const auto last = getLastTick();
    return last != 0 && now() - last < idleMs && !wasTransportStopped();
}

} // namespace tarnwick
