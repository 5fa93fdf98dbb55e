#pragma once

// A host's audio thread beside the message thread: processes silent blocks of a
// hosted plug-in until stopped, counting what the blocks allocate and lock.
#include "RealtimeGuard.h"
#include "tools/testhost/HostedPlugin.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace tarnwick::test
{

class BackgroundAudio
{
public:
    explicit BackgroundAudio(HostedPlugin& p) : plugin(p) {}
    ~BackgroundAudio()
    {
        if (thread.joinable())
            join();
    }

    /** Processes up to maxBlocks blocks, a millisecond apart, until join(). */
    void start(int maxBlocks)
    {
        thread = std::thread(
            [this, maxBlocks]
            {
                juce::AudioBuffer<float> buffer(plugin.getNumBufferChannels(),
                                                plugin.getBlockSize());
                buffer.clear();
                plugin.processBlock(buffer); // settles what the first call sets up
                RealtimeGuard guard;
                while (!stop && blocks < maxBlocks)
                {
                    plugin.processBlock(buffer);
                    ++blocks;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                allocations = guard.allocations();
                locks = guard.locks();
            });
    }

    /** Waits until maxBlocks blocks are done. */
    void finish() { thread.join(); }

    /** Stops at the next block and waits for it. */
    void join()
    {
        stop = true;
        thread.join();
    }

    HostedPlugin& plugin;
    std::atomic<bool> stop{false};
    int blocks = 0, allocations = 0, locks = 0;

private:
    std::thread thread;
};

} // namespace tarnwick::test
