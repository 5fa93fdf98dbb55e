#include "receiver/processor/ReceiverProcessorBase.h"

#include "bus/HostTimeline.h"
#include "bus/RegistryCohort.h"
#include "receiver/parameters/ReceiverParameters.h"
#include "receiver/processor/LookaheadLimit.h"
#include "receiver/sync/MessageThread.h"
#include "send/common/ListenerWarmUp.h"
#include "send/common/PluginState.h"

namespace tarnwick
{

ReceiverProcessorBase::ReceiverProcessorBase(
    juce::AudioProcessorValueTreeState::ParameterLayout layout, Edition editionIn,
    const juce::String& busSuffix)
    : parameters(*this, nullptr, "Parameters", std::move(layout)), edition(std::move(editionIn)),
      levelBus(busSuffix)
{
    warmUpParameterListeners(parameters);
    syncManager = edition.makeSync(parameters);
    attackParameter = parameterAs<juce::AudioParameterFloat>(parameters, receiverIds::attack);
    releaseParameter = parameterAs<juce::AudioParameterFloat>(parameters, receiverIds::release);
    amountParameter = parameterAs<juce::AudioParameterFloat>(parameters, receiverIds::amount);
    thresholdParameter = parameterAs<juce::AudioParameterFloat>(parameters, receiverIds::threshold);
    receiverParameter = parameterAs<juce::AudioParameterChoice>(parameters, receiverIds::receiver);
    syncEnabledParameter =
        parameterAs<juce::AudioParameterBool>(parameters, receiverIds::syncEnabled);
    bypassParameter = parameterAs<juce::AudioParameterBool>(parameters, receiverIds::bypass);
    lookaheadParameter =
        parameterAs<juce::AudioParameterChoice>(parameters, receiverIds::lookahead);
}

ReceiverProcessorBase::~ReceiverProcessorBase()
{
    jassert(!started);
}

void ReceiverProcessorBase::start()
{
    auto joinRegistry = [this]
    {
        // Until prepareToPlay tells the host's rate, 48 kHz stands in.
        lookahead.apply(getAppliedLookaheadMs());
        registration.claimAsReceiver(levelBus.registryEntries(), getAppliedLookaheadMs());
        startTimer(timerIntervalMs);
        pendingChangePoll.startTimer(pendingChangePollMs);
    };
    auto takeChannelAndListen = [this]
    {
        // The default is set before listening, so it is not noted as a user's choice.
        receiverAssignment.takeDefaultChoice(*receiverParameter);
        listen(true);
        applySyncSwitch();
    };

    if (edition.registersBeforeListening)
    {
        joinRegistry();
        takeChannelAndListen();
    }
    else
    {
        takeChannelAndListen();
        joinRegistry();
    }
    started = true;
}

void ReceiverProcessorBase::stop()
{
    if (!started)
        return;
    started = false;

    if (edition.registersBeforeListening)
        listen(false);
    cancelPendingUpdate();
    pendingChangePoll.stopTimer();
    pendingChangePoll.setCallback({});
    stopTimer();
    registration.release();
    if (!edition.registersBeforeListening)
        listen(false);
}

void ReceiverProcessorBase::listen(bool on)
{
    juce::StringArray ids{receiverIds::receiver, receiverIds::syncEnabled};
    ids.addArray(edition.envelopeParameterIds);
    ids.add(receiverIds::lookahead);
    if (!on)
        ids.move(ids.size() - 1, 0); // the lookahead's update is the first thing to stop

    for (const auto& id : ids)
    {
        if (on)
            parameters.addParameterListener(id, this);
        else
            parameters.removeParameterListener(id, this);
    }
}

DuckingSettings ReceiverProcessorBase::readDuckingSettings() const noexcept
{
    return {thresholdParameter->get(), attackParameter->get(), releaseParameter->get(),
            amountParameter->get()};
}

void ReceiverProcessorBase::applySyncSwitch()
{
    syncManager->setSyncEnabled(syncEnabledParameter->get());
}

juce::AudioProcessorParameter* ReceiverProcessorBase::getBypassParameter() const
{
    return bypassParameter;
}

int ReceiverProcessorBase::getLookaheadMs() const noexcept
{
    if (lookaheadParameter == nullptr)
        return 0;
    const int index = lookaheadParameter->getIndex();
    if (index < 0)
        return 0;
    return lookaheadMsTable[(size_t) std::min(index, (int) lookaheadMsTable.size() - 1)];
}

int ReceiverProcessorBase::getAppliedLookaheadMs() const noexcept
{
    return std::min(getLookaheadMs(), lookaheadLimitMs.load());
}

void ReceiverProcessorBase::parameterChanged(const juce::String& parameterID, float)
{
    // Runs on whichever thread changed the parameter, the audio thread included.
    if (parameterID == receiverIds::receiver)
        receiverAssignment.noteChoice(*receiverParameter);
    else if (parameterID == receiverIds::syncEnabled)
        applySyncSwitch();
    else if (parameterID == receiverIds::lookahead)
    {
        if (isMessageThreadWithoutLock())
            triggerAsyncUpdate();
        else
            lookaheadChangePending.store(true);
    }
    else if (edition.envelopeParameterIds.contains(parameterID))
        parametersDirty.store(true);
}

void ReceiverProcessorBase::prepareToPlay(double sampleRate, int maximumBlock)
{
    levelBus.announceSampleRate(sampleRate);

    // Room for the longest lookahead within the cap, so a later change needs
    // no allocation. Where the cap shortens the chosen lookahead, the one
    // applied is whole milliseconds, so that the Sends adopting it from the
    // registry delay by the same samples as this Receiver.
    const double rate = sampleRate > 0.0 ? sampleRate : AlignedLookahead::standInRate;
    const int cap = std::min(AlignedLookahead::samplesAt(BusRegistration::maxLookaheadMs, rate),
                             maxLookaheadBlocks * std::max(1, maximumBlock));
    lookaheadLimitMs.store(cappedLookaheadMs(cap, rate, BusRegistration::maxLookaheadMs));
    const int ms = getAppliedLookaheadMs();
    lookahead.prepare(sampleRate, cap, ms);
    // The window may reach back as far as the delay line can: the history
    // keeps what it needs when many Sends share a slot's ring.
    levelBus.reserveHistory(cap, maximumBlock);
    levelBus.prepareReader(lookahead.getDelaySamples());
    registration.publishLookahead(ms);

    syncManager->setNonRealtime(isNonRealtime());
    prepareDucking(sampleRate, maximumBlock);
    updateDuckingParameters();
    resetDucking();
}

void ReceiverProcessorBase::handleAsyncUpdate()
{
    registration.publishLookahead(getAppliedLookaheadMs());
    applyLookaheadWhenIdle();
}

void ReceiverProcessorBase::applyLookaheadWhenIdle()
{
    // A delay that changed while audio runs would be heard: a change waits
    // for the audio to stop, and the poll applies it then.
    if (!activity.isRunning())
        lookahead.apply(getAppliedLookaheadMs());
}

void ReceiverProcessorBase::timerCallback()
{
    registration.messageHeartbeat();
}

bool ReceiverProcessorBase::isAudioRunning() const noexcept
{
    return activity.isRunning();
}

bool ReceiverProcessorBase::isLookaheadCovered() const noexcept
{
    const int ms = getAppliedLookaheadMs();
    if (ms <= 0)
        return true;

    const auto* entry = registration.ownEntry();
    if (entry == nullptr)
        return false;
    const auto own = readInstanceEntry(*entry);
    if (own.activeSinceMs == 0)
        return false;

    bool anySend = false, covered = true;
    forEachCohortMember(registration.registry(), registration.index(), InstanceRole::send,
                        own.activeSinceMs, own.lastProcessMs,
                        [&](const InstanceSnapshot& send)
                        {
                            anySend = true;
                            covered = send.lookaheadMs >= ms;
                            return covered;
                        });
    return anySend && covered;
}

void ReceiverProcessorBase::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    activity.noteBlock(getPlayHead());
    registration.audioHeartbeat();
    syncManager->countAudioBlock();
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear(c, 0, n);

