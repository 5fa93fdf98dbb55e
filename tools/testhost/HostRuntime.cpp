/*
 * Runs the framework's message loop on a thread of its own and records the one live instance in a
 * file-level pointer. The constructor blocks until that thread has initialised the framework and
 * recorded its id. The destructor posts the stop onto the loop itself and joins. post counts calls
 * in flight under a mutex, so the message thread waits for every post to return before the
 * framework shuts down.
 */
#include "tools/testhost/HostRuntime.h"

#include "tools/testhost/XDisplaySupport.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>

namespace tarnwick
{
namespace
{
HostRuntime* liveRuntime = nullptr;
}

HostRuntime::HostRuntime()
{
    if (liveRuntime != nullptr)
        throw std::logic_error("only one HostRuntime may exist at a time");

    prepareXDisplayForHosting();

    std::promise<void> started;
    auto ready = started.get_future();
    thread = std::thread([this, &started] { runMessageThread(started); });
    // Waits until messageThreadId is set; only then is the runtime published to get.
    ready.get();
    liveRuntime = this;
}

HostRuntime::~HostRuntime()
{
    // Cleared first, so get throws while teardown runs.
    liveRuntime = nullptr;
    // Stopped from the message thread itself: stopping it from here raced with
    // that thread deleting the message manager once its loop had ended.
    post([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    thread.join();
}

HostRuntime& HostRuntime::get()
{
    if (liveRuntime == nullptr)
        throw std::logic_error("no HostRuntime exists");
    return *liveRuntime;
}

bool HostRuntime::isMessageThread() const
{
    return std::this_thread::get_id() == messageThreadId;
}

void HostRuntime::post(std::function<void()> fn)
{
    {
        const std::lock_guard lock(postsMutex);
        ++postsInFlight;
    }
    // callAsync returns false once the loop has stopped; the count is still lowered before the
    // throw.
    const auto posted = juce::MessageManager::callAsync(std::move(fn));
    {
        const std::lock_guard lock(postsMutex);
        --postsInFlight;
    }
    postReturned.notify_all();
    if (!posted)
        throw std::runtime_error("the host's message loop has stopped");
}

void HostRuntime::waitUntilNoPostIsInFlight()
{
    std::unique_lock lock(postsMutex);
    postReturned.wait(lock, [this] { return postsInFlight == 0; });
}

void HostRuntime::runMessageThread(std::promise<void>& started)
{
    // Whichever thread initialises the framework becomes its message thread.
    juce::ScopedJuceInitialiser_GUI framework;
    messageThreadId = std::this_thread::get_id();
    started.set_value();
    juce::MessageManager::getInstance()->runDispatchLoop();
    // Runs before the initialiser is destroyed, so no post still touches the framework's queue
    // when it shuts down.
    waitUntilNoPostIsInFlight();
}

} // namespace tarnwick
