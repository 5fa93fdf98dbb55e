/*
 * Builds the smallest juce::AudioProcessor that carries a ParametersSyncManager, plus a view that
 * maps a named sync block directly. The parameter tree feeds the manager, and the sync switch
 * reaches it through the tree's listener. User edits arrive as gesture-wrapped changes, and
 * runBlock drives processBlock so the manager counts audio blocks. SyncBlockView opens the same
 * shared memory by name to read or write the block's counter and records.
 */
#pragma once

#include "receiver/sync/ParametersSyncManager.h"

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>
#include <string>

namespace tarnwick::test
{

// Chooses the Vorn parameter layout here and enables the Vorn-only blockwrite peer command.
template <typename Edition> constexpr bool isVorn = std::is_same_v<Edition, VornSyncEdition>;

/** A shared-memory suffix no other test or process uses. */
std::string uniqueBlockName(const std::string& tag);

/**
    The smallest processor that carries parameter sync as a Receiver does: a
    parameter tree with the Receiver's parameters, a sync manager on it, the
    sync switch forwarded from its listener, every block counted and the
    offline flag taken in prepareToPlay. Counts the change gestures the host
    would see.
*/
template <typename Edition>
class SyncTestProcessor : public juce::AudioProcessor,
                          private juce::AudioProcessorValueTreeState::Listener
{
public:
    using SyncEdition = Edition;

    // The default block is the edition's own name, so tests pass a uniqueBlockName to keep runs
    // apart.
    explicit SyncTestProcessor(const juce::String& blockName = Edition::blockName)
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo())
                                   .withOutput("Output", juce::AudioChannelSet::stereo())),
          parameters(*this, nullptr, "Parameters",
                     isVorn<Edition> ? vornReceiverParameterLayout()
                                     : baseReceiverParameterLayout()),
          syncManager(parameters, blockName)
    {
        addListener(&gestures);
        parameters.addParameterListener(receiverIds::syncEnabled, this);
        // The listener fires only on later changes, so the switch's current value is applied here;
        // 0.5 or above counts as on.
        syncManager.setSyncEnabled(plain(receiverIds::syncEnabled) >= 0.5f);
    }

    ~SyncTestProcessor() override
    {
        // Detaches both listeners so neither is called on a processor being destroyed.
        parameters.removeParameterListener(receiverIds::syncEnabled, this);
        removeListener(&gestures);
    }

    // Declared before syncManager, which is built on it, so it is constructed first.
    juce::AudioProcessorValueTreeState parameters;
    ParametersSyncManager<Edition> syncManager;

    float plain(const char* id) const
    {
        auto* parameter = parameters.getParameter(id);
        // Converts the 0..1 value back through the parameter's range into its own units.
        return parameter->convertFrom0to1(parameter->getValue());
    }

    /** A user change from the editor: one gesture on the message thread. */
    void set(const char* id, float plainValue)
    {
        auto* parameter = parameters.getParameter(id);
        // GestureCounter counts this begin/end pair, so each set adds one to both begun and ended.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
        parameter->endChangeGesture();
    }

    void runBlock()
    {
        juce::MidiBuffer midi;
        // The member buffer (2 channels, 64 samples) is passed along but never read.
        processBlock(buffer, midi);
    }

    int gesturesBegun() const { return gestures.begun.load(); }
    int gesturesEnded() const { return gestures.ended.load(); }

    // juce::AudioProcessor -------------------------------------------------
    const juce::String getName() const override { return "SyncTest"; }
    // Within this code, the manager learns of offline rendering only here.
    void prepareToPlay(double, int) override { syncManager.setNonRealtime(isNonRealtime()); }
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        syncManager.countAudioBlock();
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    void parameterChanged(const juce::String& id, float newValue) override
    {
        if (id == receiverIds::syncEnabled)
            syncManager.setSyncEnabled(newValue >= 0.5f);
    }

    // Ignores value changes and counts only gesture begins and ends; the counters are atomic so a
    // test can read them from any thread.
    struct GestureCounter : juce::AudioProcessorListener
    {
        std::atomic<int> begun{0}, ended{0};
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
        {
            ++begun;
        }
        void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override
        {
            ++ended;
        }
    };

    GestureCounter gestures;
    juce::AudioBuffer<float> buffer{2, 64};
};

/** Maps an edition's block by name, as another Receiver would, to look at it
    or to write publishes of an invented Receiver. */
template <typename Edition> class SyncBlockView
{
public:
    using Block = typename Edition::Block;
    using Record = ParamSyncRecord<Edition::syncedIds.size()>;

    explicit SyncBlockView(const juce::String& blockName)
    {
        // Maps room for exactly one Block under the given name.
        memory.openOrCreate(blockName, static_cast<std::int32_t>(sizeof(Block)));
    }

    // Treats the mapped bytes as the Block; use it only while isMapped is true.
    Block& block() const { return *reinterpret_cast<Block*>(memory.view()); }
    bool isMapped() const { return memory.view() != nullptr; }
    // Relaxed loads and stores touch only the counter and give no ordering against the rest of the
    // block.
    std::int32_t counter() const { return loadRelaxed(block().changeCounter); }
    void setCounter(std::int32_t value) { storeRelaxed(block().changeCounter, value); }

private:
    SharedMemoryBlock memory;
};

} // namespace tarnwick::test
