/*
 * Loads one VST3 plug-in through the framework's host and drives it as a DAW would. Loading,
 * preparation, parameter and state access and teardown run inside HostRuntime::call on the message
 * thread. processBlock runs on the caller's thread under the RestartResponder's recursive process
 * lock, which prepare and the destructor also take, so no block overlaps a release or a
 * re-activation. The PlayHead is shared state: its setters restart it, processBlock advances it
 * after each block, and the plug-in reads it during one. prepare must come before processing, and
 * once the responder flags a runaway restart, prepare, setState, processBlock and
 * getLatencySamples throw.
 */
#include "tools/testhost/HostedPlugin.h"

#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/HostRuntime.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tarnwick
{
namespace
{
// Wraps a JUCE message in the std::runtime_error this class throws for failures.
std::runtime_error failure(const juce::String& message)
{
    return std::runtime_error(message.toStdString());
}

// The framework's VST3 host wraps the component and controller states in this element.
constexpr const char* hostStateTag = "VST3PluginState";
// Child of the hostStateTag element whose text is the component state in base64; getComponentState
// reads it and setComponentState writes it.
constexpr const char* componentStateTag = "IComponent";
} // namespace

// Tells the plug-in where each block lies on the timeline, as the mode and start say.
class HostedPlugin::PlayHead final : public juce::AudioPlayHead
{
public:
    // Reports a position only in samples and seconds modes, built from moved rather than advanced,
    // so a stopped transport freezes it. Example: startSample 1000 and moved 480 at 48000 Hz give
    // sample 1480 and 1480 / 48000 ≈ 0.0308 s. In none mode only the playing flag is filled in.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        if (mode == PlayHeadMode::samples)
        {
            const int64_t position = startSample + moved;
            info.setTimeInSamples(position);
            info.setTimeInSeconds((double) position / sampleRate);
        }
        else if (mode == PlayHeadMode::seconds)
        {
            info.setTimeInSeconds(startSeconds + (double) moved / sampleRate);
        }
        return info;
    }

    // Zeroes both counters so the reported position starts again at the newly set start; each play
    // head setter calls it.
    void restart()
    {
        advanced = 0;
        moved = 0;
    }

    PlayHeadMode mode = PlayHeadMode::none;
    int64_t startSample = 0;
    double startSeconds = 0.0;
    int64_t advanced = 0; // samples processed since set
    int64_t moved = 0;    // of which while playing
    // prepare keeps this equal to the prepared rate; it converts sample counts to seconds.
    double sampleRate = 48000.0;
    // Written by the calling thread between blocks, read by the plug-in during one.
    std::atomic<bool> playing{true};
};

// Parks the message thread inside a posted callback. The constructor waits until the callback has
// started, and the callback then blocks on the release future until the destructor fulfils it.
// Throws if the message loop refuses the callback.
HostedPlugin::MessageThreadHold::MessageThreadHold()
{
    std::promise<void> held;
    auto isHeld = held.get_future();
    if (!juce::MessageManager::callAsync(
            [&held, released = release.get_future().share()]
            {
                held.set_value();
                released.wait();
            }))
        throw failure("the host's message loop has stopped");
    // On return the message thread sits inside the callback, so no other message can run until
    // release is set.
    isHeld.wait();
}

HostedPlugin::MessageThreadHold::~MessageThreadHold()
{
    // Lets the parked callback return, which frees the message thread.
    release.set_value();
}

// Takes the first type the bundle yields, at the default 48000 Hz and 512-sample block. The
// responder is attached before any preparation, so latency reports during the first prepare are
// already answered as restartMode says.
HostedPlugin::HostedPlugin(const juce::File& bundle, RestartMode restartMode,
                           Preparation preparation)
    : playHead(std::make_unique<PlayHead>())
{
    auto& runtime = HostRuntime::get();
    try
    {
        runtime.call(
            [&]
            {
                format = std::make_unique<juce::VST3PluginFormat>();
                juce::OwnedArray<juce::PluginDescription> types;
                format->findAllTypesForFile(types, bundle.getFullPathName());
                if (types.isEmpty())
                    throw failure("no VST3 plug-in found in " + bundle.getFullPathName());

                juce::String error;
                instance =
                    format->createInstanceFromDescription(*types[0], sampleRate, blockSize, error);
                if (instance == nullptr)
                    throw failure("cannot load " + bundle.getFullPathName() + ": " + error);
                restarts = std::make_unique<RestartResponder>(*instance);
                restarts->setMode(restartMode);
            });
        if (preparation == Preparation::atLoad)
        {
            // A plug-in whose main output bus reports no channels is prepared as stereo.
            const int channels = instance->getMainBusNumOutputChannels();
            prepare(sampleRate, blockSize, channels > 0 ? channels : 2);
        }
    }
    catch (...)
    {
        // Plug-in objects must go on the message thread, also when loading fails halfway.
        runtime.call(
            [this]
            {
                // Reset in reverse order of creation: the responder removes itself as a listener
                // while the instance still exists, and the instance goes before the format that
                // made it.
                restarts.reset();
                instance.reset();
                format.reset();
            });
        throw;
    }
}

