#include "send/processor/SendProcessorBase.h"

#include "bus/HostTimeline.h"
#include "send/common/FiniteAudio.h"
#include "send/common/ListenerWarmUp.h"
#include "send/common/PluginState.h"
#include "send/processor/LookaheadAdoption.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{
namespace
{
constexpr int maxLookaheadMs = BusRegistration::maxLookaheadMs;
} // namespace

std::unique_ptr<juce::AudioParameterFloat> makeGateParameter()
{
    return std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{sendIds::gate, 1}, "Gate",
        juce::NormalisableRange<float>(gateFloorDb, 0.0f, 1.0f, 1.2f), gateFloorDb);
}

std::unique_ptr<juce::AudioParameterChoice> makeBusParameter(const juce::String& itemPrefix)
{
    juce::StringArray items;
    for (int i = 1; i <= BusAssignmentManager::numChoices; ++i)
        items.add(itemPrefix + juce::String(i));
    return std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{sendIds::bus, 1}, "Send ",
                                                        items, 0);
}

SendProcessorBase::SendProcessorBase(juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                     const juce::String& busSuffix)
    : parameters(*this, nullptr, "Parameters", std::move(layout)), levelBus(busSuffix),
      busAssignment(BusAssignmentManager::sendCounterSuffix)
{
    warmUpParameterListeners(parameters);
    busParameter = parameterAs<juce::AudioParameterChoice>(parameters, sendIds::bus);
    gateParameter = parameterAs<juce::AudioParameterFloat>(parameters, sendIds::gate);

    // Before listening, so the default does not come back as a user's choice.
    busAssignment.takeDefaultChoice(*busParameter);
    parameters.addParameterListener(sendIds::bus, this);

    lookaheadMs.store(0);
    setLatencySamples(0);
    registration.claimAsSend(levelBus.registryEntries());
    startTimer(timerIntervalMs);
}

SendProcessorBase::~SendProcessorBase()
{
    stopTimer();
    registration.release();
    parameters.removeParameterListener(sendIds::bus, this);
}

void SendProcessorBase::parameterChanged(const juce::String& parameterID, float)
{
    if (parameterID == sendIds::bus)
        busAssignment.noteChoice(*busParameter);
}

void SendProcessorBase::prepareToPlay(double sampleRate, int)
{
    levelBus.announceSampleRate(sampleRate);
    levelBus.prepareReader(0);

    // Room for the longest lookahead, so adopting one later needs no allocation.
    lookahead.prepare(sampleRate, AlignedLookahead::samplesAt(maxLookaheadMs, sampleRate),
                      lookaheadMs.load());

    meter.prepare(sampleRate);
    meter.clear();
    prepareProcessing(sampleRate);
}

void SendProcessorBase::beginBlock(juce::AudioBuffer<float>& buffer) noexcept
{
    activity.noteBlock(getPlayHead());
    registration.audioHeartbeat();

    for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear(c, 0, buffer.getNumSamples());
}

void SendProcessorBase::publishAndDelay(juce::AudioBuffer<float>& buffer,
                                        bool sendBypassed) noexcept
{
    const int n = buffer.getNumSamples();
    const int inputs = getTotalNumInputChannels();

    if (!levelBus.isMapped())
    {
        lookahead.process(buffer, inputs);
        return;
    }

    const double rate = getSampleRate();
    if (!(levelBus.announcedSampleRate() == rate))
        levelBus.announceSampleRate(rate);

    // A NaN or an infinity counts as silence, so every level on the bus is finite and a
    // faulty plug-in upstream triggers no duck.
    const int k = std::min(buffer.getNumChannels(), 2);
    float peak[2] = {0.0f, 0.0f};
    float blockPeak = 0.0f;
    for (int c = 0; c < k; ++c)
    {
        peak[c] = finitePeak(buffer.getReadPointer(c), n);
        blockPeak = std::max(blockPeak, peak[c]);
    }

    const float gate = juce::Decibels::decibelsToGain(gateParameter->get(), gateFloorDb);
    const bool open = !sendBypassed && blockPeak > gate;
    const auto position = hostTimelineSample(getPlayHead(), rate);

    const int bus = busParameter->getIndex();
    for (int slot = 4 * bus; slot < 4 * bus + 4 && slot < numSlots; ++slot)
        levelBus.publishLevelEvent(slot, position, n, open ? peak[0] : 0.0f, open ? peak[1] : 0.0f);

    lookahead.process(buffer, inputs);

    float delayedPeak = 0.0f;
    for (int c = 0; c < k; ++c)
        delayedPeak = std::max(delayedPeak, finitePeak(buffer.getReadPointer(c), n));
    meter.update(delayedPeak, n);
}

void SendProcessorBase::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    beginBlock(buffer);
    // A bypassed Send keeps the latency it reports, so its audio stays aligned.
    lookahead.process(buffer, getTotalNumInputChannels());
    meter.showBypassed();
    showBypassed();
}

void SendProcessorBase::timerCallback()
{
    registration.messageHeartbeat();
    // A delay that changed while audio runs would be heard.
    if (activity.isRunning())
        return;

    adoptCohortLookahead();
    // A lookahead restored while audio ran takes effect now.
    lookahead.apply(lookaheadMs.load());
}

void SendProcessorBase::adoptCohortLookahead()
{
    const auto* entry = registration.ownEntry();
    if (entry == nullptr)
        return;
    const auto own = readInstanceEntry(*entry);
    if (own.activeSinceMs == 0)
        return; // never ran audio since the claim: not part of any session

    const auto want = largestCohortLookaheadMs(registration.registry(), registration.index(),
                                               own.activeSinceMs, own.lastProcessMs);
    if (want != lookaheadMs.load())
        setLookaheadMs(want);
}

void SendProcessorBase::setLookaheadMs(int ms)
{
    const int v = std::clamp(ms, 0, maxLookaheadMs);
    lookaheadMs.store(v);
    registration.publishLookahead(v);
    lookahead.apply(v);
}

void SendProcessorBase::getStateInformation(juce::MemoryBlock& destination)
{
    // The tree learns the lookahead only here, on the thread that saves and
    // restores state: the timer that adopts it may run on another thread, and
    // the tree is not safe to touch from two.
    parameters.state.setProperty(sendIds::lookaheadProperty, lookaheadMs.load(), nullptr);
    writePluginState(parameters, destination);
}

void SendProcessorBase::setStateInformation(const void* data, int sizeInBytes)
{
    // A rejected state keeps the lookahead as it is; an accepted one without a
    // lookahead has none. Any finite number counts, to the nearest millisecond.
    int v = lookaheadMs.load();
    if (readPluginState(parameters, data, sizeInBytes, {sendIds::lookaheadProperty}))
    {
        const double restored = parameters.state.getProperty(sendIds::lookaheadProperty, 0.0);
        v = (int) std::lround(std::clamp(restored, 0.0, (double) maxLookaheadMs));
    }
    if (activity.isRunning() || !juce::MessageManager::existsAndIsCurrentThread())
    {
        // Kept for now; the timer applies delay and latency together once no
        // audio runs, on the message thread.
        const int clamped = std::clamp(v, 0, maxLookaheadMs);
        lookaheadMs.store(clamped);
        registration.publishLookahead(clamped);
    }
    else
        setLookaheadMs(v);
}

} // namespace tarnwick
