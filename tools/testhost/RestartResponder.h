#pragma once

#include "tools/testhost/RestartMode.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>

namespace tarnwick
{

// The host's answer to a hosted instance's latency changes. The framework's host hands a
// latency change to the instance's listeners synchronously from inside the plug-in's
// restartComponent (on the message thread), so this answers before that call returns.
// Re-activation goes through the component's own VST3 interfaces: a plug-in may report
// its latency while it is being activated, inside the framework's prepareToPlay, which
// holds a processing lock of its own.
class RestartResponder final : private juce::AudioProcessorListener
{
public:
    // Re-activations nested deeper than this mean a plug-in that changes its latency at
    // every activation: the responder stops re-activating and notes it.
    static constexpr int maxDepth = 8;

    // Both on the message thread; the instance must outlive the responder.
    explicit RestartResponder(juce::AudioPluginInstance& instance);
    ~RestartResponder() override;

    void setMode(RestartMode newMode) { mode.store(newMode); }
    RestartMode getMode() const { return mode.load(); }

    // The host activates the component with this setup (called as its prepare begins),
    // or releases it; a latency change while released re-activates nothing.
    void activated(double sampleRate, int blockSize);
    void released();

    // Held by the host around every block and every activation and release, so that no
    // block runs while the plug-in is re-activated, as a DAW stops its audio meanwhile.
    // Recursive: a re-activation may come from inside an activation.
    std::recursive_mutex& processLock() { return lock; }

    int getReactivations() const { return reactivations.load(); }
    // Whether the depth limit was reached.
    bool hasRunAway() const { return ranAway.load(); }

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;
    void reactivate();

    juce::AudioPluginInstance& instance;
    std::recursive_mutex lock;
    std::atomic<RestartMode> mode{RestartMode::ignore};
    std::atomic<bool> active{false};
    // Message thread only.
    double activeSampleRate = 48000.0;
    int activeBlockSize = 512;
    int depth = 0;
    std::atomic<int> reactivations{0};
    std::atomic<bool> ranAway{false};
};

} // namespace tarnwick