// The editor goes first. Then, under the process lock so that no block is mid-flight, the
// responder is marked released so that latency changes stop re-activating, the resources are
// released, and the objects are destroyed in reverse creation order.
HostedPlugin::~HostedPlugin()
{
    HostRuntime::get().call(
        [this]
        {
            editor.reset();
            {
                const std::scoped_lock processing(restarts->processLock());
                restarts->released();
                instance->releaseResources();
            }
            restarts.reset();
            instance.reset();
            format.reset();
        });
}

juce::String HostedPlugin::getName() const
{
    return instance->getName();
}

void HostedPlugin::prepare(double newSampleRate, int newBlockSize, int numChannels)
{
    // The negated comparison also rejects a NaN rate.
    if (!(newSampleRate > 0.0) || newBlockSize < 1 || numChannels < 1)
        throw std::invalid_argument("prepare needs a positive rate, block size and channel count");

    HostRuntime::get().call(
        [&]
        {
            // Taken before the framework's own processing lock, which its prepareToPlay
            // holds while a re-activation may take this one.
            const std::scoped_lock processing(restarts->processLock());
            // Released before releaseResources so that a latency report during the release does
            // not start a re-activation.
            restarts->released();
            prepared = false;
            instance->releaseResources();
            auto layout = instance->getBusesLayout();
            // canonicalChannelSet maps 1 to mono and 2 to stereo; only the first input and first
            // output bus change.
            const auto channelSet = juce::AudioChannelSet::canonicalChannelSet(numChannels);
            if (!layout.inputBuses.isEmpty())
                layout.inputBuses.getReference(0) = channelSet;
            if (!layout.outputBuses.isEmpty())
                layout.outputBuses.getReference(0) = channelSet;
            if (!instance->setBusesLayout(layout))
                throw failure("the plug-in refuses " + juce::String(numChannels) + " channels");
            // Must come before prepareToPlay: the responder reads the latency while the plug-in is
            // still inactive and stores the setup that a re-activation reuses.
            restarts->activated(newSampleRate, newBlockSize);
            instance->prepareToPlay(newSampleRate, newBlockSize);
        });
    // Set only after the message-thread work returns, so a refused layout leaves prepared false
    // and the old rate and block size in place.
    prepared = true;
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    playHead->sampleRate = newSampleRate;
    // Checked afterwards because the plug-in may report latency changes during prepareToPlay,
    // pushing re-activation past its depth limit.
    throwIfRestartsRanAway();
}

int HostedPlugin::getNumInputChannels() const
{
    return instance->getTotalNumInputChannels();
}

int HostedPlugin::getNumOutputChannels() const
{
    return instance->getTotalNumOutputChannels();
}

int HostedPlugin::getNumBufferChannels() const
{
    return std::max(getNumInputChannels(), getNumOutputChannels());
}

// Makes up to three passes over all hosted parameters, each only when the previous one found
// nothing: the exact ID, then either hashed form of id, then the name. Example: for a declared
// string ID, the first pass fails against the decimal VST3 IDs and the second matches its hash.
// Earlier passes win, so a name equal to another parameter's ID is shadowed. Throws
// invalid_argument when nothing matches.
juce::HostedAudioProcessorParameter& HostedPlugin::findParameter(const juce::String& id) const
{
    const int count = instance->getParameters().size();
    auto find = [&](auto&& matches) -> juce::HostedAudioProcessorParameter*
    {
        for (int i = 0; i < count; ++i)
            if (auto* parameter = instance->getHostedParameter(i); matches(*parameter))
                return parameter;
        return nullptr;
    };

    // The framework's plug-ins derive each VST3 ID from the declared string ID; some
    // builds clear the top bit, so accept both forms.
    const juce::String hashed(juce::VST3ClientExtensions::convertJuceParameterId(id, true));
    const juce::String hashedFull(juce::VST3ClientExtensions::convertJuceParameterId(id, false));

    auto* found = find([&](auto& p) { return p.getParameterID() == id; });
    if (found == nullptr)
        found = find([&](auto& p)
                     { return p.getParameterID() == hashed || p.getParameterID() == hashedFull; });
    if (found == nullptr)
        found = find([&](auto& p) { return p.getName(1024) == id; });
    if (found == nullptr)
        throw std::invalid_argument(("no parameter '" + id + "'").toStdString());
    return *found;
}

