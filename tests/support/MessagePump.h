#pragma once

#include <juce_events/juce_events.h>

namespace juce::detail
{
// The framework's own step of its Linux message loop (what a plug-in's host
// drives); tests pump it to let timers and posted messages run.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace tarnwick::test
{

/** Runs the message loop on the calling (message) thread until done() or the timeout. */
template <typename Predicate> bool pumpMessagesUntil(Predicate done, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (!juce::detail::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}

} // namespace tarnwick::test