    const auto position = hostTimelineSample(getPlayHead(), getSampleRate());
    // Delayed first: the ducking below lines up with the audio that leaves.
    lookahead.process(buffer, getTotalNumInputChannels());
    // The reading window reaches back by the delay this block applies.
    levelBus.setReaderLookahead(lookahead.getDelaySamples());

    if (bypassParameter->get())
    {
        levelBus.passBlockUnread(n);
        resetDucking();
        clearSidechainLevel();
        return;
    }
    if (!levelBus.isMapped())
        return;

    if (parametersDirty.exchange(false))
        updateDuckingParameters();

    const int r = receiverParameter->getIndex();
    if (r != lastReceiveChannel)
    {
        // Whatever the new channel's slots hold from before the switch is never read.
        for (int slot = r; slot < numSlots; slot += 4)
            levelBus.armCursor(slot);
        lastReceiveChannel = r;
    }

    float levels[2] = {0.0f, 0.0f};
    levelBus.readBusLevels(levels, buffer.getNumChannels(), receiverSlotsFor(r), position, n);
    float level = 0.0f;
    for (int c = 0; c < std::min(buffer.getNumChannels(), 2); ++c)
        level = std::max(level, levels[c]);

    showSidechainLevel(level, n);
    duckBlock(level, buffer);
}

void ReceiverProcessorBase::processBlockBypassed(juce::AudioBuffer<float>& buffer,
                                                 juce::MidiBuffer&)
{
    activity.noteBlock(getPlayHead());
    registration.audioHeartbeat();
    for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear(c, 0, buffer.getNumSamples());
    lookahead.process(buffer, getTotalNumInputChannels());
    levelBus.setReaderLookahead(lookahead.getDelaySamples());
    levelBus.passBlockUnread(buffer.getNumSamples());
    resetDucking();
}

void ReceiverProcessorBase::getStateInformation(juce::MemoryBlock& destination)
{
    writePluginState(parameters, destination);
}

void ReceiverProcessorBase::setStateInformation(const void* data, int sizeInBytes)
{
    readPluginState(parameters, data, sizeInBytes);
    // Also after a rejected state: the switch and the lookahead are applied as they now stand.
    applySyncSwitch();
    // Latency is reported from the message thread; from elsewhere the poll takes it there.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        lookaheadChangePending.store(true);
}

} // namespace tarnwick