// Expects a valid index and the message thread, which its callers provide; text is the plug-in's
// rendering of the current value.
ParameterInfo HostedPlugin::describe(int index) const
{
    auto* parameter = instance->getHostedParameter(index);
    ParameterInfo info;
    info.index = index;
    info.id = parameter->getParameterID();
    info.name = parameter->getName(1024);
    info.value = parameter->getValue();
    info.text = parameter->getText(info.value, 1024);
    return info;
}

std::vector<ParameterInfo> HostedPlugin::getParameters() const
{
    return HostRuntime::get().call(
        [this]
        {
            std::vector<ParameterInfo> result;
            const int count = instance->getParameters().size();
            for (int i = 0; i < count; ++i)
                result.push_back(describe(i));
            return result;
        });
}

ParameterInfo HostedPlugin::getParameter(const juce::String& id) const
{
    // The lookup and the read happen in one message-thread call, so the index cannot go stale
    // between them.
    return HostRuntime::get().call([&] { return describe(findParameter(id).getParameterIndex()); });
}

// Goes through getParameters, so all values come from one message-thread pass.
std::vector<float> HostedPlugin::getParameterValues() const
{
    std::vector<float> values;
    for (const auto& p : getParameters())
        values.push_back(p.value);
    return values;
}

void HostedPlugin::setParameter(const juce::String& id, float normalised)
{
    // The negated range check also rejects NaN.
    if (!(normalised >= 0.0f && normalised <= 1.0f))
        throw std::invalid_argument("a normalised value lies between 0 and 1");
    HostRuntime::get().call([&] { findParameter(id).setValueNotifyingHost(normalised); });
}

float HostedPlugin::setParameterPlain(const juce::String& id, const juce::String& plainValue)
{
    return HostRuntime::get().call(
        [&]
        {
            auto& parameter = findParameter(id);
            // Parsed by the plug-in's own text conversion, so whatever it makes of an unparsable
            // string is what gets set and returned.
            const float normalised = parameter.getValueForText(plainValue);
            parameter.setValueNotifyingHost(normalised);
            return normalised;
        });
}

// Detaches the play head from the plug-in, but the counters still restart and keep advancing, so
// getSamplesSincePlayHeadSet counts from here.
void HostedPlugin::setPlayHeadNone()
{
    playHead->mode = PlayHeadMode::none;
    playHead->restart();
    instance->setPlayHead(nullptr);
}

void HostedPlugin::setPlayHeadSamples(int64_t startSample)
{
    playHead->mode = PlayHeadMode::samples;
    playHead->startSample = startSample;
    playHead->restart();
    // Configured and restarted before being handed to the instance, so the first block it sees
    // reports startSample.
    instance->setPlayHead(playHead.get());
}

void HostedPlugin::setPlayHeadSeconds(double startSeconds)
{
    playHead->mode = PlayHeadMode::seconds;
    playHead->startSeconds = startSeconds;
    playHead->restart();
    instance->setPlayHead(playHead.get());
}

PlayHeadMode HostedPlugin::getPlayHeadMode() const
{
    return playHead->mode;
}

int64_t HostedPlugin::getSamplesSincePlayHeadSet() const
{
    return playHead->advanced;
}

// Atomic, so a change made between blocks is seen by the next block's getPosition.
void HostedPlugin::setTransportPlaying(bool playing)
{
    playHead->playing = playing;
}

bool HostedPlugin::isTransportPlaying() const
{
    return playHead->playing;
}

