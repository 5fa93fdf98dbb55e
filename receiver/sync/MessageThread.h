#pragma once

#include <juce_events/juce_events.h>

namespace tarnwick
{

/** Whether the caller runs on the message thread, without the lock that
    MessageManager::isThisTheMessageThread takes: listeners ask this on the
    audio thread. */
inline bool isMessageThreadWithoutLock() noexcept
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr &&
           messageManager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}

} // namespace tarnwick
