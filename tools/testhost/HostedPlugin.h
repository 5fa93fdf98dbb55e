#pragma once

#include "tools/testhost/RestartResponder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace tarnwick
{

class EditorWindow;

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

// When a plug-in is first prepared.
enum class Preparation
{
    atLoad, // as it loads: stereo at 48 kHz with blocks of 512
    later,  // at the first prepare(), as a DAW opens a project: the saved state first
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
    // Loads the first plug-in class of the bundle, with no play head, answering latency
    // changes as restartMode says from the start.
    explicit HostedPlugin(const juce::File& bundle, RestartMode restartMode = RestartMode::ignore,
                          Preparation preparation = Preparation::atLoad);
    ~HostedPlugin();

    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    juce::String getName() const;

    // Sets the main input and output buses to numChannels (1 mono, 2 stereo) and
    // prepares the plug-in; a layout the plug-in refuses throws.
    void prepare(double sampleRate, int blockSize, int numChannels);
    bool isPrepared() const { return prepared; }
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
    // The transport the play head reports (playing at first). While stopped the position
    // stays where it is and blocks keep coming, as in hosts that process while stopped;
    // playing again moves on from there. Without a play head VST3 reports a stopped
    // transport whatever this says.
    void setTransportPlaying(bool playing);
    bool isTransportPlaying() const;

    // Processes one block in place: buffer holds getNumBufferChannels() channels (inputs
    // first) and at most getBlockSize() samples. Needs a prepared plug-in.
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

    // How the host answers the plug-in's restartComponent with kLatencyChanged (see
    // RestartMode); a re-activation happens on the message thread before the plug-in's
    // call returns, never during processBlock. Once re-activations nested deeper than
    // RestartResponder::maxDepth, prepare, setState, processBlock and getLatencySamples
    // throw.
    void setRestartMode(RestartMode mode);
    RestartMode getRestartMode() const;
    // Re-activations so far.
    int getReactivations() const;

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

    // The plug-in's editor, shown as a Linux DAW shows it: the plug-in's VST3 view embedded
    // into a top-level X11 window and served by the host's run loop (needs an X display;
    // tests use Xvfb). Coordinates are pixels of the plug-in's view from its top-left
    // corner, as screenshots show them. Except for closing, these calls need the message
    // loop to run meanwhile, so they throw std::logic_error on the message thread; audio
    // may go on on another thread throughout.
    // Opening an open editor does nothing; without a display or an editor it throws.
    void openEditor();
    // Closing a closed editor does nothing.
    void closeEditor();
    bool isEditorOpen() const { return editor != nullptr; }
    // The open editor's view size in pixels, at 0, 0.
    juce::Rectangle<int> getEditorBounds() const;
    // The view's pixels as the X server holds them, once two reads a moment apart agree
    // (or the last read, when the view is still changing at the timeout).
    juce::Image captureEditor(int timeoutMs = 3000) const;
    void saveEditorScreenshot(const juce::File& png) const;
    // Real left-button input, delivered by the X server to the plug-in's own window. Both
    // let the message loop run for a while afterwards, time the plug-in normally needs to
    // handle the events; check their effect by polling. A drag may end outside the view.
    void clickEditor(int x, int y);
    void dragEditor(int x, int y, int dx, int dy);

    juce::AudioPluginInstance& getInstance() const { return *instance; }

private:
    class PlayHead;

    juce::HostedAudioProcessorParameter& findParameter(const juce::String& id) const;
    ParameterInfo describe(int index) const;
    void throwIfRestartsRanAway() const;

    std::unique_ptr<juce::VST3PluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<RestartResponder> restarts;
    std::unique_ptr<PlayHead> playHead;
    std::unique_ptr<EditorWindow> editor;
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::atomic<bool> prepared{false};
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
