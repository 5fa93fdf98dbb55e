// A Receiver in another process for the sync tests: hosts a test processor
// with a sync manager on the block named on the command line, runs the
// framework's message loop on its main thread (so the manager's timers tick
// as in a host), and acts on one command per line of standard input with one
// line of answer:
//
//   sync 0|1                     the sync switch, as the editor sets it
//   play 0|1                     an audio thread running blocks every 5 ms, or not
//   set <id> <plain>             a user change of a parameter
//   get                          every synced value, counters and flags
//   hammer <set> <startMs> <ms>  publish stress sets set, set+2, ... as fast as possible
//   watch <startMs> <ms>         poll as fast as possible; count mixed applies
//   blockwrite <token> <startMs> <ms>  publish stress records straight into the block
#include "SyncStress.h"
#include "SyncTestProcessor.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>
#include <thread>

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{
long long realtimeMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long) ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void answer(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

template <typename Edition> class Peer
{
public:
    explicit Peer(const juce::String& blockName) : processor(blockName), view(blockName) {}
    ~Peer() { setPlaying(false); }

    void handle(const std::string& line)
    {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "sync")
        {
            int on = 0;
            in >> on;
            processor.set("sync_enabled", (float) on);
            answer("ok enabled=" + std::to_string(processor.syncManager.isSyncEnabled()));
        }
        else if (command == "play")
        {
            int on = 0;
            in >> on;
            setPlaying(on != 0);
            answer("ok");
        }
        else if (command == "set")
        {
            std::string id;
            float value = 0;
            in >> id >> value;
            processor.set(id.c_str(), value);
            answer("ok seen=" + std::to_string(processor.syncManager.getLastSeenCounter()));
        }
        else if (command == "get")
            answer(describe());
        else if (command == "hammer")
        {
            int first = 0;
            long long start = 0, duration = 0;
            in >> first >> start >> duration;
            hammer(first, start, duration);
        }
        else if (command == "watch")
        {
            long long start = 0, duration = 0;
            in >> start >> duration;
            watch(start, duration);
        }
        else if (command == "blockwrite" && isVorn<Edition>)
        {
            std::uint32_t token = 0;
            long long start = 0, duration = 0;
            in >> token >> start >> duration;
            blockWrite(token, start, duration);
        }
        else
            answer("error unknown command");
    }

private:
    std::string describe() const
    {
        std::ostringstream out;
        for (const auto* id : Edition::syncedIds)
            out << id << '=' << processor.plain(id) << ' ';
        const auto& manager = processor.syncManager;
        out << "seen=" << manager.getLastSeenCounter() << " joined=" << manager.isJoined()
            << " enabled=" << manager.isSyncEnabled() << " begun=" << processor.gesturesBegun()
            << " ended=" << processor.gesturesEnded();
        return out.str();
    }

    void setPlaying(bool on)
    {
        if (on == playing.load())
            return;
        playing = on;
        if (on)
            audio = std::thread(
                [this]
                {
                    while (playing.load())
                    {
                        processor.runBlock();
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                });
        else if (audio.joinable())
            audio.join();
    }

    // On the message thread, so this instance's own poll cannot apply the
    // other writer's values between loading a set and publishing it.
    void hammer(int first, long long startMs, long long durationMs)
    {
        while (realtimeMs() < startMs)
            std::this_thread::yield();
        const juce::String trigger = "attack";
        long long published = 0;
        for (int set = first; realtimeMs() < startMs + durationMs; set = (set + 2) % numStressSets)
        {
            loadStressSet<Edition>(processor.parameters, set);
            const auto before = processor.syncManager.getLastSeenCounter();
            processor.syncManager.parameterChanged(trigger, 0.0f);
            published += processor.syncManager.getLastSeenCounter() != before ? 1 : 0;
        }
        answer("published=" + std::to_string(published));
    }

    void watch(long long startMs, long long durationMs)
    {
        while (realtimeMs() < startMs)
            std::this_thread::yield();
        long long polls = 0, consumed = 0, mixed = 0, fromFirst = 0, fromSecond = 0;
        for (; realtimeMs() < startMs + durationMs; ++polls)
        {
            const auto before = processor.syncManager.getLastSeenCounter();
            processor.syncManager.poll();
            if (processor.syncManager.getLastSeenCounter() == before)
                continue;
            ++consumed;
            const auto set = matchStressSet<Edition>(processor.parameters);
            mixed += set < 0 ? 1 : 0;
            fromFirst += set >= 0 && set % 2 == 0 ? 1 : 0;
            fromSecond += set >= 0 && set % 2 == 1 ? 1 : 0;
        }
        answer("polls=" + std::to_string(polls) + " consumed=" + std::to_string(consumed) +
               " mixed=" + std::to_string(mixed) + " fromFirst=" + std::to_string(fromFirst) +
               " fromSecond=" + std::to_string(fromSecond));
    }

    // The protocol alone, at full speed: the block is all a writer touches.
    void blockWrite(std::uint32_t token, long long startMs, long long durationMs)
    {
        while (realtimeMs() < startMs)
            std::this_thread::yield();
        long long published = 0;
        for (std::int64_t sequence = 1; realtimeMs() < startMs + durationMs; ++sequence)
            published +=
                paramSync::publish(view.block(), makeStressRecord(token, sequence)) ? 1 : 0;
        answer("published=" + std::to_string(published));
    }

    SyncTestProcessor<Edition> processor;
    SyncBlockView<VornSyncEdition> view;
    std::atomic<bool> playing{false};
    std::thread audio;
};

template <typename Edition> int run(const juce::String& blockName)
{
    Peer<Edition> peer(blockName);
    answer("ready");

    auto* messageManager = juce::MessageManager::getInstance();
    std::thread input(
        [&]
        {
            for (std::string line; std::getline(std::cin, line);)
                juce::MessageManager::callAsync([&peer, line] { peer.handle(line); });
            juce::MessageManager::callAsync([messageManager]
                                            { messageManager->stopDispatchLoop(); });
        });
    messageManager->runDispatchLoop();
    input.join();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: sync_peer vorn|base <block name>\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI framework;
    const std::string edition = argv[1];
    return edition == "vorn" ? run<VornSyncEdition>(argv[2]) : run<BaseSyncEdition>(argv[2]);
}
