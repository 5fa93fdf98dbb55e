/*
 * Puts the edition-specific ParametersSyncManager<Edition> behind a small virtual interface, so
 * the Receiver core can hold any edition's parameter sync through one pointer. Each override
 * passes the call straight to the manager. makeReceiverSync, a plain function that fits
 * SyncFactory, builds the wrapper from the processor's parameter state.
 */
#pragma once

#include "receiver/sync/ParametersSyncManager.h"

#include <memory>

namespace tarnwick
{

/** What the Receiver core asks of its edition's parameter sync. */
class ReceiverSync
{
public:
    virtual ~ReceiverSync() = default;
    virtual void setSyncEnabled(bool on) = 0;
    virtual void countAudioBlock() noexcept = 0;
    virtual void setNonRealtime(bool isNonRealtime) noexcept = 0;
    virtual bool isJoined() const noexcept = 0;
};

template <typename Edition> class ReceiverSyncOf final : public ReceiverSync
{
public:
    explicit ReceiverSyncOf(juce::AudioProcessorValueTreeState& parameters) : manager(parameters) {}

    void setSyncEnabled(bool on) override { manager.setSyncEnabled(on); }
    void countAudioBlock() noexcept override { manager.countAudioBlock(); }
    void setNonRealtime(bool isNonRealtime) noexcept override
    {
        manager.setNonRealtime(isNonRealtime);
    }
    bool isJoined() const noexcept override { return manager.isJoined(); }

private:
    ParametersSyncManager<Edition> manager;
};

using SyncFactory = std::unique_ptr<ReceiverSync> (*)(juce::AudioProcessorValueTreeState&);

// Instantiating this for an edition gives the SyncFactory that an Edition stores and that the base
// constructor calls once.
template <typename Edition>
std::unique_ptr<ReceiverSync> makeReceiverSync(juce::AudioProcessorValueTreeState& parameters)
{
    return std::make_unique<ReceiverSyncOf<Edition>>(parameters);
}

} // namespace tarnwick
