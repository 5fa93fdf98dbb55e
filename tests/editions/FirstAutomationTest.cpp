// The first host automation of every parameter, delivered with the audio in
// the VST3 process call as a DAW delivers it, on all four built modules: the
// audio thread allocates nothing from the first block on.
//
// What the framework still does there, and this test pins down: its VST3
// wrapper locks the processor's callback lock around every block, and each
// parameter change locks the parameter's own listener list and the parameter
// tree's (a change of the wrapper's own bypass switch only the first), all
// uncontended while nobody edits listeners. And the first change on a thread
// makes the dynamic linker allocate the module's thread-local block there:
// the wrapper keeps a thread_local flag around each change.
#include "PluginBundles.h"
#include "RealtimeGuard.h"
#include "tools/testhost/HostedPlugin.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{
namespace
{
using Changes = std::vector<std::pair<juce::String, float>>;

struct BlockCounts
{
    int changes = 0;
    int allocations = 0;
    int threadStorage = 0;
    int pluginLocks = 0;
};

void fillWithNoise(juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            buffer.setSample(c, s, random.nextFloat() - 0.5f);
}
} // namespace

TEST(FirstAutomation, EveryParameterWithTheAudioAllocatesNothingOnAnyModule)
{
    for (const auto& bundle : {bundles::sendVorn(), bundles::receiverVorn(), bundles::sendBase(),
                               bundles::receiverBase()})
    {
        SCOPED_TRACE(bundle.getFileName().toStdString());
        HostedPlugin plugin(bundle);
        plugin.setPlayHeadSamples(0);

        // Every parameter the host sees, away from its value and back again:
        // the first block carries the first change of each.
        Changes away, back;
        for (const auto& p : plugin.getParameters())
        {
            away.emplace_back(p.id, p.value < 0.5f ? 1.0f : 0.0f);
            back.emplace_back(p.id, p.value);
        }

        juce::AudioBuffer<float> buffer(plugin.getNumBufferChannels(), plugin.getBlockSize());
        juce::Random random(3);
        std::vector<BlockCounts> blocks(40);
        for (size_t k = 0; k < blocks.size(); ++k)
        {
            fillWithNoise(buffer, random);
            const auto* changes = k == 0 ? &away : k == 1 ? &back : nullptr;
            auto hold = changes != nullptr ? plugin.queueParameterChanges(*changes) : nullptr;
            RealtimeGuard guard;
            plugin.processBlock(buffer);
            blocks[k] = {changes != nullptr ? (int) changes->size() : 0, guard.allocations(),
                         guard.threadStorageAllocations(), guard.moduleLocks()};
        }

        for (size_t k = 0; k < blocks.size(); ++k)
        {
            SCOPED_TRACE("block " + std::to_string(k));
            const auto& b = blocks[k];
            EXPECT_EQ(b.allocations, 0);
            EXPECT_EQ(b.threadStorage, k == 0 ? 1 : 0);
            EXPECT_GE(b.pluginLocks, 1 + b.changes);
            EXPECT_LE(b.pluginLocks, 1 + 2 * b.changes);
        }
    }
}

} // namespace tarnwick::test
