#pragma once

#include <functional>
#include <juce_events/juce_events.h>
#include <mutex>

namespace tarnwick
{

/**
    A message-thread timer that runs a callback. The owner empties the callback
    before it goes away, so a tick that is already due does nothing.
*/
class TimerHelper : public juce::Timer
{
public:
    explicit TimerHelper(std::function<void()> callbackToRun);
    ~TimerHelper() override;

    /** Sets or (with an empty function) clears the callback. */
    void setCallback(std::function<void()> callbackToRun);

    void timerCallback() override;

private:
    std::function<void()> callback;
    std::mutex callbackLock;
};

} // namespace tarnwick
