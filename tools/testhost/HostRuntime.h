#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace tarnwick
{

// The host's message thread. VST3 wants plug-ins created, prepared, queried and given
// their state on the host's message thread, and plug-ins report latency changes to it
// asynchronously, so that thread must keep dispatching while a test blocks or sleeps.
// HostRuntime initialises the framework on a thread of its own and runs its message loop
// there; the thread that owns the HostRuntime plays the audio thread, as in a DAW.
//
// Exactly one HostRuntime may exist at a time, and it must outlive every HostedPlugin.
// Create it before anything else touches the framework's MessageManager.
class HostRuntime
{
public:
    HostRuntime();
    ~HostRuntime();

    HostRuntime(const HostRuntime&) = delete;
    HostRuntime& operator=(const HostRuntime&) = delete;

    // The live runtime; throws std::logic_error when there is none.
    static HostRuntime& get();

    bool isMessageThread() const;

    // Runs fn on the message thread and waits for it; its result or exception comes back
    // to the caller. Runs fn directly when called on the message thread. Because messages
    // are dispatched in order, this also lets everything posted before it run first.
    template <typename Fn> std::invoke_result_t<Fn&> call(Fn&& fn)
    {
        using Result = std::invoke_result_t<Fn&>;
        if (isMessageThread())
            return fn();
        std::packaged_task<Result()> task(std::forward<Fn>(fn));
        auto result = task.get_future();
        post([&task] { task(); });
        return result.get();
    }

private:
    void post(std::function<void()> fn);
    void runMessageThread(std::promise<void>& started);
    void waitUntilNoPostIsInFlight();

    std::thread thread;
    std::thread::id messageThreadId;

    // A post has woken the message thread before it returns: it still locks the
    // framework's queue. The framework is shut down only once every post has returned.
    std::mutex postsMutex;
    std::condition_variable postReturned;
    int postsInFlight = 0;
};

} // namespace tarnwick