// Shorter blocks than the prepared size are allowed; longer ones and too few channels are not. The
// block then runs with an empty MIDI buffer under the process lock, which keeps re-activations and
// prepare out of it.
void HostedPlugin::processBlock(juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() < getNumBufferChannels() || buffer.getNumSamples() > blockSize)
        throw std::invalid_argument("the buffer does not fit the prepared layout and block size");
    if (!prepared)
        throw std::logic_error("the plug-in is not prepared");
    throwIfRestartsRanAway();
    // Cleared each time so that MIDI the plug-in wrote into the buffer last block is not fed back
    // as input.
    midi.clear();
    {
        const std::scoped_lock processing(restarts->processLock());
        instance->processBlock(buffer, midi);
    }
    // Advanced only after the block, so the plug-in sees the block's start. Example: in samples
    // mode from 0 with blocks of 512, the second block reports 512; while stopped, advanced grows
    // but moved, and so the position, do not.
    playHead->advanced += buffer.getNumSamples();
    if (playHead->playing)
        playHead->moved += buffer.getNumSamples();
}

std::unique_ptr<HostedPlugin::MessageThreadHold>
HostedPlugin::queueParameterChanges(const std::vector<std::pair<juce::String, float>>& changes)
{
    // On the message thread the hold below would wait forever for its own callback.
    if (HostRuntime::get().isMessageThread())
        throw std::invalid_argument(
            "parameter changes for the process call come from the audio thread");
    // All values are checked, NaN included, before anything is held or set, so a bad value leaves
    // nothing half-applied.
    for (const auto& [id, normalised] : changes)
        if (!(normalised >= 0.0f && normalised <= 1.0f))
            throw std::invalid_argument("a normalised value lies between 0 and 1");
    // Taken before setting the values so that the message thread cannot pass them to the edit
    // controller before the caller's next processBlock.
    auto hold = std::make_unique<MessageThreadHold>();
    // Off the message thread the framework's host only marks the value for the
    // next process call (and for its controller, whose turn comes after the hold).
    for (const auto& [id, normalised] : changes)
        findParameter(id).setValue(normalised);
    return hold;
}

void HostedPlugin::setRestartMode(RestartMode mode)
{
    restarts->setMode(mode);
}

RestartMode HostedPlugin::getRestartMode() const
{
    return restarts->getMode();
}

int HostedPlugin::getReactivations() const
{
    return restarts->getReactivations();
}

void HostedPlugin::throwIfRestartsRanAway() const
{
    // Only set to true in the shown code, so after a runaway every later guarded call throws.
    if (restarts->hasRunAway())
        throw failure("the plug-in changed its latency at every re-activation, " +
                      juce::String(RestartResponder::maxDepth) + " deep");
}

int HostedPlugin::getLatencySamples() const
{
    throwIfRestartsRanAway();
    return HostRuntime::get().call([this] { return instance->getLatencySamples(); });
}

// Polls every 5 ms; the latency is read before the deadline is tested, so timeoutMs 0 still reads
// once. A runaway restart throws out of the loop.
int HostedPlugin::waitForLatencySamples(int expected, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const int latency = getLatencySamples();
        if (latency == expected || std::chrono::steady_clock::now() >= deadline)
            return latency;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

juce::MemoryBlock HostedPlugin::getState() const
{
    return HostRuntime::get().call(
        [this]
        {
            juce::MemoryBlock state;
            instance->getStateInformation(state);
            return state;
        });
}

void HostedPlugin::setState(const juce::MemoryBlock& state)
{
    HostRuntime::get().call(
        [&] { instance->setStateInformation(state.getData(), (int) state.getSize()); });
    // Checked afterwards because restoring state may make the plug-in report a new latency and so
    // re-activate.
    throwIfRestartsRanAway();
}

void HostedPlugin::saveState(const juce::File& file) const
{
    const auto state = getState();
    if (!file.replaceWithData(state.getData(), state.getSize()))
        throw failure("cannot write " + file.getFullPathName());
}

void HostedPlugin::loadState(const juce::File& file)
{
    juce::MemoryBlock state;
    if (!file.loadFileAsData(state))
        throw failure("cannot read " + file.getFullPathName());
    setState(state);
}

// Unwraps the host's XML by decoding the IComponent child's base64; unreadable state or a missing
// child yields an empty block rather than an error.
juce::MemoryBlock HostedPlugin::getComponentState() const
{
    const auto state = getState();
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize()))
        if (auto* child = xml->getChildByName(componentStateTag))
            component.fromBase64Encoding(child->getAllSubText());
    return component;
}

// Builds a wrapper holding only the component child, with no controller state, and restores it
// through setState, which also checks for a runaway.
void HostedPlugin::setComponentState(const juce::MemoryBlock& componentState)
{
    juce::XmlElement xml(hostStateTag);
    xml.createNewChildElement(componentStateTag)->addTextElement(componentState.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(xml, state);
    setState(state);
}

} // namespace tarnwick
