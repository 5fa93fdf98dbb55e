/*
 * Runs a replaceable callback on each message-thread timer tick, with a mutex around the function
 * so the owner can clear it while a tick is due.
 */
#include "receiver/sync/TimerHelper.h"

namespace tarnwick
{

TimerHelper::TimerHelper(std::function<void()> callbackToRun) : callback(std::move(callbackToRun))
{
}

TimerHelper::~TimerHelper()
{
    stopTimer();
}

void TimerHelper::setCallback(std::function<void()> callbackToRun)
{
    const std::lock_guard lock(callbackLock);
    callback = std::move(callbackToRun);
}

void TimerHelper::timerCallback()
{
    std::function<void()> toRun;
    {
        const std::lock_guard lock(callbackLock);
        // Copied under the lock and run outside it, so the callback itself may call setCallback.
        toRun = callback;
    }
    if (toRun)
        toRun();
}

} // namespace tarnwick
