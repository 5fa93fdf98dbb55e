// All four modules in one host process. Each module carries its own copy of
// classes whose names the others use too, with other layouts; only their VST3
// entry points are visible, so none may reach into another's code.
#include "ReceiverPluginSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick::test
{
namespace
{
struct Module
{
    juce::File bundle;
    const char* name;
    const char* hasParameter;    // a parameter ID of this module
    const char* absentParameter; // one a sibling has and this one lacks
    bool isSend;
};

const Module modules[] = {
    {bundles::sendVorn(), "SEND+TarnwickVORN", "compEnabled", "attack", true},
    {bundles::receiverVorn(), "RECEIVE+TarnwickVORN", "carve_freq", "compEnabled", false},
    {bundles::sendBase(), "SEND-Tarnwick", "gate", "compEnabled", true},
    {bundles::receiverBase(), "RECEIVE-Tarnwick", "attack", "carve_freq", false},
};

// Loads the modules in the given order, checks each is itself, and plays them
// side by side from one timeline: loud Sends, constant Receivers.
void loadAndPlayTogether(const std::vector<const Module*>& order)
{
    std::vector<std::unique_ptr<HostedPlugin>> plugins;
    std::vector<std::unique_ptr<Track>> tracks;
    const auto start = freshTimeline();
    for (const auto* m : order)
    {
        SCOPED_TRACE(m->name);
        plugins.push_back(loadPlugin(m->bundle));
        auto& plugin = *plugins.back();
        EXPECT_EQ(plugin.getName(), m->name);
        EXPECT_NO_THROW(plugin.getParameter(m->hasParameter));
        EXPECT_THROW(plugin.getParameter(m->absentParameter), std::invalid_argument);
        plugin.setPlayHeadSamples(start);
        const bool send = m->isSend;
        tracks.push_back(std::make_unique<Track>(
            plugin, [send](int c, std::int64_t n)
            { return send ? 0.8f * std::sin(0.05f * (float) n + (float) c) : 0.25f; }));
    }

    for (int k = 0; k < 16; ++k)
        for (auto& t : tracks)
            t->run();

    for (size_t i = 0; i < order.size(); ++i)
    {
        SCOPED_TRACE(order[i]->name);
        for (const auto& channel : tracks[i]->output)
            for (const float x : channel)
                ASSERT_TRUE(std::isfinite(x));
        // Every Receiver meets every Send: both Receivers are ducked by the end.
        if (!order[i]->isSend)
        {
            EXPECT_LT(tracks[i]->output[0].back(), 0.25f);
        }
    }
    // Unloaded in the reverse order of loading.
    while (!plugins.empty())
    {
        tracks.pop_back();
        plugins.pop_back();
    }
}
} // namespace

TEST(AllModules, LoadPlayAndUnloadSideBySideInOneProcess)
{
    {
        SCOPED_TRACE("in build order");
        loadAndPlayTogether({&modules[0], &modules[1], &modules[2], &modules[3]});
    }
    {
        // Loaded again after every module was unloaded, the other way round.
        SCOPED_TRACE("in reverse order, after unloading");
        loadAndPlayTogether({&modules[3], &modules[2], &modules[1], &modules[0]});
    }
}

} // namespace tarnwick::test
