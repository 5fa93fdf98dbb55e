#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace tarnwick
{

// What the host's play head tells the plug-in about the timeline of each block.
enum class PlayHeadMode
{
    none,    // no play head at all
    samples, // a position in samples, with the matching seconds, as a DAW gives it
    seconds, // a position in seconds only
};

struct ParameterInfo
{
    int index = 0;
    juce::String id; // the VST3 parameter ID in decimal
    juce::String name;
    float value = 0.0f; // normalised, 0 to 1
    juce::String text;  // the plug-in's own text for the value
};

// One VST3 plug-in instance loaded from a bundle, driven as a DAW drives it. Processing
// runs on the calling thread, which plays the audio thread; everything else is carried
// out on the HostRuntime's message thread, which must exist for the whole lifetime of
// the object. Failures throw std::runtime_error (std::invalid_argument for bad calls).
//
// Parameters are addressed by an ID that is, in this order of lookup: the VST3 parameter
// ID in decimal, the string ID the plug-in declared (the framework derives the VST3 ID
// from it by hashing), or the parameter's name. Values are normalised (0 to 1) unless
// the method says otherwise.
class HostedPlugin
{
public:
    // Loads the first plug-in class of the bundle, prepared for stereo at 48 kHz with
    // blocks of 512 samples and no play head.
    explicit HostedPlugin(const juce::File& bundle);
    ~HostedPlugin();

    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    juce::String getName() const;

    // Sets the main input and output buses to numChannels (1 mono, 2 stereo) and
    // prepares the plug-in; a layout the plug-in refuses throws.
    void prepare(double sampleRate, int blockSize, int numChannels);
    double getSampleRate() const { return sampleRate; }
    int getBlockSize() const { return blockSize; }
    int getNumInputChannels() const;
    int getNumOutputChannels() const;
    // Channels a buffer given to processBlock must have: the larger of inputs and outputs.
    int getNumBufferChannels() const;

    std::vector<ParameterInfo> getParameters() const;
    ParameterInfo getParameter(const juce::String& id) const;
    // Every parameter's normalised value, in the plug-in's order.
    std::vector<float> getParameterValues() const;
    void setParameter(const juce::String& id, float normalised);
    // Sets a parameter from a value in its own unit (or a choice's name), converted by
    // the plug-in's text parsing as a host's text entry would; returns the normalised value.
    float setParameterPlain(const juce::String& id, const juce::String& plainValue);

    // The play head restarts at the given position and advances by each block's length.
    void setPlayHeadNone();
    void setPlayHeadSamples(int64_t startSample);
    void setPlayHeadSeconds(double startSeconds);
    PlayHeadMode getPlayHeadMode() const;
    // Samples processed since the play head was last set.
    int64_t getSamplesSincePlayHeadSet() const;

    // Processes one block in place: buffer holds getNumBufferChannels() channels (inputs
    // first) and at most getBlockSize() samples.
    void processBlock(juce::AudioBuffer<float>& buffer);

    // Holds the host's message thread inside one message while it exists.
    class MessageThreadHold;

    // Makes the next processBlock deliver these changes (ID and normalised value) inside
    // its VST3 process call, as a DAW's automation arrives, and nowhere else: the host's
    // message thread stays held until the returned hold goes, which should be after that
    // block, so that the changes cannot reach the plug-in through its edit controller
    // first. Call it on the thread that processes, never on the message thread.
    [[nodiscard]] std::unique_ptr<MessageThreadHold>
    queueParameterChanges(const std::vector<std::pair<juce::String, float>>& changes);

    int getLatencySamples() const;
    // Latency changes reach the host asynchronously, through the plug-in's message thread
    // and then the host's: polls until the latency equals `expected` or the time is up,
    // and returns the latency last seen.
    int waitForLatencySamples(int expected, int timeoutMs) const;

    // The host's saved state: what a DAW stores in its project and restores with setState.
    juce::MemoryBlock getState() const;
    void setState(const juce::MemoryBlock& state);
    void saveState(const juce::File& file) const;
    void loadState(const juce::File& file);

    // The bytes the plug-in itself writes as its VST3 component state, and a restore of
    // exactly such bytes (for feeding it foreign or damaged state).
    juce::MemoryBlock getComponentState() const;
    void setComponentState(const juce::MemoryBlock& componentState);

    juce::AudioPluginInstance& getInstance() const { return *instance; }

private:
    class PlayHead;

    juce::HostedAudioProcessorParameter& findParameter(const juce::String& id) const;
    ParameterInfo describe(int index) const;

    std::unique_ptr<juce::VST3PluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<PlayHead> playHead;
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    int blockSize = 512;
};

class HostedPlugin::MessageThreadHold
{
public:
    MessageThreadHold();
    ~MessageThreadHold();

    MessageThreadHold(const MessageThreadHold&) = delete;
    MessageThreadHold& operator=(const MessageThreadHold&) = delete;

private:
    std::promise<void> release;
};

} // namespace tarnwick
